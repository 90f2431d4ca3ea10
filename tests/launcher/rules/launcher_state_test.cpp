/*
 * Checks that option sliders clamp what is set to their own range and start at the design values
 * in OptionSliderTable.
 */
#include <gtest/gtest.h>

#include "launcher/launcher.h"

namespace dravo::launcher {
namespace {

TEST(OptionSliders, ValuesAreLimitedToTheSliderRange) {
  struct Case {
    Option option;
    int given, kept;
  };
  // Volume 10 is kept while 11 falls back to 10, which shows the upper bound itself is allowed.
  const Case cases[] = {
      {Option::Screen, 7, 6}, {Option::Screen, -1, 0}, {Option::Window, 2, 1}, {Option::Sens, -1, 0},
      {Option::Vol, 10, 10},  {Option::Vol, 11, 10},   {Option::BPP, 2, 1},
  };
  for (const Case& c : cases) {
    OptionSliders s;
    s.Set(c.option, c.given);
    EXPECT_EQ(s.Get(c.option), c.kept) << OptionSliderTable[static_cast<int>(c.option)].name << " " << c.given;
  }
}

TEST(OptionSliders, StartAtTheirDesignValues) {
  OptionSliders s;
  for (int i = 0; i < OptionCount; ++i) EXPECT_EQ(s.value[i], OptionSliderTable[i].designValue);
}

}  // namespace
}  // namespace dravo::launcher
