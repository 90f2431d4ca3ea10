// Button: the launcher's 48 x 16 picture button without text of its own (a
// label beside it names it). Lights up while focused, takes the focus when the
// pointer moves over it, and reports presses through Press.
#pragma once
#include <QImage>
#include <QWidget>

#include "launcher/widgets/menu_sounds.h"

namespace dravo::launcher {

class Button : public QWidget {
  Q_OBJECT
 public:
  // `face` and `highlight` are 48 x 16 pictures; `context` may be null (silent).
  Button(QWidget* parent, const QImage& face, const QImage& highlight, const ControlContext* context);

 signals:
  // false once when the button is first shown; true on every press
  // (left mouse button on the highlight, Enter or Space).
  void Press(bool pressed);
  // ...
};

}  // namespace dravo::launcher
