// Qt key events as the Windows virtual-key codes the options store, and the
// same codes as the keys the race program polls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <set>
#include <vector>

#include "platform/input/keyboard_sdl.h"
#include "platform/input/keyboard_qt.h"
#include "platform/input/virtual_keys.h"

namespace dravo::platform {
namespace {

// One expected translation. The keypad flag is part of the question because Qt uses one key value
// for both places: Key_Plus is 107 on the keypad and 187 elsewhere. A vk of 0 means that the key
// has no code and cannot be bound.
struct QtKey {
  int key;
  bool keypad;
  int vk;
};

// Every key that can be bound, as Qt reports it, and a few that cannot.
const std::vector<QtKey>& KeyTable() {
  // Built once, on the first call, by a lambda that runs at once; later calls return the same
  // vector, so the reference stays valid for the whole run.
  static const std::vector<QtKey> table = [] {
    std::vector<QtKey> t = {
        {Qt::Key_Backspace, false, 8},   {Qt::Key_Tab, false, 9},        {Qt::Key_Backtab, false, 9},
        {Qt::Key_Return, false, 13},     {Qt::Key_Enter, true, 13},      {Qt::Key_Shift, false, 16},
        {Qt::Key_Control, false, 17},    {Qt::Key_Alt, false, 18},       {Qt::Key_AltGr, false, 18},
        {Qt::Key_Pause, false, 19},      {Qt::Key_CapsLock, false, 20},  {Qt::Key_Escape, false, 27},
        {Qt::Key_Space, false, 32},      {Qt::Key_PageUp, false, 33},    {Qt::Key_PageDown, false, 34},
        {Qt::Key_End, false, 35},        {Qt::Key_Home, false, 36},      {Qt::Key_Left, false, 37},
        {Qt::Key_Up, false, 38},         {Qt::Key_Right, false, 39},     {Qt::Key_Down, false, 40},
        {Qt::Key_Print, false, 44},      {Qt::Key_Insert, false, 45},    {Qt::Key_Delete, false, 46},
        // Keypad with Num Lock off: the navigation keys' own codes.
        {Qt::Key_Home, true, 36},        {Qt::Key_Delete, true, 46},     {Qt::Key_Clear, true, 12},
        {Qt::Key_Asterisk, true, 106},   {Qt::Key_Plus, true, 107},      {Qt::Key_Minus, true, 109},
        {Qt::Key_Period, true, 110},     {Qt::Key_Comma, true, 110},     {Qt::Key_Slash, true, 111},
        {Qt::Key_NumLock, false, 144},   {Qt::Key_ScrollLock, false, 145},
        {Qt::Key_Meta, false, 91},       {Qt::Key_Menu, false, 93},
        // Punctuation, unshifted and shifted: the code of the key it is on.
        {Qt::Key_Semicolon, false, 186}, {Qt::Key_Colon, false, 186},    {Qt::Key_Equal, false, 187},
        {Qt::Key_Plus, false, 187},      {Qt::Key_Comma, false, 188},    {Qt::Key_Less, false, 188},
        {Qt::Key_Minus, false, 189},     {Qt::Key_Underscore, false, 189}, {Qt::Key_Period, false, 190},
        {Qt::Key_Greater, false, 190},   {Qt::Key_Slash, false, 191},    {Qt::Key_Question, false, 191},
        {Qt::Key_QuoteLeft, false, 192}, {Qt::Key_AsciiTilde, false, 192}, {Qt::Key_BracketLeft, false, 219},
        {Qt::Key_BraceLeft, false, 219}, {Qt::Key_Backslash, false, 220}, {Qt::Key_Bar, false, 220},
        {Qt::Key_BracketRight, false, 221}, {Qt::Key_BraceRight, false, 221},
        {Qt::Key_Apostrophe, false, 222}, {Qt::Key_QuoteDbl, false, 222},
        // Shifted digits keep the digit's code.
        {Qt::Key_Exclam, false, 49},     {Qt::Key_At, false, 50},        {Qt::Key_NumberSign, false, 51},
        {Qt::Key_Dollar, false, 52},     {Qt::Key_Percent, false, 53},   {Qt::Key_AsciiCircum, false, 54},
        {Qt::Key_Ampersand, false, 55},  {Qt::Key_Asterisk, false, 56},  {Qt::Key_ParenLeft, false, 57},
        {Qt::Key_ParenRight, false, 48},
        // Keys without a code.
        {Qt::Key_unknown, false, 0},     {Qt::Key_VolumeUp, false, 0},   {Qt::Key_Eacute, false, 0},
    };
    for (int d = 0; d <= 9; ++d) {
      // Digits have two codes each: 7 is 55 in the main row and 103 on the keypad.
      t.push_back({Qt::Key_0 + d, false, 48 + d});
      t.push_back({Qt::Key_0 + d, true, 96 + d});
    }
    // Letters run from 65 for A to 90 for Z, whatever the shift state, as Qt reports the same key
    // value for both cases.
    for (int l = 0; l < 26; ++l) t.push_back({Qt::Key_A + l, false, 65 + l});
    // F1 to F12 are 112 to 123.
    for (int f = 0; f < 12; ++f) t.push_back({Qt::Key_F1 + f, false, 112 + f});
    return t;
  }();
  return table;
}

// The codes that have a name in the launcher's key-name table.
std::vector<int> NamedCodes() {
  // Read from the platform's own table, so a name added there is covered by the tests below
  // without a second list.
  std::vector<int> codes;
  for (const NamedVirtualKey& k : kNamedVirtualKeys) codes.push_back(k.code);
  return codes;
}

// Rows with vk 0 count as well: a key without a code must give 0 and not the code of some other
// key.
TEST(QtKeyCodes, EachQtKeyGivesTheWindowsCode) {
  for (const QtKey& k : KeyTable())
    EXPECT_EQ(VirtualKeyForQtKey(k.key, k.keypad), k.vk) << "Qt key 0x" << std::hex << k.key << " keypad "
                                                          << k.keypad;
}

// Goes the other way from the test above: it starts from the names and asks whether some Qt key
// leads to each. A name without such a key could be shown in the options but never be chosen by
// pressing it.
TEST(QtKeyCodes, EveryNamedCodeCanBePressed) {
  const std::vector<int> named = NamedCodes();
  // Guards the loop below, which would pass without checking anything if the table were empty. The
  // number has to change along with the table.
  ASSERT_EQ(named.size(), 93u);
  std::set<int> reachable;
  // Collects what the function really returns, not the expected column, so a wrong translation
  // cannot make a code look reachable.
  for (const QtKey& k : KeyTable()) reachable.insert(VirtualKeyForQtKey(k.key, k.keypad));
  for (int code : named) EXPECT_TRUE(reachable.count(code)) << "no Qt key gives code " << code;
}

// Here the keypad flag comes from the event's modifiers instead of an argument. Key_5 gives 101
// with KeypadModifier and 53 without it, while Shift leaves the code of the physical key alone: Q
// stays 81.
TEST(QtKeyCodes, KeyEventsCarryTheKeypadModifier) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int vk;
  } cases[] = {
      {Qt::Key_5, Qt::KeypadModifier, 101},
      {Qt::Key_5, Qt::NoModifier, 53},
      {Qt::Key_Plus, Qt::KeypadModifier, 107},
      {Qt::Key_Plus, Qt::ShiftModifier, 187},
      {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_F5, Qt::NoModifier, 116},
      {Qt::Key_Q, Qt::ShiftModifier, 81},
  };
  for (const auto& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    EXPECT_EQ(VirtualKeyForQtEvent(event), c.vk) << c.key;
  }
}

