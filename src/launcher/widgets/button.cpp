/*
 * Draws one of two pictures depending on keyboard focus and turns mouse and key input into the
 * Press signal. No separate highlight flag is kept: a pointer move takes the focus, and gaining or
 * losing it triggers the repaint.
 */
#include "launcher/widgets/button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "launcher/widgets/control_events.h"

#include "launcher/widgets/scale_form.h"

namespace dravo::launcher {

namespace {
// Shared by the buttons that were given no context, so the handlers can call Click() without a
// null check.
const ControlContext kSilent;
}

Button::Button(QWidget* parent, const QImage& face, const QImage& highlight, const ControlContext* context)
    : QWidget(parent), face_(face), highlight_(highlight), context_(context ? context : &kSilent) {
  setFixedSize(Width, Height);
  // Tab and the arrows reach it, and hovering; a click alone does not focus
  // it: only a press on the highlight (a focused button) counts.
  setFocusPolicy(Qt::TabFocus);
  // Without tracking, Qt reports moves only while a mouse button is down, and hovering would not
  // take the focus.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Button::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintArtFor(p, *this);
  p.drawImage(0, 0, hasFocus() ? highlight_ : face_);
}

void Button::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  emit Press(false);
}

void Button::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
  FocusGainedSound(context_, *event);
}

void Button::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void Button::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = WholePixel(*event);
  // A move from x 10.2 to 10.8 stays on pixel 10 and is dropped, so a resting pointer does not
  // pull the focus back after the arrow keys moved it on.
  if (at == lastHover_) return;
  lastHover_ = at;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
}

void Button::mousePressEvent(QMouseEvent* event) {
  // The left button alone, and only on the highlight.
  if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton || !hasFocus()) {
    // A left press while another button is held also ends here; once ignored, the event goes on to
    // the parent widget.
    event->ignore();
    return;
  }
  context_->Click();
  emit Press(true);
}

void Button::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      context_->Click();
      emit Press(true);
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      focusNextPrevChild(false);
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      focusNextPrevChild(true);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace dravo::launcher
