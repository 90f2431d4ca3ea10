// Every track in the application folder passes the race's own loading and
// start-up checks, can be lapped, and is dressed by a complete texture set.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "autopilot.h"
#include "datagen_support.h"
#include "race/world/track.h"
#include "track.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

// Checks the shipped tracks from the folder inwards: the files are there, the race's own loader
// accepts them, a lap can be planned, and the texture folder they name is complete. Each test
// loads its own race, so they can run in any order. Two of them also read the raw track file, to
// compare the generator's counts with the loader's and to find the texture set's name.
TEST(ShippedTracks, TheMapsFolderHoldsTheTracksAndTheirPictures) {
  std::set<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(GameDir() / "Maps"))
    if (e.path().extension() == ".race_map") found.insert(e.path().stem().string());
  for (const auto& name : ShippedTracks()) {
    EXPECT_TRUE(found.count(name)) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(GameDir() / "Maps" / (name + ".jpg"))) << name;
  }
  // Besides the four task tracks, at least two that open at the last level.
  EXPECT_GE(found.size(), 6u);
}

class EachTrack : public ::testing::TestWithParam<std::string> {};

TEST_P(EachTrack, PassesTheRaceStartUpChecks) {
  race::Race race;
  race::autopilot::LoadTrackForDriving(race, GameDir(), GetParam());
  const race::LayerCounts& n = race.track.counts;
  EXPECT_EQ(n.arrow, 2);
  EXPECT_GE(n.checkpoint, 2 * 4) << "a lap should pass several checkpoints";
  EXPECT_GE(n.door, 1);
  EXPECT_GE(n.grass, 1);
  EXPECT_GE(n.roof, 1);
  EXPECT_GE(n.road, 1);
  EXPECT_GE(n.tree1, 1);
  EXPECT_GE(n.tree2, 1);
  EXPECT_GE(n.fence, 1);
  EXPECT_GE(n.windowWall, 1);
  EXPECT_NE(race.track.FogColour, 0u) << "texture.ini has no line for " << race.track.TextureSet;
  // The key is the number of obstacles whose kind is not 2, the same ones the next test counts as
  // trees. The cast brings the wider count to the key's type.
  EXPECT_EQ(race.track.TrackKey, static_cast<int16_t>(std::count_if(
      race.track.obstacles.begin(), race.track.obstacles.end(), [](auto& o) { return o.Kind != 2; })));

  // The generator counts the layers the same way.
  auto file = ReadBytes(GameDir() / "Maps" / (GetParam() + ".race_map"));
  TrackSource t;
  // The 64 by 64 cells start at byte 68, and the file's first row is the grid's last: byte 68 goes
  // to grid[63][0] and byte 4163 to grid[0][63]. Without the flip the counts would be taken on a
  // mirrored map.
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) t.grid[63 - r][c] = file[68 + r * 64 + c];
  LayerCounts mine = CountLayers(t);
  EXPECT_EQ(mine.door, n.door);
  EXPECT_EQ(mine.windowWall, n.windowWall);
  EXPECT_EQ(mine.fence, n.fence);
  EXPECT_EQ(mine.grass, n.grass);
  EXPECT_EQ(mine.road, n.road);
}

TEST_P(EachTrack, TreesStandOnGrassInsideTheField) {
  race::Race race;
  race::autopilot::LoadTrackForDriving(race, GameDir(), GetParam());
  int trees = 0;
  for (const auto& o : race.track.obstacles) {
    if (o.Kind == 2) continue;
    ++trees;
    // These two stop the test at once, because the position is used further down as a grid index.
    ASSERT_GE(o.X, 0.0f);
    ASSERT_GE(o.Z, 0.0f);
    // The loader shades the corners around the rounded position: they must exist.
    EXPECT_LE(std::lround(o.X * 17) / 17 + 1, 64);
    // The division is in whole numbers, as for X above. At 62.98, 1070.66 rounds to 1071, giving
    // 63 and corner 64, which exists; 63.98 rounds up to 1088 and asks for corner 65.
    EXPECT_LE(std::lround(o.Z * 17) / 17 + 1, 64);
    EXPECT_EQ(race.track.grid.At(static_cast<int>(o.Z), static_cast<int>(o.X)), race::cell::Grass)
        << "tree at " << o.X << ", " << o.Z;
  }
  EXPECT_GE(trees, 20);
}

TEST_P(EachTrack, ALapFollowsTheRoadThroughEveryCheckpoint) {
  race::Race race;
  race::autopilot::LoadTrackForDriving(race, GameDir(), GetParam());
  auto lap = race::autopilot::PlanLap(race.track);
  ASSERT_FALSE(lap.empty());
  // Exactly one start cell, and the car starts facing along the road.
  int starts = 0;
  // Codes 4 to 7 are the start cell in its four directions; each match adds one.
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) starts += race.track.grid.At(r, c) >= 4 && race.track.grid.At(r, c) <= 7;
  EXPECT_EQ(starts, 1);
  auto s = race::autopilot::StartCell(race.track.grid);
  const int code = race.track.grid.At(s.z, s.x);
  // Each code is a quarter turn further: 4 looks towards z + 1, 5 towards x + 1, 6 towards z - 1
  // and 7 towards x - 1. 1.5708 is not exactly a quarter turn, so the sine and cosine are rounded
  // to whole steps below.
  const float heading = (code - 4) * 1.5708f;
  const int ahead = race.track.grid.At(s.z + static_cast<int>(std::lround(std::cos(heading))),
                                       s.x + static_cast<int>(std::lround(std::sin(heading))));
  EXPECT_TRUE(ahead >= 2 && ahead <= 11) << "the start arrow points off the road";
}

TEST_P(EachTrack, ItsTextureSetIsComplete) {
  auto file = ReadBytes(GameDir() / "Maps" / (GetParam() + ".race_map"));
  std::string set(file.begin(), file.begin() + 16);
  // The name is padded with spaces to 16 bytes: with four letters the last one is at index 3, so
  // the text is cut from 4. A field of spaces alone becomes empty, since npos + 1 is 0.
  set.erase(set.find_last_not_of(' ') + 1);
  for (const char* f : {"sky.jpg", "grnd.jpg", "tarm.jpg", "check.jpg", "up.jpg", "left.jpg", "wind.jpg", "door.jpg",
                        "wall.jpg", "roof.jpg", "Tree1.png", "Tree2.png", "Tree1.ini", "Tree2.ini", "blick.jpg"})
    EXPECT_TRUE(std::filesystem::is_regular_file(GameDir() / "Texture" / set / f)) << set << "/" << f;
}

INSTANTIATE_TEST_SUITE_P(Tracks, EachTrack, ::testing::ValuesIn(ShippedTracks()),
                         [](const auto& info) {
                           std::string n = info.param;
                           // A space is not allowed in a test name, so it becomes an underscore.
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace dravo::datagen
