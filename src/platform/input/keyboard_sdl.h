// The live keyboard through SDL, and the table between Windows virtual-key
// codes (what the settings files store) and SDL's keys. Letters and digits
// are the key the player's layout labels with that letter or digit (as
// Windows reads them); every other code is a key by its place on the
// keyboard (arrows, function keys, keypad, punctuation on a US keyboard).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/input/keyboard.h"

namespace dravo::platform {

// The SDL scancode of the key that the current layout labels with an SDL key
// code ('a'..'z', '0'..'9'), or 0 when no key has it. The live keyboard uses
// SDL_GetScancodeFromKey; tests hand in a layout of their own.
using LayoutLookup = std::function<int(int sdlKeycode)>;

// SDL scancode for a virtual-key code by its place on a US keyboard, or 0
// (SDL_SCANCODE_UNKNOWN) when the code has no key on a PC keyboard. For the
// codes that stand for two keys (13 Enter, 16 Shift, 17 Ctrl, 18 Alt) this is
// the main-block or left key.
int ScancodeForVirtualKey(uint8_t vk);
// The same, with letters and digits found through `layout`; a letter or digit
// the layout has no key for falls back to its US place.
int ScancodeForVirtualKey(uint8_t vk, const LayoutLookup& layout);

// Whether `vk` is held in a keyboard state indexed by SDL scancode (the
// array SDL_GetKeyboardState gives, `count` entries). Enter also answers to
// the keypad's Enter; Shift, Ctrl and Alt to either side. Without a layout,
// keys are found by their US place.
bool VirtualKeyDownIn(const uint8_t* state, int count, uint8_t vk);
bool VirtualKeyDownIn(const uint8_t* state, int count, uint8_t vk, const LayoutLookup& layout);

// The live keyboard through SDL's keyboard state (needs an SDL video
// subsystem). The state is as new as the window's last event pump.
class SdlKeyboard final : public Keyboard {
 public:
  SdlKeyboard();  // the layout SDL reports
  explicit SdlKeyboard(LayoutLookup layout) : layout_(std::move(layout)) {}
  bool IsDown(uint8_t vk) override;

 private:
  LayoutLookup layout_;
};

}  // namespace dravo::platform
