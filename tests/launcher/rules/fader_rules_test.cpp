#include <gtest/gtest.h>

#include "launcher/widgets/fader_rules.h"

namespace dravo::launcher::fader {
namespace {

TEST(FaderPress, PressPositionChoosesTheNearestValueTiesToEven) {
  struct Case {
    double x;
    int max, value;
  };
  const Case cases[] = {
      {70, 5, 3},    // track point 60 of 100
      {5, 5, 0},     // left of the track
      {115, 5, 5},   // right of the track
      {15, 10, 0},   // 0.5 rounds to 0
      {25, 10, 2},   // 1.5 rounds to 2
      {35, 10, 2},   // 2.5 rounds to 2
      {110, 1, 1},
      {60, 1, 0},    // exactly half of a two-position slider
      {60.6, 1, 1},  // the point rounds to 51 first
      {10.5, 100, 0},  // 0.5 pixels rounds to the even 0
      {11.5, 100, 2},  // 1.5 pixels rounds to the even 2
      {-300, 4, 0},
      {1000, 4, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueForPress(c.x, c.max), c.value) << "x " << c.x << " max " << c.max;
}

TEST(FaderTicks, OnlySlidersWithAtMost32StepsShowTicks) {
  struct Case {
    int max;
    size_t pairs;
    int first, last;
  };
  const Case cases[] = {{1, 2, 9, 109}, {5, 6, 9, 109}, {32, 33, 9, 109}, {33, 0, 0, 0}, {0, 2, 9, 109}};
  for (const Case& c : cases) {
    const auto xs = TickXs(c.max);
    ASSERT_EQ(xs.size(), c.pairs) << "max " << c.max;
    if (!xs.empty()) {
      EXPECT_EQ(xs.front(), c.first);
      EXPECT_EQ(xs.back(), c.last);
    }
  }
  // 100/3 + 9 = 42.33 -> 42; 200/3 + 9 = 75.67 -> 76.
  EXPECT_EQ(TickXs(3), (std::vector<int>{9, 42, 76, 109}));
}

TEST(FaderKnob, KnobIsCentredOnItsPointOfTheTrack) {
  struct Case {
    int value, max, left;
  };
  const Case cases[] = {{0, 5, 5}, {5, 5, 105}, {3, 5, 65}, {1, 3, 38}, {2, 3, 72}, {0, 0, 5}};
  for (const Case& c : cases) EXPECT_EQ(KnobLeft(c.value, c.max), c.left) << c.value << "/" << c.max;
}

TEST(FaderLimits, MaxIsAtLeastOneAndValuesStayWithinIt) {
  EXPECT_EQ(LimitMax(0), 1);
  EXPECT_EQ(LimitMax(-5), 1);
  EXPECT_EQ(LimitMax(10), 10);
  EXPECT_EQ(LimitValue(11, 10), 10);
  EXPECT_EQ(LimitValue(-1, 10), 0);
  EXPECT_EQ(LimitValue(4, 10), 4);
}

}  // namespace
}  // namespace dravo::launcher::fader
