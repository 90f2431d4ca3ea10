/*
 * Turns Qt keys into Windows virtual-key codes, with 0 for keys it does not list. The event form
 * unpacks the key and hands it to the other.
 */
#include "platform/keyboard_qt.h"

#include <QKeyEvent>

namespace dravo::platform {

uint8_t VirtualKeyForQtKey(int qtKey, bool keypad) {
  (void)keypad;
  // Qt's values for letters and digits equal the Windows codes, Qt::Key_A being 65, so a cast is
  // enough.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint8_t>(qtKey);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint8_t>(qtKey);
  switch (qtKey) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Tab: return 9;
    default: return 0;
  }
}

uint8_t VirtualKeyForQtEvent(const QKeyEvent& event) {
  return VirtualKeyForQtKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
}

}  // namespace dravo::platform
