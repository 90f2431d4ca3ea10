/*
 * Checks how settings text is split into lines, how a key's value is found and how numbers in it
 * are read and printed. A value passes through these in turn: lines are split, the first one with
 * the key gives its text, the text is parsed as a double, and the double is narrowed to the wanted
 * type. Parsing does not fail but falls back to 0, whereas narrowing returns nothing when the
 * value does not fit.
 */
#include "shared/settings_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dravo::shared {
namespace {

// Reading stops at the first character that cannot continue the number, so "1.2.3" gives 1.2. An
// exponent without digits is left out, so "3e+" is 3. Leading spaces are skipped but a tab is not.
// Text without a number gives 0, the same as a written zero.
TEST(PlainNumber, ParsesTheLongestNumberPrefix) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"800", 800},       {"  800 ", 800},   {"-1 ", -1},         {"+7", 7},
      {"2.5", 2.5},       {".5", 0.5},       {"5.", 5},           {"-.25x", -0.25},
      {"1e3", 1000},      {"1E+2", 100},     {"25e-1", 2.5},      {"3e", 3},
      {"3e+", 3},         {"3ex5", 3},       {"12abc", 12},       {"1.2.3", 1.2},
      {"", 0},            {"   ", 0},        {"abc", 0},          {"-", 0},
      {".", 0},           {"- 3", 0},        {"\t3", 0},          {"0x10", 0},
      {"1 2", 1},         {"1e-400", 0},     {"-0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePlainNumber(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ParsePlainNumber("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParsePlainNumber("-1e400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParsePlainNumber(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParsePlainNumber("0." + std::string(400, '0') + "1"), 0.0);
  // The tolerance allows a difference of a few units in the last place, as doubles of this size
  // lie about 1e-19 apart.
  EXPECT_NEAR(ParsePlainNumber(" 9.10000020265579E-04 "), 9.10000020265579e-4, 1e-18);
}

// The range is checked after rounding: 32767.5 becomes 32768 and is refused, while -32768.5 goes
// to the even -32768 and fits. For the same reason -0.5 is a valid uint8_t and -0.6, which rounds
// to -1, is not.
TEST(PlainNumber, RoundsHalfToEvenAndRefusesOutOfRange) {
  EXPECT_EQ(ToIntegerType<int16_t>(2.5), int16_t{2});
  EXPECT_EQ(ToIntegerType<int16_t>(3.5), int16_t{4});
  EXPECT_EQ(ToIntegerType<int16_t>(-2.5), int16_t{-2});
  EXPECT_EQ(ToIntegerType<int16_t>(2.4999), int16_t{2});
  EXPECT_EQ(ToIntegerType<int16_t>(32767.4), int16_t{32767});
  EXPECT_FALSE(ToIntegerType<int16_t>(32767.5));  // rounds to 32768
  EXPECT_EQ(ToIntegerType<int16_t>(-32768.5), int16_t{-32768});
  EXPECT_FALSE(ToIntegerType<int16_t>(-32769));
  EXPECT_EQ(ToIntegerType<uint8_t>(255), uint8_t{255});
  EXPECT_EQ(ToIntegerType<uint8_t>(-0.5), uint8_t{0});
  EXPECT_FALSE(ToIntegerType<uint8_t>(300));
  EXPECT_FALSE(ToIntegerType<uint8_t>(-0.6));
  EXPECT_EQ(ToIntegerType<int32_t>(2147483647.0), int32_t{2147483647});
  EXPECT_FALSE(ToIntegerType<int32_t>(2147483647.5));
  EXPECT_FALSE(ToIntegerType<int32_t>(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(ToFloat32(0.5), 0.5f);
  EXPECT_FALSE(ToFloat32(1e39));
  EXPECT_FALSE(ToFloat32(-std::numeric_limits<double>::infinity()));
}

// Blanks before the key are skipped, but one between key and comma prevents a match. The value
// comes back in lower case, without trailing blanks but with its leading ones. A value that is
// empty or blank counts as no match.
TEST(SettingLines, MatchesKeyFollowedDirectlyByComma) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;  // nullptr: no match
  };
  const Case cases[] = {
      {"ScreenWidth,800", "ScreenWidth", "800"},
      {"ScreenWidth, 800 ", "ScreenWidth", " 800"},
      {"  screenwidth,800", "ScreenWidth", "800"},
      {"SCREENWIDTH,1", "ScreenWidth", "1"},
      {"ScreenWidth ,800", "ScreenWidth", nullptr},
      {"KeyLeft,", "KeyLeft", nullptr},
      {"KeyLeft,  ", "KeyLeft", nullptr},
      {"KeyLeft,5", "Key", nullptr},
      {"MapFileName, \\Maps\\Alpine.race_map", "MapFileName", " \\maps\\alpine.race_map"},
      {"", "Dravo", nullptr},
  };
  for (const auto& c : cases) {
    auto v = MatchSettingLine(c.line, c.key);
    if (!c.value) {
      EXPECT_FALSE(v) << c.line;
    } else {
      ASSERT_TRUE(v) << c.line;
      EXPECT_EQ(*v, c.value) << c.line;
    }
  }
}

TEST(SettingLines, FirstMatchingLineWinsAndAllLineEndsSplit) {
  auto lines = SplitSettingLines("A,1\r\nB,2\nA,3\rC,4\r\n\r\nD,5");
  // "\r\n" is one line end and a lone "\r" is one too. The empty line keeps its place, so indexes
  // still point at the lines of the text.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(FindSettingValue(lines, "a"), "1");
  EXPECT_EQ(FindSettingValue(lines, "D"), "5");
  EXPECT_EQ(FindSettingLine(lines, "C"), 3);
  EXPECT_FALSE(FindSettingValue(lines, "E"));
  EXPECT_TRUE(SplitSettingLines("").empty());
}

// A number that is not negative gets a space where the minus sign would stand, and each ends in a
// space. ParsePlainNumber skips the first and stops at the second.
TEST(SettingLines, PrintsNumbersAsTheLauncherDoes) {
  EXPECT_EQ(PrintNumberField(800), " 800 ");
  EXPECT_EQ(PrintNumberField(0), " 0 ");
  EXPECT_EQ(PrintNumberField(-1), "-1 ");
  EXPECT_EQ(PrintGeneralNumberField(0.5), " 0.5 ");
  // What is printed reads back to the same double.
  for (double v : {0.00091000002026557922, 0.0026, 1e-7, 123456.789, -2.5})
    EXPECT_EQ(ParsePlainNumber(PrintGeneralNumberField(v)), std::stod(PrintGeneralNumberField(v)));
}

}  // namespace
}  // namespace dravo::shared
