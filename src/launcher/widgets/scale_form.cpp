#include "launcher/widgets/scale_form.h"

#include <QFont>
#include <QOpenGLWidget>
#include <QPainter>
#include <QWidget>
#include <utility>
#include <vector>

#include "launcher/widgets/form_scale.h"

namespace dravo::launcher {

void ScaleFormToScreen(QWidget* window, int widthPx, int heightPx) {
  if (!window) return;
  const FormUnitsPerPixel units = UnitsPerPixelForDpi(window->logicalDpiX(), window->logicalDpiY());

  // Outer size: take off the frame the window system adds. Making the native
  // window first lets the window system tell its frame, but only for a window
  // of its own: a dialog's native window makes its owner's, and an owner with
  // a GL child made that early comes out as a plain surface that Qt rebuilds
  // with every control as a native window, which its GL composition cannot
  // draw. Those windows count their frame as none (frameless dialogs have
  // none; the main window's client area is fixed).
  if (window->isWindow() && !window->parentWidget() && window->findChildren<QOpenGLWidget*>().isEmpty())
    window->winId();
  QSize frame(0, 0);
  if (window->isWindow() && window->testAttribute(Qt::WA_WState_Created))
    frame = window->frameGeometry().size() - window->geometry().size();
  window->resize(std::max(1, widthPx - frame.width()), std::max(1, heightPx - frame.height()));

  if (units.kx == DesignUnitsPerPixel) return;  // 96 dpi: every font stays
  // Read every font first: a control that inherits its font from a scaled
  // parent must not be scaled twice.
  std::vector<std::pair<QWidget*, QFont>> fonts;
  for (QWidget* control : window->findChildren<QWidget*>()) fonts.emplace_back(control, control->font());
  for (auto& [control, font] : fonts) {
    if (font.pointSizeF() <= 0) continue;  // set in pixels: already screen-true
    font.setPointSizeF(ScaleFontSize(static_cast<float>(font.pointSizeF()), units));
    control->setFont(font);
  }
}

}  // namespace dravo::launcher

namespace dravo::launcher {

void PaintArtFor(QPainter& painter, const QWidget& widget) {
  painter.setRenderHint(QPainter::SmoothPixmapTransform, SmoothArtAt(widget.devicePixelRatioF()));
}

}  // namespace dravo::launcher
