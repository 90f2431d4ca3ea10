// What the ghost of the record lap costs: drawing it, as a share of the frame
// without it in the same run (OpenGL, from the start of a shipped track), and
// recording the car's pose before every physics step, against the step alone.
//
// The drawing needs a display whose screen has the benchmark's size:
//   Xvfb :55 -screen 0 800x600x24 &  DISPLAY=:55 bench_ghost
// Environment: DRAVO_BENCH_TRACK (default alpine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "race/core/ghost.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "race/world/track.h"
#include "race/world/world_build.h"
#include "support/gl_scene.h"

namespace {

using namespace dravo;
using Clock = std::chrono::steady_clock;

using Scene = dravo::testing::WindowedRace;

// The chase view from the start cell, the car standing on it.
std::unique_ptr<Scene> StartScene(int width, int height, int cameraPos) {
  auto s = std::make_unique<Scene>();
  dravo::testing::OpenShippedScene(*s, cameraPos, width, height);
  race::Race& r = s->race;
  for (int i = 0; i < 4; ++i) race::PhysicsStep(r);
  race::ShowTime(r);
  return s;
}

// A ghost standing `ahead` world units in front of the player's car.
shared::GhostLap GhostAhead(const race::Race& r, float ahead) {
  shared::GhostLap lap;
  lap.trackKey = r.track.TrackKey;
  lap.carType = r.settings.CarType;
  lap.lapTime = 1;
  lap.lapSteps = 1;
  const race::CarState& car = r.car;
  shared::GhostPose p{car.PosX + ahead * std::sin(car.Heading), car.PosY, car.PosZ + ahead * std::cos(car.Heading),
                      car.Heading, 0, 0, 0, 0, 0.3f};
  lap.poses = {p, p};
  return lap;
}

// Frames without and with the ghost, alternately, each timed to its last
// pixel: `ghost_share` is what the ghost adds (the median difference of a
// pair) as a share of the median frame without it.
void BM_GhostDraw(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const float ahead = static_cast<float>(state.range(2)) / 10.0f;
  const int cameraPos = static_cast<int>(state.range(3));
  std::unique_ptr<Scene> scene;
  try {
    scene = StartScene(width, height, cameraPos);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  race::Race& r = scene->race;
  r.graphics.device->SetFrameTiming(true);
  r.ghost.lapStep = 0;
  const shared::GhostLap ghost = GhostAhead(r, ahead);
  for (int i = 0; i < 3; ++i) {
    r.ghost.replay = ghost;
    race::RenderFrame(r);
    r.ghost.replay.reset();
    race::RenderFrame(r);
  }
  // Medians: a machine shared with other work slows single frames a lot.
  std::vector<double> without, with;
  for (auto _ : state) {
    r.ghost.replay.reset();
    const auto t0 = Clock::now();
    race::RenderFrame(r);
    const auto t1 = Clock::now();
    r.ghost.replay = ghost;
    race::RenderFrame(r);
    const auto t2 = Clock::now();
    without.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    with.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  // The ghost's own cost: the median difference of frames drawn next to
  // each other (a burst of other work tends to slow both of a pair).
  std::vector<double> added(with.size());
  for (size_t i = 0; i < with.size(); ++i) added[i] = with[i] - without[i];
  const double frame = median(without), ghostCost = median(added);
  state.counters["frame_ms"] = frame;
  state.counters["with_ghost_ms"] = median(with);
  state.counters["ghost_ms"] = ghostCost;
  state.counters["ghost_share"] = ghostCost / frame;
  race::ReleaseGraphics(r);
}
// Arguments: width, height, tenths of a unit ahead of the car, camera (1 chase,
// 0 in-car). The chase eye is 1.5 behind the car, the in-car eye 0.63 ahead of
// it; the ghost fades from 3 units from the eye to 2 and is not drawn nearer.
BENCHMARK(BM_GhostDraw)->Name("GhostDraw/800x600/ahead3/chase")->Args({800, 600, 30, 1})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostDraw)->Name("GhostDraw/800x600/ahead1/chase")->Args({800, 600, 10, 1})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostDraw)->Name("GhostDraw/800x600/ahead2.7/incar")->Args({800, 600, 27, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostDraw)->Name("GhostDraw/800x600/ahead3/incar")->Args({800, 600, 30, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostDraw)->Name("GhostDraw/800x600/ahead4/incar")->Args({800, 600, 40, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostDraw)->Name("GhostDraw/800x600/ahead6/incar")->Args({800, 600, 60, 0})->UseRealTime()->Unit(benchmark::kMillisecond);

// A headless race driving briskly on the start track, its clock running.
struct DrivenRace {
  platform::ScriptedKeyboard keys;
  platform::ManualClock clock{256000};
  race::Race race;
  race::CarState start;
  DrivenRace() {
    race.platform.keyboard = &keys;
    race.platform.clock = &clock;
    race.platform.appFolder = DRAVO_GAME_DIR;
    race.settings.trackPath = std::filesystem::path(DRAVO_GAME_DIR) / "Maps" / "alpine.race_map";
    race.settings.CarType = 2;
    race.settings.AutoGear = true;
    race.settings.CameraPos = 1;
    race.clock.LapsLeft = -1;
    race.physics.FixedSeed = 7;
    race::LoadTrack(race);
    race::FinishTrackGrid(race);
    race::AddCornerObstacles(race);
    race::PhysicsInit(race);
    race::CarState& car = race.car;
    car.Gear = 3;
    car.Throttle = 1;
    car.Clutch = 1;
    car.Steer = 0.3f;
    car.VelX = 0.03f * std::sin(car.Heading + 0.05f);
    car.VelZ = 0.03f * std::cos(car.Heading + 0.05f);
    car.Speed = 0.03f;
    start = car;
    race.clock.TimingStarted = true;
  }
};

// The physics step alone (the reference) and with the recorder before it, a
// lap ending every minute of race time as a brisk lap would.
void BM_PhysicsStep(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  DrivenRace d;
  int64_t n = 0;
  for (auto _ : state) {
    if (recording) race::GhostBeforeStep(d.race);
    race::PhysicsStep(d.race);
    ++n;
    if ((n & 255) == 0) d.race.car = d.start;  // stay on the track
    if (recording && n % 15360 == 0) race::GhostLapEnded(d.race, 15360);
    benchmark::DoNotOptimize(d.race.car);
  }
}
BENCHMARK(BM_PhysicsStep)->Name("PhysicsStep/alone")->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PhysicsStep)->Name("PhysicsStep/recorded")->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
