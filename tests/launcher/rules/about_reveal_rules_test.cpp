/*
 * Checks that AboutReveal uncovers a grid of 4800 cells in an order picked by the caller's random
 * numbers and at a pace set by elapsed time. ShowNext turns one number into one free cell,
 * AllowedBy turns time into a total count, and Advance joins the two, so the later tests build on
 * the earlier ones. A reveal object remembers what it has shown, which is why each case starts
 * with a fresh one.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "launcher/widgets/about_reveal.h"

namespace dravo::launcher {
namespace {

TEST(AboutReveal, EveryCellIsShownExactlyOnceWhateverTheRandomChoices) {
  std::mt19937 engine(7);
  int counter = 0;
  struct Case {
    const char* what;
    std::function<int()> random;
  };
  // The constant sources hit a taken cell on every call after the first. The generator's 32-bit
  // values turn negative about half the time when cast to int, and its fixed seed repeats the same
  // run.
  const Case cases[] = {
      {"always the first cell", [] { return 0; }},
      {"always the last cell", [] { return AboutReveal::Cells - 1; }},
      {"numbers past the grid", [] { return 123456789; }},
      {"negative numbers", [] { return -5; }},
      {"counting up", [&counter] { return counter++; }},
      {"a random generator", [&engine] { return static_cast<int>(engine()); }},
  };
  for (const Case& c : cases) {
    AboutReveal reveal;
    std::set<int> seen;
    for (int i = 0; i < AboutReveal::Cells; ++i) {
      const int cell = reveal.ShowNext(c.random());
      ASSERT_GE(cell, 0) << c.what;
      ASSERT_LT(cell, AboutReveal::Cells) << c.what;
      ASSERT_TRUE(seen.insert(cell).second) << c.what << ": cell " << cell << " shown twice";
    }
    EXPECT_TRUE(reveal.Done()) << c.what;
    // A full grid has no free cell to pass on to, so a further call must answer -1 rather than
    // search forever.
    EXPECT_EQ(reveal.ShowNext(c.random()), -1) << c.what;
  }
}

TEST(AboutReveal, ATakenCellPassesToTheNextFreeOneWrappingRound) {
  AboutReveal reveal;
  EXPECT_EQ(reveal.ShowNext(4799), 4799);
  EXPECT_EQ(reveal.ShowNext(4799), 0);
  EXPECT_EQ(reveal.ShowNext(4799), 1);
  EXPECT_EQ(reveal.ShowNext(10), 10);
}

TEST(AboutReveal, CellsCoverTheTopLeft800By600InTenPixelBlocks) {
  struct Case {
    int cell, x, y;
  };
  // Cells run row by row, 80 to a row: 161 = 2 * 80 + 1, so x is 10 and y is 20.
  const Case cases[] = {{0, 0, 0}, {79, 790, 0}, {80, 0, 10}, {4799, 790, 590}, {161, 10, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(AboutReveal::RectOf(c.cell).x, c.x) << c.cell;
    EXPECT_EQ(AboutReveal::RectOf(c.cell).y, c.y) << c.cell;
  }
}

TEST(AboutReveal, AtMost8000BlocksASecond) {
  struct Case {
    double elapsed;
    int allowed;
  };
  // The count is 1 + floor(8000 * |elapsed|), capped at the grid: 0.59 gives 1 + 4720, while 0.6
  // would give 4801.
  const Case cases[] = {
      {0.0, 1},       // the first block comes at once
      {0.0001, 1},    // the second only at 1/8000 s
      {0.000125, 2},
      {0.3, 2401},
      {0.59, 4721},
      {0.6, 4800},
      {5.0, 4800},
      {-0.3, 2401},  // a clock that went back counts the time between
  };
  for (const Case& c : cases) EXPECT_EQ(AboutReveal::AllowedBy(c.elapsed), c.allowed) << c.elapsed;
}

TEST(AboutReveal, AdvanceShowsTheCellsTheTimeAllows) {
  AboutReveal reveal;
  auto random = [] { return 42; };
  EXPECT_EQ(reveal.Advance(0.0, random).size(), 1u);
  EXPECT_EQ(reveal.Advance(0.0, random).size(), 0u);
  // Elapsed time is the total since the start, not a step: 0.1 s allows 801 cells and one is
  // already shown.
  EXPECT_EQ(reveal.Advance(0.1, random).size(), 800u);
  EXPECT_EQ(reveal.Shown(), 801);
  EXPECT_FALSE(reveal.Done());
  reveal.Advance(0.6, random);
  EXPECT_TRUE(reveal.Done());
}

}  // namespace
}  // namespace dravo::launcher
