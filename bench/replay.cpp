// What replays cost: jumping 60 s into a replay (restore the nearest
// snapshot, simulate the rest; the argument is steps past 60 s) against
// playing the same 60 s through from the start in the same run, and the speed of re-simulation against real time
// (the "x_real_time" counter: seconds of race simulated per second).
//
// The replay is the good autopilot's three laps of a shipped track with the
// Arrow, recorded as every race records itself.
// Environment: DRAVO_BENCH_TRACK (default alpine).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "autopilot.h"
#include "race/core/replay_player.h"
#include "race/core/replay_recorder.h"
#include "shared/replay.h"

namespace {

using namespace dravo;

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

constexpr const char* CarFile = "\\cars\\arrow.x";
constexpr uint64_t SixtySeconds = 60 * 256;

std::unique_ptr<race::Race> TrackRace() {
  auto race = std::make_unique<race::Race>();
  race::autopilot::LoadTrackForDriving(*race, DRAVO_GAME_DIR, Env("DRAVO_BENCH_TRACK", "alpine"));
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

}  // namespace
