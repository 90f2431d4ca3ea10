// Trees, the finished grid and the building-corner obstacles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "race/world/track.h"
#include "race/world/world_geometry.h"
#include "world_fixture.h"

namespace dravo::race {
namespace {

using testing::CellAt;
using testing::FillBlock;
using testing::SmallTrack;

// A shape with one upright triangle whose first corner stands on the tree's foot.
TreeShape OnePartShape(float top) {
  TreeShape s;
  s.parts[2].flag = 1;
  s.parts[2].corner = {{{0, -1, 0, 0.25f, 0.75f}, {0.5f, top, 0, 1, 0}, {0, top, 0.5f, 0, 1}}};
  return s;
}

TrackData TreeTrack() {
  TrackData t = SmallTrack({});
  t.treeShapes[0] = OnePartShape(1);
  t.treeShapes[1] = OnePartShape(3);
  t.treeShapes[1].parts[5] = t.treeShapes[1].parts[2];
  // Track units, 17 per cell: the middle of column 10, row 20; then two more trees.
  t.obstacles = {{0, 178.5f, 348.5f}, {7, 17 * 40.0f, 17 * 3.0f}, {0, 100, 900}};
  t.rngState = TrackTreeSeed;
  return t;
}

TEST(Trees, KindsGoToTheirLayersWithTheirShapes) {
  TrackData t = TreeTrack();
  const TreeLists lists = TreeVertices(t, TrackRandom(t));
  EXPECT_EQ(lists.first.size(), 2u * 3);   // two first-kind trees of one part
  EXPECT_EQ(lists.second.size(), 1u * 6);  // one second-kind tree (kind 7) of two parts
  // The first corner of the first tree stands on its foot: the middle of cell (row 20, column 10).
  EXPECT_FLOAT_EQ(lists.first[0].x, 2 * 10 - 63.0f);
  EXPECT_FLOAT_EQ(lists.first[0].z, 2 * 20 - 63.0f);
  EXPECT_EQ(lists.first[0].y, 0.0f);
  EXPECT_EQ(lists.first[0].diffuse, 0x00FFFFFFu);
  EXPECT_EQ(lists.first[0].u, 0.25f);
  EXPECT_EQ(lists.first[0].v, 0.75f);
}

TEST(Trees, TurnAndSizeStayInTheirRanges) {
  TrackData t = TreeTrack();
  const TreeLists lists = TreeVertices(t, TrackRandom(t));
  for (size_t i = 0; i < lists.first.size(); i += 3) {
    const auto& foot = lists.first[i];
    const auto& top = lists.first[i + 1];  // shape corner (0.5, 1, 0)
    const double radius = std::hypot(top.x - foot.x, top.z - foot.z);
    EXPECT_GE(radius, 0.5 * 0.9 * 0.9 - 1e-5);  // scaled twice by s in [0.9, 1.2)
    EXPECT_LT(radius, 0.5 * 1.2 * 1.2);
    EXPECT_GE(top.y, 2 * 0.9 - 1e-5);  // (y + 1) · h
    EXPECT_LT(top.y, 2 * 1.2);
  }
}

TEST(Trees, SameTrackGivesSameTreesAndTreesDiffer) {
  TrackData t1 = TreeTrack(), t2 = TreeTrack();
  const TreeLists a = TreeVertices(t1, TrackRandom(t1));
  const TreeLists b = TreeVertices(t2, TrackRandom(t2));
  ASSERT_EQ(a.first.size(), b.first.size());
  EXPECT_EQ(std::memcmp(a.first.data(), b.first.data(), a.first.size() * sizeof(gfx::WorldVertex)), 0);
  EXPECT_EQ(std::memcmp(a.second.data(), b.second.data(), a.second.size() * sizeof(gfx::WorldVertex)), 0);
  // Two trees of the same kind get different turns.
  const float dx0 = a.first[1].x - a.first[0].x, dx1 = a.first[4].x - a.first[3].x;
  EXPECT_NE(dx0, dx1);
}

TEST(Trees, DrawsThreeNumbersPerTreeInOrder) {
  TrackData t = TreeTrack();
  int draws = 0;
  const RandomSource zero = [&draws]() {
    ++draws;
    return 0.0;
  };
  const TreeLists lists = TreeVertices(t, zero);
  EXPECT_EQ(draws, 3 * 3);
  // r = 0: no turn, s = h = 0.9: corner (0.5, 1, 0) lands 0.5 · 0.81 along the turned z axis.
  const auto& foot = lists.first[0];
  const auto& top = lists.first[1];
  EXPECT_NEAR(top.x - foot.x, 0.0, 1e-6);
  EXPECT_NEAR(top.z - foot.z, 0.5 * 0.81, 1e-6);
  EXPECT_NEAR(top.y, 2 * 0.9, 1e-6);
}

TEST(FinishGrid, NoEmptyCellLeftAndObstaclesInCellUnits) {
  TrackData t = SmallTrack({{0, 0, 1}, {63, 63, 12}, {5, 6, 2}});
  t.obstacles = {{0, 178.5f, 348.5f}};
  FinishGrid(t);
  for (const auto& row : t.grid.cells)
    for (uint8_t code : row) EXPECT_NE(code, cell::Empty);
  EXPECT_EQ(t.grid.At(-1, -1), cell::Outside);
  EXPECT_EQ(t.grid.At(64, 10), cell::Outside);
  EXPECT_EQ(t.grid.At(10, 10), cell::Outside);
  EXPECT_EQ(t.grid.At(63, 63), 12);
  EXPECT_EQ(t.grid.At(5, 6), 2);
  EXPECT_FLOAT_EQ(t.obstacles[0].X, 10.5f);
  EXPECT_FLOAT_EQ(t.obstacles[0].Z, 20.5f);
}

std::set<std::pair<float, float>> CornerPoints(const TrackData& t) {
  std::set<std::pair<float, float>> points;
  for (const auto& o : t.obstacles)
    if (o.Kind == 2) points.insert({o.X, o.Z});
  return points;
}

TEST(CornerObstacles, OnePointInsideEveryOuterCorner) {
  struct Case {
    const char* name;
    std::vector<CellAt> buildings;
    std::vector<CellAt> empties;  // empty cells inside the open block
    size_t points;
  };
  const Case cases[] = {
      {"single", {{20, 30, 12}}, {}, 4},
      {"side by side", {{20, 30, 12}, {20, 31, 13}}, {}, 4},
      {"L of three", {{20, 30, 12}, {21, 30, 12}, {20, 31, 12}}, {}, 5},
      {"diagonal pair", {{20, 30, 12}, {21, 31, 12}}, {}, 6},
      {"inner corner of the outside", {}, {{25, 40, 0}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackData t = SmallTrack({});
    FillBlock(t, 10, 10, 25, 40, cell::Grass);  // a rectangle of open cells in the outside
    for (const auto& b : c.buildings) t.grid.At(b.row, b.column) = b.code;
    for (const auto& e : c.empties) t.grid.At(e.row, e.column) = e.code;
    t.obstacles = {{0, 178.5f, 348.5f}};
    FinishGrid(t);
    AppendCornerObstacles(t);
    EXPECT_EQ(t.obstacles.size(), 1 + c.points);
    EXPECT_EQ(t.obstacles[0].Kind, 0);  // the trees stay first
    EXPECT_EQ(CornerPoints(t).size(), c.points);
  }
}

TEST(CornerObstacles, PointsLieJustInsideTheSolidCell) {
  TrackData t = SmallTrack({});
  FillBlock(t, 10, 10, 25, 40, cell::Grass);
  t.grid.At(20, 30) = 14;
  FinishGrid(t);
  AppendCornerObstacles(t);
  const std::set<std::pair<float, float>> expected = {
      {30.01f, 20.01f}, {30.99f, 20.01f}, {30.01f, 20.99f}, {30.99f, 20.99f}};
  EXPECT_EQ(CornerPoints(t), expected);
  // Row by row, columns inside: the first point is the corner at the lowest row and column.
  EXPECT_FLOAT_EQ(t.obstacles[0].X, 30.01f);
  EXPECT_FLOAT_EQ(t.obstacles[0].Z, 20.01f);
}

}  // namespace
}  // namespace dravo::race
