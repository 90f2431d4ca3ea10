// Reading .race_map files: grid, trees and shading, checkpoints, counts, fog colour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "race/world/track.h"
#include "race/world/world_geometry.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

using testing::DefaultTrack;
using testing::GameFolder;
using testing::TrackSpec;

// Puts the track into the test's own game folder and loads it from there. An exception from
// LoadTrack passes straight out, which the tests expecting a failed load rely on.
std::unique_ptr<Race> LoadFixture(GameFolder& game, const TrackSpec& layout) {
  game.WriteTrack("t", layout);
  auto race = std::make_unique<Race>();
  race->platform.appFolder = game.Root();
  race->settings.trackPath = game.Path("Maps/t.race_map");
  LoadTrack(*race);
  return race;
}

// The ShadeMap values before the trees: the generator replayed from its fixed start.
std::array<std::array<int, 65>, 65> InitialShade() {
  // Draws must come in this order, row by row and 65 to a row: the generator is a sequence, so
  // swapping the loops would give each cell another cell's value.
  TrackData t;
  t.rngState = TrackShadeSeed;
  std::array<std::array<int, 65>, 65> v{};
  for (auto& row : v)
    for (auto& e : row) e = static_cast<int>(std::nearbyint(255.0 - 128.0 * NextTrackRandom(t)));
  return v;
}

// Averages the shade with two parts of 255 in whole numbers, then darkens the outermost ring by
// 64. A shade of 0 becomes 510 / 3 = 170 inside and 106 on the border, the two constants used in
// the cell line test below.
int Finished(int v, int r, int c) {
  v = (v + 510) / 3;
  return (r == 0 || r == 64 || c == 0 || c == 64) ? v - 64 : v;
}

TEST(LoadTrack, FirstFileRowIsTheHighestGridRow) {
  GameFolder game;
  TrackSpec layout = DefaultTrack();
  auto race = LoadFixture(game, layout);
  const TrackGrid& g = race->track.grid;
  const auto expected = testing::GridFromMap(layout.map);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) ASSERT_EQ(g.At(r, c), expected[r][c]) << r << "," << c;
  EXPECT_EQ(g.At(63, 0), 2);  // top-left of the text map
  EXPECT_EQ(g.At(57, 0), 6);  // the arrow on line 6
  // At accepts indices one step outside the 64 x 64 cells, corners included, and gives 0 there.
  // Neighbour checks at the field's edge can therefore do without a special case.
  for (int i = -1; i <= 64; ++i) {
    EXPECT_EQ(g.At(-1, i), 0);
    EXPECT_EQ(g.At(64, i), 0);
    EXPECT_EQ(g.At(i, -1), 0);
    EXPECT_EQ(g.At(i, 64), 0);
  }
  EXPECT_EQ(race->track.TextureSet, "test");
  EXPECT_EQ(race->track.TextureFolder, game.Path("Texture/test/"));
  EXPECT_EQ(race->track.TrackKey, 2);
}

TEST(LoadTrack, TreesAreFlippedCountedAndShapesRead) {
  GameFolder game;
  auto race = LoadFixture(game, DefaultTrack());
  const TrackData& t = race->track;
  ASSERT_EQ(t.obstacles.size(), 2u);
  EXPECT_EQ(t.obstacles[0].Kind, 0);
  // X is kept as stored, while z is turned round within the field's 64 * 17 = 1088 units to match
  // the flipped rows: 25.5 in the file becomes 1062.5.
  EXPECT_FLOAT_EQ(t.obstacles[0].X, 2.5f * 17);
  EXPECT_FLOAT_EQ(t.obstacles[0].Z, 1088 - 1.5f * 17);
  EXPECT_EQ(t.obstacles[1].Kind, 1);
  // The default track has one tree of each kind, so each count equals the number of used parts in
  // that kind's shape.
  EXPECT_EQ(t.counts.tree1, 2);  // Tree1.ini has 2 used parts
  EXPECT_EQ(t.counts.tree2, 3);
  EXPECT_EQ(t.treeShapes[0].parts[1].flag, 1);
  EXPECT_EQ(t.treeShapes[0].parts[2].flag, 0);
  EXPECT_FLOAT_EQ(t.treeShapes[1].parts[2].corner[2][2], 0.2f);  // z of corner 3
  EXPECT_FLOAT_EQ(t.treeShapes[1].parts[0].corner[2][4], 0.0f);  // v of corner 3
  EXPECT_FLOAT_EQ(t.treeShapes[1].parts[0].corner[0][4], 1.0f);
  // Loading leaves the generator at a second fixed seed, so draws made afterwards do not continue
  // the shade sequence.
  EXPECT_EQ(t.rngState, TrackTreeSeed);
}

