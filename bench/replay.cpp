// What replays cost: jumping 60 s into a replay (restore the nearest
// snapshot, simulate the rest; the argument is steps past 60 s) against
// playing the same 60 s through from the start in the same run, and the speed of re-simulation against real time
// (the "x_real_time" counter: seconds of race simulated per second).
//
// The replay is the good autopilot's three laps of a shipped track with the
// Arrow, recorded as every race records itself.
//
// With an X display, also the frame rate of playback (a replay frame of 4
// steps, the label, the OpenGL frame) next to the race's own (the autopilot
// driving a frame, the OpenGL frame) in the same run, at 800 x 600, chase
// view; "of_race" is the playback's frame rate over the race's:
//   Xvfb :58 -screen 0 800x600x24 &  DISPLAY=:58 bench_replay
// Environment: DRAVO_BENCH_TRACK (default alpine).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "autopilot.h"
#include "platform/input/keyboard.h"
#include "platform/system/clock.h"
#include "platform/window/window.h"
#include "race/core/playback.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "support/gl_scene.h"
#include "race/core/replay_player.h"
#include "race/core/replay_recorder.h"
#include "shared/replay.h"

namespace {

using namespace dravo;

constexpr const char* CarFile = "\\cars\\arrow.x";
constexpr uint64_t SixtySeconds = 60 * 256;

std::unique_ptr<race::Race> TrackRace() {
  auto race = std::make_unique<race::Race>();
  race::autopilot::LoadTrackForDriving(*race, DRAVO_GAME_DIR, dravo::testing::EnvOr("DRAVO_BENCH_TRACK", "alpine"));
  race->settings.CarFileName = CarFile;
  return race;
}

const shared::Replay& Recorded() {
  static const shared::Replay replay = [] {
    auto race = TrackRace();
    race->replay.recording = true;
    race::autopilot::Options o;
    o.laps = 3;
    const auto result = race::autopilot::DriveLaps(*race, 1, o);
    auto r = race::RecordedRace(*race);
    if (!result.completed || !r || r->Steps() < SixtySeconds) throw std::runtime_error("no 60 s replay");
    return *r;
  }();
  return replay;
}

struct Playback {
  explicit Playback(shared::Replay replay) : race(TrackRace()), player(*race::ReplayPlayer::Open(*race, std::move(replay))) {}
  std::unique_ptr<race::Race> race;
  race::ReplayPlayer player;
};

// The jump: the snapshot at or before the target, then the rest simulated.
// A snapshot is kept every 4 s of steps: at 60 s the jump lands on one, at
// 62 s it simulates 2 s, just before 64 s nearly 4 s (the most).
void BM_SeekSixtySeconds(benchmark::State& state) {
  const uint64_t target = SixtySeconds + static_cast<uint64_t>(state.range(0));
  Playback p(Recorded());
  for (auto _ : state) {
    p.player.SeekToStep(0);
    p.player.SeekToStep(target);
    benchmark::DoNotOptimize(p.race->car.PosX);
  }
}
BENCHMARK(BM_SeekSixtySeconds)->Arg(0)->Arg(512)->Arg(1023)->Unit(benchmark::kMillisecond);

// Reference: the same replay without its later snapshots, so the jump plays
// the whole 60 s.
void BM_PlayThroughSixtySeconds(benchmark::State& state) {
  shared::Replay first = Recorded();
  first.snapshots.resize(1);
  Playback p(std::move(first));
  for (auto _ : state) {
    p.player.SeekToStep(0);
    p.player.SeekToStep(SixtySeconds);
    benchmark::DoNotOptimize(p.race->car.PosX);
  }
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayThroughSixtySeconds)->Unit(benchmark::kMillisecond);

// The whole replay played again from its start, as the proof of its lap times does.
void BM_ResimulateWholeReplay(benchmark::State& state) {
  const shared::Replay& replay = Recorded();
  for (auto _ : state) {
    auto race = TrackRace();
    benchmark::DoNotOptimize(race::CheckReplay(*race, replay));
  }
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(replay.Steps()) / 256.0, benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = static_cast<double>(shared::EncodeReplay(replay).size());
  state.counters["race_seconds"] = static_cast<double>(replay.Steps()) / 256.0;
}
BENCHMARK(BM_ResimulateWholeReplay)->Unit(benchmark::kMillisecond);

// ---- Frames on the OpenGL device ------------------------------------------

using Scene = dravo::testing::WindowedRace;

std::unique_ptr<Scene> StartScene() {
  auto s = std::make_unique<Scene>();
  dravo::testing::OpenShippedScene(*s, 1, 800, 600);
  return s;
}

double raceFps = 0;  // of the race's frames, measured first in the same run

template <typename Frame>
void TimeFrames(benchmark::State& state, Frame&& frame) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < 10; ++i) frame();
  const auto t0 = Clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  state.counters["fps"] = static_cast<double>(frames) / seconds;
}

void BM_RaceFrame(benchmark::State& state) {
  std::unique_ptr<Scene> scene;
  try {
    scene = StartScene();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  race::Race& r = scene->race;
  r.clock.RaceRunning = true;
  race::autopilot::UseDrivingKeys(r.settings);
  race::autopilot::Pilot pilot(r);
  TimeFrames(state, [&] {
    pilot.Decide(scene->keyboard);
    race::PhysicsFrame(r);
    race::RenderFrame(r);
  });
  raceFps = state.counters["fps"];
  race::ReleaseGraphics(r);
}
BENCHMARK(BM_RaceFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlaybackFrame(benchmark::State& state) {
  std::unique_ptr<Scene> scene;
  try {
    scene = StartScene();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  race::Race& r = scene->race;
  r.settings.CarFileName = CarFile;
  auto player = race::ReplayPlayer::Open(r, Recorded());
  if (!player) {
    state.SkipWithError("replay refused");
    return;
  }
  player->KeepCamera(1);
  TimeFrames(state, [&] {
    if (player->AtEnd()) player->SeekToStep(0);
    player->PlayFrame();
    race::ShowReplayLabel(r, "REPLAY");
    race::RenderFrame(r);
  });
  if (raceFps > 0) state.counters["of_race"] = state.counters["fps"] / raceFps;
  race::ReleaseGraphics(r);
}
BENCHMARK(BM_PlaybackFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
