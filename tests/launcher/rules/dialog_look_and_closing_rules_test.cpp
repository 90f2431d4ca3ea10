/*
 * Pins down how the launcher's dialogs look and close, and which record names they accept. The
 * gradient tests go from the shade and end points of single lines, through the order of the lines,
 * to the pixels of a 400 by 150 dialog, where a later line paints over an earlier one. The
 * remaining tests fix, for each kind of dialog, the keys and clicks that close it and its
 * gradient, and then how a typed name is cleaned.
 */
#include <gtest/gtest.h>

#include "launcher/shell/dialog_look.h"

namespace dravo::launcher {
namespace {

TEST(DialogGradients, DiagonalLinesHaveTheirShadeAndEndPoints) {
  struct Case {
    int i;
    Rgb colour;
    int x1, x2;
  };
  // The shade drops by |i - 200| / 2 in whole numbers from 164, 187, 203: line -100 gives 300 / 2
  // = 150 and so 14, 37, 53. Each line runs from x = i - 100 in row 0 to x = i + 100 in row 150.
  const Case cases[] = {
      {200, {164, 187, 203}, 100, 300},   // the brightest band
      {201, {164, 187, 203}, 101, 301},   // |1| / 2 = 0: bands are two lines wide
      {202, {163, 186, 202}, 102, 302},
      {-100, {14, 37, 53}, -200, 0},      // the darkest colour, first line drawn
      {499, {15, 38, 54}, 399, 599},      // last line drawn
      {0, {64, 87, 103}, -100, 100},
  };
  for (const Case& c : cases) {
    const GradientLine line = DiagonalGradientLine(c.i);
    EXPECT_EQ(line.colour, c.colour) << "i = " << c.i;
    EXPECT_EQ(line.x1, c.x1) << "i = " << c.i;
    EXPECT_EQ(line.y1, 0);
    EXPECT_EQ(line.x2, c.x2) << "i = " << c.i;
    EXPECT_EQ(line.y2, 150);
  }
}

TEST(DialogGradients, FadeRoundsTheSinglePrecisionProductHalfToEven) {
  struct Case {
    int i;
    int d;
  };
  // The drop d is (i + 100) * 0.45f, rounded. The two ties go opposite ways, 4.5 down to 4 and
  // 13.5 up to 14, so rounding halves up would fail the first and cutting off the fraction would
  // fail the second.
  const Case cases[] = {
      {-100, 0},  {-99, 0},  // 0.45 -> 0
      {-90, 4},              // 10 * 0.45f is exactly 4.5: ties to even
      {-70, 14},             // 30 * 0.45f is exactly 13.5 in single precision (13.4999... in double)
      {-97, 1},              // 1.35 -> 1
      {0, 45},    {249, 157},  // 157.05 -> 157: the darkest line, RGB(7, 30, 46)
  };
  for (const Case& c : cases) {
    const GradientLine line = FadeGradientLine(c.i);
    const Rgb want{static_cast<uint8_t>(164 - c.d), static_cast<uint8_t>(187 - c.d), static_cast<uint8_t>(203 - c.d)};
    EXPECT_EQ(line.colour, want) << "i = " << c.i;
    EXPECT_EQ(line.x1, 0);
    EXPECT_EQ(line.y1, c.i - 100);
    EXPECT_EQ(line.x2, 399);
    EXPECT_EQ(line.y2, c.i + 100);
  }
  EXPECT_EQ(FadeGradientLine(249).colour, (Rgb{7, 30, 46}));
}

// The order is part of the result, because neighbouring lines share pixels and the last one
// painted wins. Diagonal runs i from -100 to 499, which is 600 lines; Fade runs from -100 to 249,
// which is 350.
TEST(DialogGradients, AreDrawnFirstLineToLast) {
  const auto diagonal = GradientLines(DialogGradient::Diagonal);
  ASSERT_EQ(diagonal.size(), 600u);
  EXPECT_EQ(diagonal.front().x1, -200);
  EXPECT_EQ(diagonal.back().x1, 399);
  const auto fade = GradientLines(DialogGradient::Fade);
  ASSERT_EQ(fade.size(), 350u);
  EXPECT_EQ(fade.front().y1, -200);
  EXPECT_EQ(fade.back().y1, 149);
}

// The shade d steps below the brightest one. The casts are needed because int does not narrow to
// uint8_t inside braces.
Rgb ShadeOf(int d) {
  return {static_cast<uint8_t>(164 - d), static_cast<uint8_t>(187 - d), static_cast<uint8_t>(203 - d)};
}

TEST(DialogGradients, CoverEveryPixelOfTheDialog) {
  for (DialogGradient g : {DialogGradient::Diagonal, DialogGradient::Fade}) {
    const std::vector<Rgb> pixels = GradientPixels(g, 400, 150);
    ASSERT_EQ(pixels.size(), 400u * 150u);
    int unpainted = 0;
    // A pixel still equal to a default Rgb counts as one that no line reached.
    for (const Rgb& p : pixels) unpainted += p == Rgb{};
    EXPECT_EQ(unpainted, 0) << (g == DialogGradient::Fade ? "fade" : "diagonal");
  }
}

TEST(DialogGradients, PixelsTakeTheShadeOfTheLastLineThroughThem) {
  struct Case {
    DialogGradient gradient;
    int x, y;
    int d;
  };
  const Case cases[] = {
      {DialogGradient::Diagonal, 100, 0, 0},   {DialogGradient::Diagonal, 200, 75, 0},
      {DialogGradient::Diagonal, 0, 0, 50},    {DialogGradient::Diagonal, 399, 0, 149},
      {DialogGradient::Diagonal, 0, 149, 149},  // line -99; line -100 ends just outside
      {DialogGradient::Fade, 0, 149, 157},     {DialogGradient::Fade, 399, 0, 0},
      {DialogGradient::Fade, 0, 0, 90},        {DialogGradient::Fade, 399, 149, 67},
      {DialogGradient::Fade, 200, 0, 45},      {DialogGradient::Fade, 200, 100, 90},  // line 100 at its middle
  };
  for (const Case& c : cases) {
    const std::vector<Rgb> pixels = GradientPixels(c.gradient, 400, 150);
    // Pixels are stored row by row, 400 to a row.
    EXPECT_EQ(pixels[c.y * 400 + c.x], ShadeOf(c.d)) << c.x << "," << c.y;
  }
}

TEST(DialogClosing, EscapeSpaceAndEnterCloseOnlyTheMessageAndResult) {
  struct Case {
    DialogKind dialog;
    bool closesOnKeys, closesOnClick;
  };
  const Case cases[] = {
      {DialogKind::Message, true, true}, {DialogKind::Result, true, true}, {DialogKind::Task, false, false},
      {DialogKind::Name, false, false},  {DialogKind::Bonus, false, false},
  };
  for (const Case& c : cases) {
    const char* name = DialogRules(c.dialog).windowName;
    for (uint8_t vk : {27, 32, 13}) EXPECT_EQ(DialogClosesOnKey(c.dialog, vk), c.closesOnKeys) << name << " key " << int(vk);
    EXPECT_EQ(DialogClosesOnClick(c.dialog), c.closesOnClick) << name;
    // Other keys, and code 0, must close no dialog, not even the two that close on the keys above.
    for (uint8_t vk : {0, 65, 116, 37}) EXPECT_FALSE(DialogClosesOnKey(c.dialog, vk)) << name << " key " << int(vk);
  }
}

// The gradient does not follow from the closing rules: Name is diagonal like Message and Result,
// yet it stays open on keys and clicks as Task and Bonus do.
TEST(DialogClosing, TaskAndBonusFadeTheOthersRunDiagonally) {
  EXPECT_EQ(DialogRules(DialogKind::Task).gradient, DialogGradient::Fade);
  EXPECT_EQ(DialogRules(DialogKind::Bonus).gradient, DialogGradient::Fade);
  EXPECT_EQ(DialogRules(DialogKind::Message).gradient, DialogGradient::Diagonal);
  EXPECT_EQ(DialogRules(DialogKind::Result).gradient, DialogGradient::Diagonal);
  EXPECT_EQ(DialogRules(DialogKind::Name).gradient, DialogGradient::Diagonal);
}

TEST(RecordHolderName, IsTrimmedAndNeverBlank) {
  struct Case {
    const char* typed;
    std::optional<std::string> name;
  };
  // Leading spaces go before the cut to 12 characters, or " ABCDEFGHIJKLMN" would lose its L.
  // Trailing spaces go after it, since cutting "ABCDEFGHIJK  Z" leaves a space at the end. A name
  // with nothing left is nullopt, not an empty string.
  const Case cases[] = {
      {"", std::nullopt},
      {"     ", std::nullopt},
      {"  Ann  ", "Ann"},
      {"Ann Lee", "Ann Lee"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {" ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},  // never more than the slot's 12 characters
      {"ABCDEFGHIJK  Z", "ABCDEFGHIJK"},    // cutting leaves no trailing space
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptedRecordName(c.typed), c.name) << '"' << c.typed << '"';
}

}  // namespace
}  // namespace dravo::launcher
