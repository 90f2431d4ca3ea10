// Qt key events as Windows virtual-key codes, the codes the settings files
// store and the race reads. Letters and digits are the key that shows that
// letter or digit on the player's keyboard layout (as Windows reports them);
// the other keys are named by what they do (arrows, function keys, keypad).
#pragma once
#include <cstdint>

class QKeyEvent;

namespace dravo::platform {

// The virtual-key code of a key press, or 0 when the key has none.
uint8_t VirtualKeyForQtKey(int qtKey, bool keypad);
uint8_t VirtualKeyForQtEvent(const QKeyEvent& event);

}  // namespace dravo::platform
