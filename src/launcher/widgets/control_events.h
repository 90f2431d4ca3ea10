// What the launcher's controls make of Qt's mouse and focus events alike.
#pragma once
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPoint>
#include <cmath>

#include "launcher/widgets/menu_sounds.h"

namespace dravo::launcher {

// The pointer's whole-pixel position (rounded down): a control reacts to a
// move only when this changes.
inline QPoint WholePixel(const QMouseEvent& event) {
  return QPoint(static_cast<int>(std::floor(event.position().x())),
                static_cast<int>(std::floor(event.position().y())));
}

// The move sound for a control that got the focus. Coming back to the
// launcher's window from another program restores the focus without the
// player moving it: no sound then.
inline void FocusGainedSound(const ControlContext* context, const QFocusEvent& event) {
  if (context && event.reason() != Qt::ActiveWindowFocusReason) context->Move();
}

}  // namespace dravo::launcher
