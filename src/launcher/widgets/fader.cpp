/*
 * Turns presses, drags and arrow keys into an integer position and paints the slider from it.
 * Left, Right, presses and drags all end in SetValue, which stores the limited value, repaints,
 * signals the host and clicks. Pixel arithmetic is left to the fader functions, so drawing and hit
 * testing share one scale.
 */
#include "launcher/widgets/fader.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "launcher/widgets/control_events.h"
#include "launcher/widgets/fader_rules.h"

#include "launcher/widgets/scale_form.h"

namespace dravo::launcher {

namespace {
// Stands in for a null context: its menuLoaded is null, so Click() does nothing and context_ needs
// no null checks.
const ControlContext kSilent;
const QRect kFocusBar(0, 6, 120, 9);
}  // namespace

Fader::Fader(QWidget* parent, const QImage& track, const QImage& knob, const ControlContext* context)
    : QWidget(parent), track_(track), knob_(knob), context_(context ? context : &kSilent) {
  setFixedSize(fader::Width, fader::Height);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held, and hovering could not take the
  // focus.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int Fader::Value() const { return value_; }
int Fader::Max() const { return max_; }

void Fader::SetValue(int v) {
  if (v == value_) return;
  value_ = fader::LimitValue(v, max_);
  update();
  emit Change();
  context_->Click();
}

void Fader::SetMax(int max) {
  max_ = fader::LimitMax(max);
  // max_ is already stored here because SetValue limits against it.
  if (value_ > max_) SetValue(max_);
  update();  // ticks and knob are drawn from Max and Value
}

void Fader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintArtFor(p, *this);
  p.drawImage(0, 0, track_);
  // With Max 4 the ticks start at x = 9, 34, 59, 84 and 109.
  for (int x : fader::TickXs(max_)) {
    p.setPen(Qt::black);
    p.drawLine(x, 1, x, 5);
    p.drawLine(x, 15, x, 19);
    p.setPen(Qt::white);
    p.drawLine(x + 1, 1, x + 1, 5);
    p.drawLine(x + 1, 15, x + 1, 19);
  }
  if (hasFocus()) {
    p.fillRect(kFocusBar, QColor(255, 208, 64, 96));
    p.setPen(QColor(255, 224, 96));
    // A one-pixel outline extends one pixel past the rectangle's size, hence the -1.
    p.drawRect(kFocusBar.adjusted(0, 0, -1, -1));
  }
  p.drawImage(fader::KnobLeft(value_, max_), 0, knob_);
}

void Fader::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  emit Change();  // lets the host show the starting value
}

void Fader::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
  FocusGainedSound(context_, *event);
}

void Fader::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

// With Max 4, x = 60 is track point 50 and gives value 2.
void Fader::PressAt(double x) { SetValue(fader::ValueForPress(x, max_)); }

void Fader::mousePressEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::LeftButton) PressAt(event->position().x());
}

void Fader::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = WholePixel(*event);
  if (at == lastDrag_) return;
  lastDrag_ = at;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  // Hovering focuses; dragging with the left button held moves the value.
  if (event->buttons() == Qt::LeftButton) PressAt(event->position().x());
}

void Fader::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      SetValue(value_ - 1);
      return;
    case Qt::Key_Right:
      SetValue(value_ + 1);
      return;
    case Qt::Key_Up:
      focusNextPrevChild(false);
      return;
    case Qt::Key_Down:
      focusNextPrevChild(true);
      return;
    default:
      // The base class ignores the key, so it can reach the parent.
      QWidget::keyPressEvent(event);
  }
}

}  // namespace dravo::launcher
