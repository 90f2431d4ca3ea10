// The world built from a track file read by LoadTrack.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../../support/race_harness.h"
#include "race/world/track.h"
#include "race/world/world_build.h"

namespace dravo::race {
namespace {

using testing::GameFolder;

// The order matters: the paths must be set before LoadTrack reads the file, and the device and the
// loaded track must be in place before BuildWorld uploads anything.
std::unique_ptr<Race> LoadAndBuild(const GameFolder& game, const std::string& track) {
  auto race = std::make_unique<Race>();
  race->platform.appFolder = game.Root();
  race->settings.trackPath = game.Path("Maps/" + track + ".race_map");
  race->graphics.device = gfx::CreateNullDevice(gfx::DisplayMode{}, false);
  LoadTrack(*race);
  BuildWorld(*race);
  return race;
}

std::vector<gfx::WorldVertex> Vertices(Race& race, gfx::BufferId id) {
  return race.graphics.device->BufferVertices(id);
}

// The sizes are compared first, so memcmp cannot read past the shorter list. Equality is by bytes,
// with no tolerance for rounding.
bool Same(const std::vector<gfx::WorldVertex>& a, const std::vector<gfx::WorldVertex>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(gfx::WorldVertex)) == 0;
}

TEST(WorldFromTrackFile, LoadTimeCountsEqualBuiltTriangles) {
  GameFolder game;
  testing::TrackSpec layout = testing::DefaultTrack();
  // Diagonal corners, a block with a door on every side, lone buildings inside,
  // on the edge of the ring and out in the empty field; more trees of both kinds.
  layout.map = {
      "8222222229",    //
      "2111111112",    //
      "2111111113",    //
      "2111cd1112",    //
      "2111fe11112.e",  //
      "21111111f2",    //
      "6111111112",    //
      "2111111112",    //
      "a22222222b",    //
      "c",             //
  };
  // File units again, 17 to a cell: 17 * 4.5 = 76.5 is the middle of cell 4.
  layout.trees.push_back({0, 17 * 4.5f, 17 * 5.5f});
  layout.trees.push_back({3, 17 * 5.5f, 17 * 4.5f});
  game.WriteTrack("many", layout);

  // The steps of LoadAndBuild are spelled out because the counts have to be read between the load
  // and the build.
  auto race = std::make_unique<Race>();
  race->platform.appFolder = game.Root();
  race->settings.trackPath = game.Path("Maps/many.race_map");
  race->graphics.device = gfx::CreateNullDevice(gfx::DisplayMode{}, false);
  LoadTrack(*race);
  // This must be a copy. A reference would see whatever BuildWorld writes to the counts and could
  // end up comparing the build with itself.
  const LayerCounts loaded = race->track.counts;
  BuildWorld(*race);
  const auto& n = race->graphics.triangles;
  EXPECT_EQ(n.grass, loaded.grass);
  EXPECT_EQ(n.road, loaded.road);
  EXPECT_EQ(n.checkpoint, loaded.checkpoint);
  EXPECT_EQ(n.arrow, loaded.arrow);
  EXPECT_EQ(n.fence, loaded.fence);
  EXPECT_EQ(n.windowWall, loaded.windowWall);
  EXPECT_EQ(n.door, loaded.door);
  EXPECT_EQ(n.roof, loaded.roof);  // a block of buildings: every cell still gets 4
  EXPECT_EQ(n.tree1, loaded.tree1);
  EXPECT_EQ(n.tree2, loaded.tree2);
  // Equal counts would also hold at 0 and 0, so both tree layers must contain something.
  EXPECT_GT(n.tree1, 0);
  EXPECT_GT(n.tree2, 0);
  EXPECT_EQ(race->track.counts.roof, n.roof);
}

TEST(WorldFromTrackFile, SameTrackBuildsTheSameTreesOnEveryLoad) {
  GameFolder game;
  auto first = LoadAndBuild(game, "test");
  auto second = LoadAndBuild(game, "test");
  // Pointers to members run the same check over four buffers of two separate races, which share
  // nothing but the track file.
  for (auto member : {&GraphicsState::Tree1Buffer, &GraphicsState::Tree2Buffer,
                      &GraphicsState::GrassBuffer, &GraphicsState::FenceBuffer}) {
    const auto a = Vertices(*first, first->graphics.*member);
    const auto b = Vertices(*second, second->graphics.*member);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(Same(a, b));
  }
}

TEST(WorldFromTrackFile, NoEmptyCellAfterTheBuild) {
  GameFolder game;
  auto race = LoadAndBuild(game, "test");
  for (const auto& row : race->track.grid.cells)
    for (uint8_t code : row) EXPECT_NE(code, cell::Empty);
  // The trees are in cell units now, inside the field.
  for (const auto& o : race->track.obstacles) {
    // The bounds include 0 and 64. A position left in file units, such as 76.5 for the middle of
    // cell 4, would fail here.
    EXPECT_GE(o.X, 0.0f);
    EXPECT_LE(o.X, 64.0f);
    EXPECT_GE(o.Z, 0.0f);
    EXPECT_LE(o.Z, 64.0f);
  }
}

}  // namespace
}  // namespace dravo::race