TEST(LoadTrack, ShadeMapIsTheSameOnEveryLoad) {
  GameFolder game;
  auto a = LoadFixture(game, DefaultTrack());
  auto b = LoadFixture(game, DefaultTrack());
  EXPECT_EQ(a->track.shade.v, b->track.shade.v);
  const auto initial = InitialShade();
  EXPECT_EQ(a->track.shade.v[30][30], Finished(initial[30][30], 30, 30));  // no tree near
  // Row 0 belongs to the border ring, so this cell also covers the subtraction of 64.
  EXPECT_EQ(a->track.shade.v[0][5], Finished(initial[0][5], 0, 5));
}

TEST(LoadTrack, TreeOnACellLineShadesOnlyItsOwnColumn) {
  // x = 17 * c exactly: fx = 1. Z = 17 * r + 8: fz = 0.5.
  struct Case {
    int c, r;
  };
  for (Case k : {Case{5, 10}, Case{63, 40}}) {
    SCOPED_TRACE(k.c);
    GameFolder game;
    TrackSpec layout = DefaultTrack();
    // The z is written already flipped so that loading restores the wanted one: for r = 10 the
    // file holds 1088 - 178 = 910, which loads as 178. Replacing the default trees keeps their
    // shade out of the checked cells.
    layout.trees = {{0, 17.0f * k.c, 1088.0f - (17.0f * k.r + 8)}};
    auto race = LoadFixture(game, layout);
    const auto& v = race->track.shade.v;
    const auto initial = InitialShade();
    const int c = k.c, r = k.r;
    EXPECT_EQ(v[r][c], Finished(static_cast<int>(std::nearbyint(initial[r][c] * 0.5)), r, c));
    EXPECT_EQ(v[r + 1][c], Finished(static_cast<int>(std::nearbyint(initial[r + 1][c] * 0.5)), r + 1, c));
    // The neighbouring column must come out as Finished gives it for a shade of 0. With c = 63
    // that neighbour is column 64, the last one of the 65 and part of the border, hence 106.
    EXPECT_EQ(v[r][c + 1], c + 1 == 64 ? 106 : 170);
    EXPECT_EQ(v[r + 1][c + 1], c + 1 == 64 ? 106 : 170);
  }
}

