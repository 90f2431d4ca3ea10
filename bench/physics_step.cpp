// One physics tick on the shipped track with the most obstacles (every tick
// walks the whole obstacle list), or on a generated field when no game data is there.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "race/physics/physics.h"
#include "race/world/track.h"
#include "race/world/world_build.h"
#include "race/world/world_geometry.h"

namespace {

using namespace dravo::race;

// A walled field with rows of trees, for when the game data has not been generated.
void GeneratedTrack(Race& race) {
  TrackData& t = race.track;
  for (int z = 4; z < 60; ++z)
    for (int x = 4; x < 60; ++x) t.grid.At(z, x) = (x + z) % 7 == 0 ? cell::Grass : cell::Road;
  t.grid.At(32, 32) = 4;
  for (int i = 0; i < 400; ++i)
    t.obstacles.push_back({0, 17.0f * (5.5f + static_cast<float>(i % 50)), 17.0f * (5.5f + static_cast<float>(i / 50) * 7)});
  t.checkpoints.items.push_back({40, 40, true});
  t.checkpoints.CheckCount = t.checkpoints.ChecksLeft = 1;
  FinishGrid(t);
  AppendCornerObstacles(t);
}

// Reads a track file and finishes its grid and obstacles as the world build does.
void LoadShipped(Race& race, const std::filesystem::path& game, const std::filesystem::path& file) {
  race.platform.appFolder = game;
  race.settings.trackPath = file;
  LoadTrack(race);
  FinishTrackGrid(race);
  AddCornerObstacles(race);
}

// Loads the shipped track with the most obstacles; returns its name or "generated".
std::string BusiestTrack(Race& race) {
  const std::filesystem::path game = DRAVO_GAME_DIR;
  std::filesystem::path best;
  size_t most = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(game / "Maps", ec)) {
    if (entry.path().extension() != ".race_map") continue;
    Race probe;
    try {
      LoadShipped(probe, game, entry.path());
    } catch (...) {
      continue;
    }
    if (probe.track.obstacles.size() > most) {
      most = probe.track.obstacles.size();
      best = entry.path();
    }
  }
  if (best.empty()) {
    GeneratedTrack(race);
    return "generated";
  }
  LoadShipped(race, game, best);
  return best.stem().string();
}

void PhysicsStepBusiestTrack(benchmark::State& state) {
  Race race;
  dravo::platform::ScriptedKeyboard keys;
  dravo::platform::ManualClock clock(256000);
  race.platform.keyboard = &keys;
  race.platform.clock = &clock;
  const std::string name = BusiestTrack(race);
  race.settings.CarType = 2;
  race.settings.AutoGear = true;
  race.settings.CameraPos = 1;
  race.clock.LapsLeft = -1;
  race.physics.FixedSeed = 7;
  PhysicsInit(race);

  // Driving briskly in third, a little sideways so the tyres slide now and then.
  CarState& car = race.car;
  car.Gear = 3;
  car.Throttle = 1;
  car.Clutch = 1;
  car.Steer = 0.3f;
  car.VelX = 0.03f * std::sin(car.Heading + 0.05f);
  car.VelZ = 0.03f * std::cos(car.Heading + 0.05f);
  car.Speed = 0.03f;
  const CarState start = car;

  int64_t n = 0;
  for (auto _ : state) {
    PhysicsStep(race);
    if ((++n & 255) == 0) car = start;  // stay on the track
    benchmark::DoNotOptimize(car);
  }
  state.SetLabel(name + ", " + std::to_string(race.track.obstacles.size()) + " obstacles");
}
BENCHMARK(PhysicsStepBusiestTrack)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
