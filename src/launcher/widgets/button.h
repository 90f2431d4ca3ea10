// Button: the launcher's 48 x 16 picture button without text of its own (a
// label beside it names it). Lights up while focused, takes the focus when the
// pointer moves over it, and reports presses through Press.
#pragma once
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "launcher/widgets/menu_sounds.h"

namespace dravo::launcher {

class Button : public QWidget {
  Q_OBJECT
 public:
  static constexpr int Width = 48;
  static constexpr int Height = 16;

  // `face` and `highlight` are 48 x 16 pictures; `context` may be null (silent).
  // The pictures are copied; `context` must outlive the button.
  Button(QWidget* parent, const QImage& face, const QImage& highlight, const ControlContext* context);

  // Whether the highlight shows (the button has the keyboard focus).
  bool Highlighted() const { return hasFocus(); }

 signals:
  // false once when the button is first shown; true on every press
  // (left mouse button on the highlight, Enter or Space).
  void Press(bool pressed);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QImage face_, highlight_;
  const ControlContext* context_;
  bool shownOnce_ = false;
  QPoint lastHover_{0, 0};  // whole pixels
};

}  // namespace dravo::launcher
