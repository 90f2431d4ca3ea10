/*
 * Prepares two looks of a tile once, then switches between them by pointer, so selecting costs
 * only a repaint. Shown() needs the overlay and host background set beforehand, because it cuts
 * and composes from both. Input is passed on as signals; selection changes only through
 * SetSelected and the capture.
 */
#include "launcher/widgets/sel_region.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "launcher/widgets/control_events.h"
#include "launcher/widgets/tile_compose.h"
#include "platform/input/keyboard_qt.h"

#include "launcher/widgets/scale_form.h"

namespace dravo::launcher {

SelRegion::SelRegion(QWidget* parent, const ControlContext* context) : QWidget(parent), context_(context) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

void SelRegion::SetSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  // Before the capture neither look exists, so only the flag changes.
  if (captured_) {
    shown_ = selected_ ? &selectedLook_ : &unselected_;
    update();
  }
}

void SelRegion::SetPicture(const QImage& picture) {
  // The composing loop reads each pixel as one 32-bit word, which this format guarantees.
  overlay_ = picture.convertToFormat(QImage::Format_RGB32);
  setFixedSize(overlay_.size());
}

void SelRegion::Shown() {
  // Returning before captured_ is set leaves a later call free to capture.
  if (captured_ || !context_ || !context_->Loaded()) return;
  // Set before CallPos is emitted, so a nested Shown() from the host's handler returns at once.
  captured_ = true;
  QPoint at = mapTo(window(), QPoint(0, 0));
  int x = at.x(), y = at.y();
  emit CallPos(x, y);
  tilePos_ = QPoint(x, y);

  // The part of the background the tile covers (black where it reaches past
  // the background's edge).
  unselected_ = hostBackground_.convertToFormat(QImage::Format_RGB32).copy(QRect(tilePos_, overlay_.size()));
  selectedLook_ = QImage(overlay_.size(), QImage::Format_RGB32);
  // Goes row by row through scan lines; both inputs and the result have the overlay's size.
  for (int row = 0; row < overlay_.height(); ++row) {
    ComposePixels(reinterpret_cast<const uint32_t*>(unselected_.constScanLine(row)),
                  reinterpret_cast<const uint32_t*>(overlay_.constScanLine(row)),
                  reinterpret_cast<uint32_t*>(selectedLook_.scanLine(row)), static_cast<size_t>(overlay_.width()));
  }
  // Select and unselect, so the tile ends unselected whatever it was.
  selected_ = false;
  shown_ = &unselected_;
  update();
}

void SelRegion::paintEvent(QPaintEvent*) {
  if (!shown_) return;
  QPainter p(this);
  PaintArtFor(p, *this);
  p.drawImage(0, 0, *shown_);
}

void SelRegion::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Shown();
}

void SelRegion::mousePressEvent(QMouseEvent*) { emit Click(); }

void SelRegion::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = WholePixel(*event);
  // Repeated events within one pixel are not reported as movement.
  if (at == lastMove_) return;
  lastMove_ = at;
  emit MouseMove();
}

void SelRegion::keyPressEvent(QKeyEvent* event) {
  const int code = platform::VirtualKeyForQtEvent(*event);
  if (code == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  const Qt::KeyboardModifiers m = event->modifiers();
  // Shift and Ctrl together give 1 | 2 = 3.
  const int shift = ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
                    ((m & Qt::AltModifier) ? 4 : 0);
  emit KeyDown(code, shift);
}

}  // namespace dravo::launcher
