// Windows virtual-key codes, as the settings files store them, read from
// SDL's keyboard state (the table between the two is described in keyboard_sdl.h).
#include <SDL.h>

#include "platform/input/keyboard_sdl.h"

namespace dravo::platform {

int ScancodeForVirtualKey(uint8_t vk) {
  // SDL orders the digits 1 to 9 and then 0, unlike the codes, so 0 is handled apart: '5' gives
  // SDL_SCANCODE_1 + 4, the 5 key. The keypad digits below work the same way, 100 giving
  // SDL_SCANCODE_KP_1 + 3.
  if (vk >= '0' && vk <= '9') return vk == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (vk - '1');
  if (vk >= 'A' && vk <= 'Z') return SDL_SCANCODE_A + (vk - 'A');
  if (vk >= 96 && vk <= 105) return vk == 96 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + (vk - 97);
  if (vk >= 112 && vk <= 123) return SDL_SCANCODE_F1 + (vk - 112);
  // SDL's scancodes for F13 to F24 do not follow on from F12, so they need a range of their own.
  if (vk >= 124 && vk <= 135) return SDL_SCANCODE_F13 + (vk - 124);
  switch (vk) {
    case 8: return SDL_SCANCODE_BACKSPACE;
    case 9: return SDL_SCANCODE_TAB;
    case 13: return SDL_SCANCODE_RETURN;
    // Codes 16 to 18 name either side; the left key is given here and OtherScancode adds the right
    // one.
    case 16: return SDL_SCANCODE_LSHIFT;
    case 17: return SDL_SCANCODE_LCTRL;
    case 18: return SDL_SCANCODE_LALT;
    case 19: return SDL_SCANCODE_PAUSE;
    case 20: return SDL_SCANCODE_CAPSLOCK;
    case 27: return SDL_SCANCODE_ESCAPE;
    case 32: return SDL_SCANCODE_SPACE;
    case 33: return SDL_SCANCODE_PAGEUP;
    case 34: return SDL_SCANCODE_PAGEDOWN;
    case 35: return SDL_SCANCODE_END;
    case 36: return SDL_SCANCODE_HOME;
    case 37: return SDL_SCANCODE_LEFT;
    case 38: return SDL_SCANCODE_UP;
    case 39: return SDL_SCANCODE_RIGHT;
    case 40: return SDL_SCANCODE_DOWN;
    case 44: return SDL_SCANCODE_PRINTSCREEN;
    case 45: return SDL_SCANCODE_INSERT;
    case 46: return SDL_SCANCODE_DELETE;
    case 91: return SDL_SCANCODE_LGUI;
    case 92: return SDL_SCANCODE_RGUI;
    case 93: return SDL_SCANCODE_APPLICATION;
    case 106: return SDL_SCANCODE_KP_MULTIPLY;
    case 107: return SDL_SCANCODE_KP_PLUS;
    case 109: return SDL_SCANCODE_KP_MINUS;
    case 110: return SDL_SCANCODE_KP_PERIOD;
    case 111: return SDL_SCANCODE_KP_DIVIDE;
    case 144: return SDL_SCANCODE_NUMLOCKCLEAR;
    case 145: return SDL_SCANCODE_SCROLLLOCK;
    // Codes 160 to 165 name one side only. OtherScancode has no entry for them, so 161 answers to
    // the right Shift alone.
    case 160: return SDL_SCANCODE_LSHIFT;
    case 161: return SDL_SCANCODE_RSHIFT;
    case 162: return SDL_SCANCODE_LCTRL;
    case 163: return SDL_SCANCODE_RCTRL;
    case 164: return SDL_SCANCODE_LALT;
    case 165: return SDL_SCANCODE_RALT;
    case 186: return SDL_SCANCODE_SEMICOLON;
    case 187: return SDL_SCANCODE_EQUALS;  // the "=+" key
    case 188: return SDL_SCANCODE_COMMA;
    case 189: return SDL_SCANCODE_MINUS;
    case 190: return SDL_SCANCODE_PERIOD;
    case 191: return SDL_SCANCODE_SLASH;
    case 192: return SDL_SCANCODE_GRAVE;  // the "`~" key
    case 219: return SDL_SCANCODE_LEFTBRACKET;
    case 220: return SDL_SCANCODE_BACKSLASH;
    case 221: return SDL_SCANCODE_RIGHTBRACKET;
    case 222: return SDL_SCANCODE_APOSTROPHE;
    case 226: return SDL_SCANCODE_NONUSBACKSLASH;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

namespace {

// The second key behind a code that names two.
int OtherScancode(uint8_t vk) {
  switch (vk) {
    case 13: return SDL_SCANCODE_KP_ENTER;
    case 16: return SDL_SCANCODE_RSHIFT;
    case 17: return SDL_SCANCODE_RCTRL;
    case 18: return SDL_SCANCODE_RALT;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

// Unknown scancodes never count as held, and the check against count keeps a short state array
// from being read past its end.
bool Held(const uint8_t* state, int count, int scancode) {
  return scancode != SDL_SCANCODE_UNKNOWN && scancode < count && state[scancode] != 0;
}

}  // namespace

// The empty layout tests false in ScancodeForVirtualKey, which then uses the US places.
bool VirtualKeyDownIn(const uint8_t* state, int count, uint8_t vk) {
  return VirtualKeyDownIn(state, count, vk, LayoutLookup{});
}

int ScancodeForVirtualKey(uint8_t vk, const LayoutLookup& layout) {
  // Windows names letters and digits by the character on the key in the
  // player's layout; SDL's key codes for them are the lower-case characters.
  int keycode = 0;
  // For example, 'A' (65) becomes 'a' (97). On a French layout the lookup then gives
  // SDL_SCANCODE_Q, the place of the key labelled A there.
  if (vk >= 'A' && vk <= 'Z') keycode = vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') keycode = vk;
  if (keycode != 0 && layout) {
    const int scancode = layout(keycode);
    // A result of 0 or one outside SDL's scancode range is dropped, and the US place below is used
    // instead.
    if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES) return scancode;
  }
  return ScancodeForVirtualKey(vk);
}

// A null state means nothing is held. Otherwise either key is enough: for 13 both the main Enter
// and the keypad's are tried, while for codes with a single key the second test is false.
bool VirtualKeyDownIn(const uint8_t* state, int count, uint8_t vk, const LayoutLookup& layout) {
  if (!state) return false;
  return Held(state, count, ScancodeForVirtualKey(vk, layout)) || Held(state, count, OtherScancode(vk));
}

// The lookup asks SDL anew on each poll of a letter or digit and keeps no result, so a layout
// change that SDL has taken in applies from the next poll.
SdlKeyboard::SdlKeyboard()
    : layout_([](int keycode) { return static_cast<int>(SDL_GetScancodeFromKey(keycode)); }) {}

bool SdlKeyboard::IsDown(uint8_t vk) {
  int count = 0;
  // The array belongs to SDL and must not be freed; count receives its length.
  const Uint8* state = SDL_GetKeyboardState(&count);
  return VirtualKeyDownIn(state, count, vk, layout_);
}

}  // namespace dravo::platform
