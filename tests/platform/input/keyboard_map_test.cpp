/*
 * Pins down how Windows-style virtual key codes are turned into SDL scancodes and looked up in an
 * SDL key state array. ScancodeForVirtualKey gives one position per code, while VirtualKeyDownIn
 * reads the array and may accept several physical keys for one code. Both can take a layout
 * lookup, which moves letters and digits to the keys labelled with them. Small fake layouts stand
 * in for SDL's own, so the results don't depend on the keyboard of the machine running the tests.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "platform/input/keyboard_sdl.h"
#include "platform/input/virtual_keys.h"

namespace dravo::platform {
namespace {

// Every key the options screen can bind.
std::vector<int> NamedKeys() {
  // Taken from the table itself, so a key added there is covered by the tests below without
  // further work.
  std::vector<int> codes;
  for (const NamedVirtualKey& k : kNamedVirtualKeys) codes.push_back(k.code);
  return codes;
}

// Layouts as SDL would report them: the scancode of the key labelled with a key code.
int UsLayout(int keycode) {
  // SDL numbers the letter scancodes without gaps from A, so 'c' gives SDL_SCANCODE_A + 2. Letters
  // arrive in lower case, as SDL's key codes have them.
  if (keycode >= 'a' && keycode <= 'z') return SDL_SCANCODE_A + (keycode - 'a');
  if (keycode >= '1' && keycode <= '9') return SDL_SCANCODE_1 + (keycode - '1');
  // SDL places 0 after 9 in its scancodes, so it can't share the arithmetic used for 1 to 9.
  if (keycode == '0') return SDL_SCANCODE_0;
  return SDL_SCANCODE_UNKNOWN;
}
// A scancode names a position by its US label: the key labelled Y on a German keyboard sits where
// a US one has Z.
int GermanLayout(int keycode) {  // Y and Z swapped
  if (keycode == 'y') return SDL_SCANCODE_Z;
  if (keycode == 'z') return SDL_SCANCODE_Y;
  return UsLayout(keycode);
}
int FrenchLayout(int keycode) {  // A/Q and Z/W swapped, M beside L, digits only with Shift
  switch (keycode) {
    case 'a': return SDL_SCANCODE_Q;
    case 'q': return SDL_SCANCODE_A;
    case 'z': return SDL_SCANCODE_W;
    case 'w': return SDL_SCANCODE_Z;
    case 'm': return SDL_SCANCODE_SEMICOLON;
    // UNKNOWN tells the caller that no key carries this label unshifted, which makes it fall back
    // to the digit's usual place.
    default: return keycode >= '0' && keycode <= '9' ? SDL_SCANCODE_UNKNOWN : UsLayout(keycode);
  }
}

TEST(KeyboardMap, EveryNamedKeyHasItsOwnScancode) {
  const auto codes = NamedKeys();
  // Changes with the table: adding or removing a named key means updating this number.
  ASSERT_EQ(codes.size(), 93u);
  std::map<int, int> owner;
  for (int vk : codes) {
    SCOPED_TRACE(vk);
    const int sc = ScancodeForVirtualKey(static_cast<uint8_t>(vk));
    EXPECT_GT(sc, SDL_SCANCODE_UNKNOWN);
    EXPECT_LT(sc, SDL_NUM_SCANCODES);
    // emplace fails if the scancode is already taken, and owner[sc] then names the code that
    // claimed it first. Two bindable keys on one scancode could not be told apart.
    EXPECT_TRUE(owner.emplace(sc, vk).second) << "shares a key with " << owner[sc];
  }
}

// The generic codes 16, 17 and 18 map to the left-hand Shift, Ctrl and Alt. That leaves right
// Shift to its own code, 161, and keeps the mapping one to one.
TEST(KeyboardMap, ExactKeys) {
  struct Case {
    int vk, scancode;
  };
  const Case cases[] = {
      {27, SDL_SCANCODE_ESCAPE},     {13, SDL_SCANCODE_RETURN},      {32, SDL_SCANCODE_SPACE},
      {37, SDL_SCANCODE_LEFT},       {38, SDL_SCANCODE_UP},          {39, SDL_SCANCODE_RIGHT},
      {40, SDL_SCANCODE_DOWN},       {16, SDL_SCANCODE_LSHIFT},      {17, SDL_SCANCODE_LCTRL},
      {18, SDL_SCANCODE_LALT},       {48, SDL_SCANCODE_0},           {49, SDL_SCANCODE_1},
      {57, SDL_SCANCODE_9},          {65, SDL_SCANCODE_A},           {78, SDL_SCANCODE_N},
      {89, SDL_SCANCODE_Y},          {90, SDL_SCANCODE_Z},           {96, SDL_SCANCODE_KP_0},
      {97, SDL_SCANCODE_KP_1},       {105, SDL_SCANCODE_KP_9},       {110, SDL_SCANCODE_KP_PERIOD},
      {112, SDL_SCANCODE_F1},        {116, SDL_SCANCODE_F5},         {123, SDL_SCANCODE_F12},
      {33, SDL_SCANCODE_PAGEUP},     {34, SDL_SCANCODE_PAGEDOWN},    {187, SDL_SCANCODE_EQUALS},
      {192, SDL_SCANCODE_GRAVE},     {222, SDL_SCANCODE_APOSTROPHE}, {161, SDL_SCANCODE_RSHIFT},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(ScancodeForVirtualKey(static_cast<uint8_t>(c.vk)), c.scancode);
  }
}

TEST(KeyboardMap, CodesWithoutAKeyMapToNothing) {
  // 255 is the top of the uint8_t range, so both ends of the code space are covered.
  for (int vk : {0, 1, 2, 4, 7, 10, 255}) {  // nothing, mouse buttons, unassigned
    SCOPED_TRACE(vk);
    EXPECT_EQ(ScancodeForVirtualKey(static_cast<uint8_t>(vk)), SDL_SCANCODE_UNKNOWN);
  }
}

// Reading is more generous than mapping: 16, 17 and 18 answer to either side's key and 13 to both
// Enter keys, whereas 160 and 161 stay tied to one side. Keypad 8 counts only as 104, never as the
// Up arrow.
TEST(KeyboardState, ReadsTheKeyBehindACode) {
  std::array<uint8_t, SDL_NUM_SCANCODES> state{};
  struct Case {
    int scancode;
    int vk;
    bool down;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, 38, true},        {SDL_SCANCODE_UP, 40, false},
      {SDL_SCANCODE_RSHIFT, 16, true},    {SDL_SCANCODE_RSHIFT, 161, true},
      {SDL_SCANCODE_RSHIFT, 160, false},  {SDL_SCANCODE_LSHIFT, 16, true},
      {SDL_SCANCODE_RCTRL, 17, true},     {SDL_SCANCODE_RALT, 18, true},
      {SDL_SCANCODE_KP_ENTER, 13, true},  {SDL_SCANCODE_RETURN, 13, true},
      {SDL_SCANCODE_KP_8, 38, false},     {SDL_SCANCODE_KP_8, 104, true},
      {SDL_SCANCODE_A, 65, true},         {SDL_SCANCODE_A, 0, false},
  };
  for (Case c : cases) {
    SCOPED_TRACE(::testing::Message() << "scancode " << c.scancode << " vk " << c.vk);
    // Clearing first leaves exactly one key held, so a true result can only come from that key.
    state.fill(0);
    state[c.scancode] = 1;
    EXPECT_EQ(VirtualKeyDownIn(state.data(), static_cast<int>(state.size()), static_cast<uint8_t>(c.vk)),
              c.down);
  }
}

TEST(KeyboardState, ShortOrMissingStateReadsAsUp) {
  // Every entry is down, so a false result can come only from the length check. Indices 0 to 7
  // exist; scancode 7 is the last readable one and 8 is already outside.
  std::array<uint8_t, 8> small{};
  small.fill(1);
  EXPECT_FALSE(VirtualKeyDownIn(small.data(), static_cast<int>(small.size()), 38));  // Up is beyond
  EXPECT_FALSE(VirtualKeyDownIn(small.data(), static_cast<int>(small.size()), 'E'));  // scancode 8
  EXPECT_TRUE(VirtualKeyDownIn(small.data(), static_cast<int>(small.size()), 'D'));   // scancode 7
  EXPECT_FALSE(VirtualKeyDownIn(nullptr, 0, 'E'));
}

// Letters and digits follow the layout: the quit question's "Y" is the key
// labelled Y on a German keyboard too. Everything else stays where it is.
TEST(KeyboardState, LettersAndDigitsAreTheKeysTheLayoutLabels) {
  struct Case {
    const char* layout;
    // Given a key code, returns the scancode of the key with that label, or SDL_SCANCODE_UNKNOWN
    // if there is none.
    int (*lookup)(int);
    int scancode;  // the one key held
    int vk;
    bool down;
  };
  // For French 'A' the lookup is asked for 'a' and answers SDL_SCANCODE_Q, so holding that
  // position reads as down and holding SDL_SCANCODE_A does not. Codes other than letters and
  // digits keep the fixed mapping.
  const Case cases[] = {
      {"German", GermanLayout, SDL_SCANCODE_Z, 'Y', true},
      {"German", GermanLayout, SDL_SCANCODE_Y, 'Y', false},
      {"German", GermanLayout, SDL_SCANCODE_Y, 'Z', true},
      {"German", GermanLayout, SDL_SCANCODE_N, 'N', true},
      {"German", GermanLayout, SDL_SCANCODE_UP, 38, true},
      {"French", FrenchLayout, SDL_SCANCODE_Q, 'A', true},
      {"French", FrenchLayout, SDL_SCANCODE_A, 'A', false},
      {"French", FrenchLayout, SDL_SCANCODE_W, 'Z', true},
      {"French", FrenchLayout, SDL_SCANCODE_SEMICOLON, 'M', true},
      {"French", FrenchLayout, SDL_SCANCODE_SEMICOLON, 186, true},  // punctuation keeps its place
      {"French", FrenchLayout, SDL_SCANCODE_1, '1', true},          // no key types 1: its place
      {"French", FrenchLayout, SDL_SCANCODE_KP_8, 104, true},
      {"French", FrenchLayout, SDL_SCANCODE_KP_8, '8', false},
  };
  std::array<uint8_t, SDL_NUM_SCANCODES> state{};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.layout << " scancode " << c.scancode << " vk " << c.vk);
    state.fill(0);
    state[c.scancode] = 1;
    EXPECT_EQ(VirtualKeyDownIn(state.data(), static_cast<int>(state.size()), static_cast<uint8_t>(c.vk),
                               c.lookup),
              c.down);
  }
}

// UsLayout answers UNKNOWN for everything but letters and digits, so this checks both that the
// lookup agrees with the fixed places and that the fallback returns them.
TEST(KeyboardMap, OnAUsLayoutEveryNamedKeyIsWhereItWasPlaced) {
  for (int vk : NamedKeys()) {
    SCOPED_TRACE(vk);
    EXPECT_EQ(ScancodeForVirtualKey(static_cast<uint8_t>(vk), UsLayout),
              ScancodeForVirtualKey(static_cast<uint8_t>(vk)));
  }
}

TEST(SdlKeyboardTest, NoKeysDownWithoutEvents) {
  SdlKeyboard keyboard;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int vk = 0; vk < 256; ++vk) EXPECT_FALSE(keyboard.IsDown(static_cast<uint8_t>(vk)));
}

}  // namespace
}  // namespace dravo::platform
