// How long a generated track takes: the layout alone, and the layout with its
// proof (the newcomer's lap and the autopilot's three laps with each car, as
// the menu's track of the day and the editor's "New from generator" wait for
// it). Reference in the same run: the same four drives on the shipped track
// "alpine" (what the medals tool spends on one shipped track and car set).
//   bench_track_generator [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "autopilot.h"
#include "medal_times.h"
#include "track_proof.h"

namespace {

using namespace dravo;
namespace ap = race::autopilot;

trackgen::Choices Choices(int64_t k) {
  trackgen::Choices c;
  c.textureSet = std::string(trackgen::TextureStyles[static_cast<size_t>(k) % trackgen::TextureStyles.size()].set);
  c.difficulty = static_cast<trackgen::Difficulty>(k % 3);
  c.size = trackgen::TrackSize::Medium;
  return c;
}

void Layout(benchmark::State& state) {
  uint64_t seed = 1;
  for (auto _ : state) {
    auto t = trackgen::GenerateLayout(seed, Choices(static_cast<int64_t>(seed)));
    benchmark::DoNotOptimize(t);
    ++seed;
  }
}
BENCHMARK(Layout)->Unit(benchmark::kMillisecond);

void GenerateAndProve(benchmark::State& state) {
  uint64_t seed = 1;
  int64_t ticks = 0, tries = 0;
  for (auto _ : state) {
    int tried = 0;
    auto t = trackgen::GenerateProvenTrack(DRAVO_GAME_DIR, seed * 1000, Choices(static_cast<int64_t>(seed)), 20, &tried);
    if (!t) state.SkipWithError("no track passed");
    else ticks += t->proof.ticks;
    tries += tried;
    ++seed;
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
  state.counters["tried"] = benchmark::Counter(static_cast<double>(tries), benchmark::Counter::kAvgIterations);
}
BENCHMARK(GenerateAndProve)->Unit(benchmark::kMillisecond)->UseRealTime();

void ShippedTrackDrives(benchmark::State& state) {
  int64_t ticks = 0;
  for (auto _ : state) {
    race::Race race;
    ap::LoadTrackForDriving(race, DRAVO_GAME_DIR, "alpine");
    ap::Options o = ap::Newcomer(1);
    o.laps = 1;
    ticks += ap::DriveLaps(race, 1, o).ticks;
    for (int car = 1; car <= 3; ++car) ticks += medals::DriveAuthorLaps(DRAVO_GAME_DIR, "alpine", car).result.ticks;
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ShippedTrackDrives)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