// A key bound in the options is the key the race polls: the code Qt's key
// gives names the same physical key on a US keyboard in the race's mapping.
TEST(QtKeyCodes, BoundKeysAreTheKeysTheRaceReads) {
  // Each row is followed through two steps, from Qt key to virtual-key code and from there to SDL
  // scancode. Key_Colon gives 186, which must lead to the semicolon key. A scancode names a place
  // on the keyboard and not a character, so shifted and unshifted signs share one. Shift, Control
  // and Alt have a single code for both sides, and the mapping answers with the left key.
  const struct {
    int key;
    bool keypad;
    int scancode;
  } cases[] = {
      {Qt::Key_Up, false, SDL_SCANCODE_UP},
      {Qt::Key_Down, false, SDL_SCANCODE_DOWN},
      {Qt::Key_Left, false, SDL_SCANCODE_LEFT},
      {Qt::Key_Right, false, SDL_SCANCODE_RIGHT},
      {Qt::Key_Space, false, SDL_SCANCODE_SPACE},
      {Qt::Key_A, false, SDL_SCANCODE_A},
      {Qt::Key_Z, false, SDL_SCANCODE_Z},
      {Qt::Key_W, false, SDL_SCANCODE_W},
      {Qt::Key_0, false, SDL_SCANCODE_0},
      {Qt::Key_1, false, SDL_SCANCODE_1},
      {Qt::Key_9, false, SDL_SCANCODE_9},
      {Qt::Key_0, true, SDL_SCANCODE_KP_0},
      {Qt::Key_7, true, SDL_SCANCODE_KP_7},
      {Qt::Key_Asterisk, true, SDL_SCANCODE_KP_MULTIPLY},
      {Qt::Key_Plus, true, SDL_SCANCODE_KP_PLUS},
      {Qt::Key_Minus, true, SDL_SCANCODE_KP_MINUS},
      {Qt::Key_Period, true, SDL_SCANCODE_KP_PERIOD},
      {Qt::Key_Slash, true, SDL_SCANCODE_KP_DIVIDE},
      {Qt::Key_F1, false, SDL_SCANCODE_F1},
      {Qt::Key_F12, false, SDL_SCANCODE_F12},
      {Qt::Key_Backspace, false, SDL_SCANCODE_BACKSPACE},
      {Qt::Key_Tab, false, SDL_SCANCODE_TAB},
      {Qt::Key_Return, false, SDL_SCANCODE_RETURN},
      {Qt::Key_Shift, false, SDL_SCANCODE_LSHIFT},
      {Qt::Key_Control, false, SDL_SCANCODE_LCTRL},
      {Qt::Key_Alt, false, SDL_SCANCODE_LALT},
      {Qt::Key_Pause, false, SDL_SCANCODE_PAUSE},
      {Qt::Key_Escape, false, SDL_SCANCODE_ESCAPE},
      {Qt::Key_PageUp, false, SDL_SCANCODE_PAGEUP},
      {Qt::Key_PageDown, false, SDL_SCANCODE_PAGEDOWN},
      {Qt::Key_End, false, SDL_SCANCODE_END},
      {Qt::Key_Home, false, SDL_SCANCODE_HOME},
      {Qt::Key_Insert, false, SDL_SCANCODE_INSERT},
      {Qt::Key_Delete, false, SDL_SCANCODE_DELETE},
      {Qt::Key_Semicolon, false, SDL_SCANCODE_SEMICOLON},
      {Qt::Key_Colon, false, SDL_SCANCODE_SEMICOLON},
      {Qt::Key_Equal, false, SDL_SCANCODE_EQUALS},
      {Qt::Key_Plus, false, SDL_SCANCODE_EQUALS},
      {Qt::Key_Comma, false, SDL_SCANCODE_COMMA},
      {Qt::Key_Minus, false, SDL_SCANCODE_MINUS},
      {Qt::Key_Underscore, false, SDL_SCANCODE_MINUS},
      {Qt::Key_Period, false, SDL_SCANCODE_PERIOD},
      {Qt::Key_Slash, false, SDL_SCANCODE_SLASH},
      {Qt::Key_QuoteLeft, false, SDL_SCANCODE_GRAVE},
      {Qt::Key_AsciiTilde, false, SDL_SCANCODE_GRAVE},
      {Qt::Key_BracketLeft, false, SDL_SCANCODE_LEFTBRACKET},
      {Qt::Key_Backslash, false, SDL_SCANCODE_BACKSLASH},
      {Qt::Key_BracketRight, false, SDL_SCANCODE_RIGHTBRACKET},
      {Qt::Key_Apostrophe, false, SDL_SCANCODE_APOSTROPHE},
      {Qt::Key_QuoteDbl, false, SDL_SCANCODE_APOSTROPHE},
      {Qt::Key_Exclam, false, SDL_SCANCODE_1},
  };
  for (const auto& c : cases) {
    // This code is all that the two halves share: the options store it and the race looks it up,
    // so both mappings must agree on it.
    const uint8_t vk = VirtualKeyForQtKey(c.key, c.keypad);
    // The code is printed through int because a uint8_t would come out as a character, and
    // std::dec undoes the hex used for the Qt key.
    EXPECT_EQ(ScancodeForVirtualKey(vk), c.scancode)
        << "Qt key 0x" << std::hex << c.key << " keypad " << c.keypad << " code " << std::dec << int(vk);
  }
}

// Every named code lands on a key of the race's mapping.
TEST(QtKeyCodes, EveryNamedCodeIsAKeyOfTheRace) {
  // With EveryNamedCodeCanBePressed this closes the chain: a named code can be both chosen in the
  // options and polled in the race.
  for (int code : NamedCodes())
    EXPECT_NE(ScancodeForVirtualKey(static_cast<uint8_t>(code)), SDL_SCANCODE_UNKNOWN) << code;
}

}  // namespace
}  // namespace dravo::platform
