// SelRegion: a picture tile laid over a menu's background picture. Unselected
// it shows exactly the piece of background under it, so it cannot be told
// from the background; selected it shows that piece lightened or darkened by
// its own overlay picture. It reports clicks, hovering and keys to its host.
//
// Capturing the background. The tile copies the piece of the host's
// background picture (SetHostBackground) under it the first time it is shown
// while the menu has finished loading (ControlContext::Loaded). A host that
// becomes visible before it has finished loading (the main menu does) calls
// Shown() on each tile after setting its loaded flag; a call after the
// capture does nothing. Until the capture the tile draws nothing, so the host
// shows through.
#pragma once
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "launcher/widgets/menu_sounds.h"

namespace dravo::launcher {

class SelRegion : public QWidget {
  Q_OBJECT
 public:
  // `context` may be null (then the tile never captures: as in a designer).
  SelRegion(QWidget* parent, const ControlContext* context);

  bool Selected() const { return selected_; }
  // Writing the current value does nothing (no redraw).
  void SetSelected(bool selected);

  QImage Picture() const { return overlay_; }
  // The overlay picture; the tile takes its size.
  void SetPicture(const QImage& picture);

  // The picture the host draws as its background, in the host's pixels.
  void SetHostBackground(const QImage& background) { hostBackground_ = background; }

  // The show notification: captures the background and composes the selected
  // look, once, if the menu has finished loading. Called from showEvent.
  void Shown();
  bool Captured() const { return captured_; }

 signals:
  // A mouse press with any button.
  void Click();
  // The pointer moved over the tile to another whole pixel.
  void MouseMove();
  // Asked once when the tile captures: the host writes the tile's top-left
  // corner in its background picture's pixels. Connect directly (the
  // default within one thread); x and y come preset to the tile's position in
  // its window, so a host whose background fills its window need not answer.
  void CallPos(int& x, int& y);
  // A key pressed while the tile has the focus: Windows virtual-key code and
  // shift state (1 Shift, 2 Ctrl, 4 Alt). Keys without a virtual-key code are
  // not reported.
  void KeyDown(int keyCode, int shift);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const ControlContext* context_;
  QImage overlay_;         // pic
  QImage unselected_;      // picUnSel
  QImage selectedLook_;    // picSel
  QImage hostBackground_;
  const QImage* shown_ = nullptr;  // the look on display, null before capture
  bool selected_ = false;
  bool captured_ = false;
  QPoint tilePos_{0, 0};
  QPoint lastMove_{0, 0};  // whole pixels
};

}  // namespace dravo::launcher
