// ScaleFormToScreen: every launcher window (except the about screen) runs it
// once from its set-up, before it is shown.
//
// Qt already lays windows out in logical pixels and maps them to device
// pixels on high-density displays, so geometry is left in logical pixels
// here: scaling it again would make the window twice too big on a 2x display.
// What Qt does not keep is the pixel height of text set in points when the
// logical density differs from 96 dpi; so each control's point-size font is
// scaled by kx / 15 (kx = 1440 / logical dpi), which keeps its pixel height.
#pragma once

class QWidget;

namespace dravo::launcher {

// Sizes `window` so that its outer size (frame included, when the window
// system has told Qt the frame yet; else the client area) is widthPx x
// heightPx logical pixels, and scales the point-size fonts of all its
// controls. Pixel-size fonts and positions are left as they are. Calling it
// twice scales the fonts twice.
void ScaleFormToScreen(QWidget* window, int widthPx, int heightPx);

}  // namespace dravo::launcher

class QPainter;

namespace dravo::launcher {

// Sets `painter` (painting on `widget`) to draw the launcher's pictures as
// SmoothArtAt says for the widget's screen.
void PaintArtFor(QPainter& painter, const QWidget& widget);

}  // namespace dravo::launcher