// A tree shades its own row and column and the next ones, so its cell must lie in 0..63 for the 65
// x 65 shade map. Coordinates are rounded first: 1087.6 becomes 1088, which is column 64, while
// 1087 is still column 63. NaN and 1e30 have no int value, so they must be refused before any
// conversion.
TEST(LoadTrack, TreesWhoseShadingLeavesTheGridFailTheLoad) {
  struct Case {
    const char* name;
    float x, z;  // file units
    bool ok;
  };
  const Case cases[] = {
      {"last column that fits", 17.0f * 63 + 16, 500, true},
      {"rounds onto column 64", 1087.6f, 500, false},
      {"negative x", -9.0f, 500, false},
      {"slightly negative x rounds to 0", -0.3f, 500, true},
      {"z flips to 1088", 10, 0, false},
      {"z beyond the far end", 10, 1100, false},
      {"not a number", std::nanf(""), 500, false},
      {"huge", 1e30f, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    TrackSpec layout = DefaultTrack();
    layout.trees.push_back({1, c.x, c.z});
    if (c.ok)
      EXPECT_NO_THROW(LoadFixture(game, layout));
    else
      EXPECT_THROW(LoadFixture(game, layout), std::runtime_error);
  }
}

TEST(LoadTrack, CountsLayersAndListsCheckpoints) {
  GameFolder game;
  TrackSpec layout = DefaultTrack();
  // A diagonal cell is half road and half grass, so it adds one triangle to each count where a
  // whole cell adds two to one of them.
  layout.map[4][8] = '9';  // one diagonal cell
  auto race = LoadFixture(game, layout);
  const TrackData& t = race->track;
  const LayerCounts& n = t.counts;
  EXPECT_EQ(n.arrow, 2);
  EXPECT_EQ(n.checkpoint, 2);
  EXPECT_EQ(n.road, 2 * (10 + 10 + 6 + 6) + 1);
  // Of 56 cells, four are no grass and one is the diagonal: 51 whole cells give 102, and the half
  // cell makes 103.
  EXPECT_EQ(n.grass, 2 * (7 * 8 - 4 - 1) + 1);
  EXPECT_EQ(n.roof, 16);
  ASSERT_EQ(t.checkpoints.items.size(), 1u);
  EXPECT_EQ(t.checkpoints.items[0].CellX, 9);
  EXPECT_EQ(t.checkpoints.items[0].CellZ, 61);
  EXPECT_TRUE(t.checkpoints.items[0].Active);
  EXPECT_EQ(t.checkpoints.CheckCount, 1);
  EXPECT_EQ(t.checkpoints.ChecksLeft, 1);
  // The wall pair rules, as the world builder applies them.
  const FacadeCounts built = CountFacadeTriangles(t.grid);
  EXPECT_EQ(n.fence, built.fence);
  EXPECT_EQ(n.windowWall, built.windowWall);
  EXPECT_EQ(n.door, built.door);
  EXPECT_EQ(n.fence, 2 * (10 + 10 + 9 + 9));
}

// Each open side of a building gives two wall triangles, and its door adds two more without
// replacing the wall. Two buildings in a column hide their shared side: 6 open sides give 12, not
// 16. Fence runs where grass or road meets an empty cell, two triangles a side, so a 3 x 3 lawn
// has 12 sides and 24 triangles; a building beside empty cells gets none.
TEST(LoadTrack, WallCountsFollowThePairRules) {
  struct Case {
    const char* name;
    std::vector<std::string> map;
    int door, windowWall, fence;
  };
  const Case cases[] = {
      {"one door building among grass", {"111", "1c1", "111"}, 2, 8, 2 * 12},
      {"door towards column + 1", {"111", "1d1", "111"}, 2, 8, 2 * 12},
      {"door towards row - 1", {"111", "1e1", "111"}, 2, 8, 2 * 12},
      {"door towards column - 1", {"111", "1f1", "111"}, 2, 8, 2 * 12},
      {"two buildings in a column", {"111", "1d1", "1d1", "111"}, 4, 12, 2 * 14},
      {"building next to empty cells", {"c"}, 2, 8, 0},
      {"road on the field edge", {"2"}, 0, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackGrid grid;
    const auto codes = testing::GridFromMap(c.map);
    for (int r = 0; r < 64; ++r)
      for (int col = 0; col < 64; ++col) grid.At(r, col) = codes[r][col];
    LayerCounts n;
    CountWallTriangles(grid, n);
    EXPECT_EQ(n.door, c.door);
    EXPECT_EQ(n.windowWall, c.windowWall);
    EXPECT_EQ(n.fence, c.fence);
    // The loader and the world builder count with separate functions, so a pair rule changed in
    // one must be changed in the other.
    const FacadeCounts built = CountFacadeTriangles(grid);
    EXPECT_EQ(n.door, built.door);
    EXPECT_EQ(n.windowWall, built.windowWall);
    EXPECT_EQ(n.fence, built.fence);
  }
}

TEST(LoadTrack, FogColourFromTextureIni) {
  struct Case {
    const char* name;
    std::string ini;
    uint32_t colour;
  };
  const Case cases[] = {
      {"one line", "test,8421504\r\n", 8421504},
      {"spaces around the name", "  test  , 255\r\n", 255},
      {"last matching line wins", "test,1\r\nother,2\r\ntest,3\r\n", 3},
      {"letter case counts", "Test,5\r\nTEST,6\r\n", 0},
      {"no comma ignored", "test 7\r\n", 0},
      {"empty file", "", 0},
      {"hex-looking value reads 0", "test,&HFF\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteText("Texture/texture.ini", c.ini);
    auto race = LoadFixture(game, DefaultTrack());
    EXPECT_EQ(race->track.FogColour, c.colour);
  }
  // A missing texture.ini fails the load, unlike an empty one or one without a matching line,
  // which give colour 0.
  GameFolder game;
  game.RemoveFile("Texture/texture.ini");
  EXPECT_THROW(LoadFixture(game, DefaultTrack()), std::runtime_error);
}

TEST(LoadTrack, ShortFilesReadAsZeros) {
  GameFolder game;
  TrackSpec layout = DefaultTrack();
  layout.fogLevel = 7;
  auto bytes = testing::MakeTrackFile(layout);
  bytes.resize(68 + 64 * 3);  // three map rows
  game.WriteFile("Maps/t.race_map", bytes);
  Race race;
  race.platform.appFolder = game.Root();
  race.settings.trackPath = game.Path("Maps/t.race_map");
  // Two trees promised, none present: both read as (0, 0, z 0) which flips onto row 64.
  EXPECT_THROW(LoadTrack(race), std::runtime_error);
  // Fog level and grid are stored before the trees are read, so they stay in the Race although the
  // load has thrown.
  EXPECT_EQ(race.track.FogLevel, 7);
  EXPECT_EQ(race.track.grid.At(63, 0), 2);
  EXPECT_EQ(race.track.grid.At(60, 0), 0);

  // In an empty file the tree count is zero too, so no tree is there to flip off the grid and the
  // load succeeds.
  game.WriteFile("Maps/t.race_map", {});
  Race empty;
  empty.platform.appFolder = game.Root();
  empty.settings.trackPath = game.Path("Maps/t.race_map");
  EXPECT_NO_THROW(LoadTrack(empty));
  EXPECT_EQ(empty.track.counts.grass, 0);
  EXPECT_EQ(empty.track.counts.tree1 + empty.track.counts.tree2, 0);
}

TEST(LoadTrack, ATextureSetLeavingTheGameFolderNamesNoFolder) {
  GameFolder game;
  // An empty folder name joined to Tree1.ini would mean this file if taken from the game folder.
  // The zero counts below show that it is not read.
  game.WriteFile("Tree1.ini", testing::MakeTreeShapeFile(8));
  TrackSpec layout = DefaultTrack();
  layout.textureSet = "..\\..\\x";
  auto race = LoadFixture(game, layout);
  EXPECT_TRUE(race->track.TextureFolder.empty());
  EXPECT_EQ(race->track.counts.tree1, 0);
  EXPECT_EQ(race->track.counts.tree2, 0);
}

// The negative count is kept in TrackKey while the list stays empty, so a loop over the trees must
// go by the size of obstacles.
TEST(LoadTrack, NegativeTreeCountMeansNoTrees) {
  GameFolder game;
  TrackSpec layout = DefaultTrack();
  layout.trackKey = -3;
  auto race = LoadFixture(game, layout);
  EXPECT_TRUE(race->track.obstacles.empty());
  EXPECT_EQ(race->track.TrackKey, -3);
}

}  // namespace
}  // namespace dravo::race
