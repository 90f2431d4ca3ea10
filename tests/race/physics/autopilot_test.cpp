// The headless driver laps hand-built tracks with every car.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <utility>
#include <vector>

#include "autopilot.h"
#include "race/world/world_geometry.h"

namespace dravo::race::testing {
namespace {

// Track builder: everything starts empty (outside once finished).
struct TrackSketch {
  TrackData track;
  void Fill(int x0, int z0, int x1, int z1, uint8_t code) {
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) track.grid.At(z, x) = code;
  }
  // A road band `width` cells wide from (x0, z0) to (x1, z1), horizontal or vertical.
  void Road(int x0, int z0, int x1, int z1, int width) {
    Fill(std::min(x0, x1), std::min(z0, z1), std::max(x0, x1) + (z0 == z1 ? 0 : width - 1),
         std::max(z0, z1) + (z0 == z1 ? width - 1 : 0), cell::Road);
  }
  void Checkpoint(int x, int z) {
    track.grid.At(z, x) = cell::Checkpoint;
    track.checkpoints.items.push_back({static_cast<int16_t>(x), static_cast<int16_t>(z), true});
  }
  void Tree(float x, float z) { track.obstacles.push_back({0, x * 17.0f, z * 17.0f}); }
  TrackData Finish() {
    // Checkpoints in grid scan order, as the track reader lists them.
    auto& items = track.checkpoints.items;
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
      return a.CellZ != b.CellZ ? a.CellZ < b.CellZ : a.CellX < b.CellX;
    });
    track.checkpoints.CheckCount = track.checkpoints.ChecksLeft = static_cast<int16_t>(items.size());
    FinishGrid(track);
    AppendCornerObstacles(track);
    return track;
  }
};

// A wide ring around a block of buildings, trees on the grass.
TrackData Ring() {
  TrackSketch s;
  s.Fill(6, 6, 57, 57, cell::Grass);
  s.Fill(10, 10, 53, 53, cell::Road);
  s.Fill(13, 13, 50, 50, cell::Grass);
  s.Fill(18, 18, 45, 45, 13);
  s.track.grid.At(11, 30) = 5;  // start facing +x
  s.Checkpoint(52, 30);
  s.Checkpoint(30, 52);
  s.Checkpoint(11, 30);
  for (float t : {8.0f, 20.0f, 35.0f, 48.0f}) {
    s.Tree(t, 7.5f);
    s.Tree(15.0f, t);
    s.Tree(55.5f, t + 1);
  }
  return s.Finish();
}

// Two-cell roads with square bends and a hairpin, a one-cell passage,
// half cells cut into some corners; checkpoints to be taken in any order.
TrackData Twisty() {
  TrackSketch s;
  s.Road(6, 6, 40, 6, 2);
  s.Road(40, 6, 40, 20, 2);
  s.Road(20, 20, 41, 20, 2);
  s.Road(20, 20, 20, 32, 2);
  s.Road(20, 32, 56, 32, 2);
  s.Road(56, 32, 56, 56, 2);
  s.Road(8, 56, 57, 56, 1);  // narrow back straight
  s.Road(6, 6, 6, 57, 2);
  s.track.grid.At(57, 6) = 9;
  s.track.grid.At(6, 41) = 11;
  s.track.grid.At(7, 20) = cell::Grass;
  s.track.grid.At(6, 20) = 4;  // start facing +z
  s.Checkpoint(30, 20);
  s.Checkpoint(57, 45);
  s.Checkpoint(30, 56);
  s.Checkpoint(7, 30);
  s.Tree(13.5f, 8.5f);
  return s.Finish();
}

TEST(Autopilot, PlansALapThroughEveryCheckpointBackToTheStart) {
  const TrackData track = Ring();
  const std::vector<autopilot::Cell> lap = autopilot::PlanLap(track);
  ASSERT_GT(lap.size(), 10u);
  EXPECT_EQ(lap.front(), (autopilot::Cell{30, 11}));
  EXPECT_EQ(lap.back(), (autopilot::Cell{30, 11}));
  for (const auto& cp : track.checkpoints.items)
    EXPECT_NE(std::find(lap.begin(), lap.end(), autopilot::Cell{cp.CellX, cp.CellZ}), lap.end());
  for (size_t i = 1; i < lap.size(); ++i) {
    EXPECT_LE(std::abs(lap[i].x - lap[i - 1].x), 1);
    EXPECT_LE(std::abs(lap[i].z - lap[i - 1].z), 1);
  }
  // The start arrow points along +x: the lap sets off that way.
  EXPECT_GT(lap[3].x, 30);
}

TEST(Autopilot, UnreachableCheckpointMeansNoPlan) {
  TrackData track = Ring();
  track.grid.At(30, 30) = cell::Checkpoint;  // inside the buildings' block
  for (int dz = -1; dz <= 1; ++dz)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dz) track.grid.At(30 + dz, 30 + dx) = 13;
  track.checkpoints.items.push_back({30, 30, true});
  EXPECT_TRUE(autopilot::PlanLap(track).empty());
}

TEST(Autopilot, LapsHandBuiltTracksWithEveryCar) {
  const std::pair<const char*, TrackData> tracks[] = {{"ring", Ring()}, {"twisty", Twisty()}};
  for (const auto& [name, track] : tracks)
    for (int16_t car = 1; car <= 3; ++car) {
      Race race;
      race.track = track;
      autopilot::Options options;
      options.laps = 3;
      const autopilot::Result r = autopilot::DriveLaps(race, car, options);
      SCOPED_TRACE(std::string(name) + " car " + std::to_string(car) + ": " + r.failure);
      EXPECT_TRUE(r.completed);
      EXPECT_FALSE(r.leftField);
      ASSERT_EQ(r.lapTimes.size(), 3u);
      EXPECT_EQ(race.clock.LapsLeft, 0);
      EXPECT_FALSE(race.clock.RaceRunning);
      int32_t sum = 0;
      for (int32_t t : r.lapTimes) sum += t;
      EXPECT_EQ(r.raceTime, sum);
    }
}

TEST(Autopilot, LapsEveryShippedTrackWithEveryCar) {
  const std::filesystem::path game = DRAVO_GAME_DIR;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(game / "Maps", ec))
    if (entry.path().extension() == ".race_map") names.push_back(entry.path().stem().string());
  if (names.empty()) GTEST_SKIP() << "no generated game data in " << game;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    for (int16_t car = 1; car <= 3; ++car) {
      Race race;
      autopilot::LoadTrackForDriving(race, game, name);
      const autopilot::Result r = autopilot::DriveLaps(race, car);
      SCOPED_TRACE(name + " car " + std::to_string(car) + ": " + r.failure);
      EXPECT_TRUE(r.completed);
      EXPECT_FALSE(r.leftField);
      EXPECT_EQ(r.lapTimes.size(), 3u);
    }
}

}  // namespace
}  // namespace dravo::race::testing
