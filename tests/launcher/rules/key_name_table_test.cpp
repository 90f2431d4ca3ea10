/*
 * Checks the key name table from both sides: raw bytes at five per code, and the KeyName and
 * IsNamedKey lookups. A hand-written map of expected names drives a walk over all 256 byte codes,
 * so a missing name and an extra one both fail.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "launcher/options/key_names.h"

namespace dravo::launcher {
namespace {

// The bindable keys as the options screen shows them, written out by hand
// (not from the table's own list) so a slip in either is caught.
std::map<int, std::string> ExpectedNames() {
  // These 35 entries plus 10 digits, 26 letters, 10 keypad digits and 12 function keys below give
  // the 93 names asserted later.
  std::map<int, std::string> m = {
      {8, "Back"},  {9, "Tab"},   {13, "Enter"}, {16, "Shift"}, {17, "Ctrl"}, {18, "Alt"},
      {19, "Pause"}, {27, "Esc"}, {32, "Space"}, {33, "PgUp"},  {34, "PgDn"}, {35, "End"},
      {36, "Home"}, {37, "Left"}, {38, "Up"},    {39, "Right"}, {40, "Down"}, {45, "Ins"},
      {46, "Del"},  {106, "num*"}, {107, "num+"}, {109, "num-"}, {110, "num."}, {111, "num/"},
      {186, ";"},   {187, "+"},   {188, ","},    {189, "-"},    {190, "."},   {191, "/"},
      {192, "~"},   {219, "["},   {220, "\\"},   {221, "]"},    {222, "'"},
  };
  for (int d = 0; d <= 9; ++d) m[48 + d] = std::string(1, char('0' + d));
  for (int l = 0; l < 26; ++l) m[65 + l] = std::string(1, char('A' + l));
  for (int n = 0; n <= 9; ++n) m[96 + n] = std::string("num").append(1, char('0' + n));
  // Starts at f = 1, so F1 lands on 112 and the "num/" entry at 111 is not overwritten; F5 becomes
  // 116.
  for (int f = 1; f <= 12; ++f) m[111 + f] = std::string("F").append(std::to_string(f));
  return m;
}

TEST(KeyNameTable, IsOneBlockOf1280Bytes) { EXPECT_EQ(KeyNameTable().size(), 1280u); }

TEST(KeyNameTable, NamesExactlyTheBindableKeysPaddedToFiveCharacters) {
  const auto expected = ExpectedNames();
  ASSERT_EQ(expected.size(), 93u);
  int named = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string_view entry = KeyName(static_cast<uint8_t>(code));
    ASSERT_EQ(entry.size(), 5u);
    // Entries lie back to back without terminators, so the length 5 must be given: code 27
    // occupies bytes 135 to 139.
    EXPECT_EQ(std::string(KeyNameTable().data() + code * 5, 5), std::string(entry)) << code;
    const auto it = expected.find(code);
    if (it == expected.end()) {
      EXPECT_EQ(entry, "     ") << "code " << code << " should have no name";
      EXPECT_FALSE(IsNamedKey(static_cast<uint8_t>(code))) << code;
    } else {
      std::string padded = it->second;
      // Short names are filled with trailing spaces, so "Esc" must come back as "Esc" and two
      // spaces.
      padded.resize(5, ' ');
      EXPECT_EQ(entry, padded) << "code " << code;
      EXPECT_TRUE(IsNamedKey(static_cast<uint8_t>(code))) << code;
      ++named;
    }
  }
  EXPECT_EQ(named, 93);
}

TEST(KeyNameTable, EscapeHasANameCapsLockAndTheWindowsKeysHaveNone) {
  EXPECT_EQ(KeyName(27), "Esc  ");
  EXPECT_EQ(KeyName(116), "F5   ");
  EXPECT_FALSE(IsNamedKey(20));   // Caps Lock
  EXPECT_FALSE(IsNamedKey(91));   // left Windows key
  EXPECT_FALSE(IsNamedKey(108));  // keypad separator
}

}  // namespace
}  // namespace dravo::launcher
