// World build speed on the largest shipped track: the CPU geometry alone, and
// the whole BuildWorld into a null device (no texture decoding).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "race/world/track.h"
#include "race/world/world_build.h"

namespace {

using namespace dravo;
namespace fs = std::filesystem;

// Picks the shipped track with the largest triangle total by loading each one in turn, then times
// two depths of work on it. LargestTrack keeps the winning path in a static, so later benchmarks
// skip the search and only load that track. Both benchmarks hold the loaded track data as a
// constant and copy it for each iteration, so changes made by one build never reach the next. A
// benchmark skips itself with an error when no track could be loaded.
int32_t TotalTriangles(const race::LayerCounts& c) {
  return c.grass + c.road + c.checkpoint + c.arrow + c.fence + c.windowWall + c.door + c.roof +
         c.tree1 + c.tree2;
}

std::unique_ptr<race::Race> LoadedRace(const fs::path& map) {
  auto r = std::make_unique<race::Race>();
  r->platform.appFolder = DRAVO_GAME_DIR;
  r->settings.trackPath = map;
  r->graphics.device = gfx::CreateNullDevice(gfx::DisplayMode{}, false);
  race::LoadTrack(*r);
  return r;
}

// The shipped track with the most world triangles, loaded (nullptr when there is none).
std::unique_ptr<race::Race> LargestTrack() {
  static fs::path best;
  if (best.empty()) {
    // Starts below zero so that even a track with no triangles at all can be chosen.
    int32_t most = -1;
    std::error_code ec;
    // The error code makes a missing Maps folder an empty listing instead of an exception.
    for (const auto& e : fs::directory_iterator(fs::path(DRAVO_GAME_DIR) / "Maps", ec)) {
      if (e.path().extension() != ".race_map") continue;
      try {
        const int32_t n = TotalTriangles(LoadedRace(e.path())->track.counts);
        if (n > most) {
          most = n;
          best = e.path();
        }
      } catch (...) {
      }
    }
    if (best.empty()) return nullptr;
  }
  return LoadedRace(best);
}

void BM_WorldGeometry(benchmark::State& state) {
  auto r = LargestTrack();
  if (!r) return state.SkipWithError("no shipped track in the game folder");
  const race::TrackData loaded = r->track;
  size_t vertices = 0;
  for (auto _ : state) {
    // This copy is inside the measured time.
    race::TrackData t = loaded;
    vertices = race::SkyVertices().size() + race::GroundVertices(t).size() +
               race::RoadVertices(t).size() + race::CheckpointVertices(t).size() +
               race::ArrowVertices(t).size();
    const race::FacadeLists f = race::FacadeVertices(t);
    vertices += f.fence.size() + f.windowWall.size() + f.door.size();
    vertices += race::RoofVertices(t.grid).size();
    const race::TreeLists trees = race::TreeVertices(t, race::TrackRandom(t));
    vertices += trees.first.size() + trees.second.size();
    race::FinishGrid(t);
    race::AppendCornerObstacles(t);
    benchmark::DoNotOptimize(vertices);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.SetLabel(r->settings.trackPath.filename().string());
}
BENCHMARK(BM_WorldGeometry)->Unit(benchmark::kMicrosecond);

void BM_BuildWorldNullDevice(benchmark::State& state) {
  auto r = LargestTrack();
  if (!r) return state.SkipWithError("no shipped track in the game folder");
  const race::TrackData loaded = r->track;
  for (auto _ : state) {
    // Setting up the race, the track copy and the device is kept out of the measured time.
    state.PauseTiming();
    race::Race run;
    run.platform.appFolder = DRAVO_GAME_DIR;
    run.track = loaded;
    run.graphics.device = gfx::CreateNullDevice(gfx::DisplayMode{}, false);
    state.ResumeTiming();
    race::BuildWorld(run);
    benchmark::DoNotOptimize(run.graphics.triangles);
    state.PauseTiming();
    // The device is released with the timer stopped; the rest of the race is destroyed at the end
    // of the loop body, with the timer running.
    run.graphics.device.reset();
    state.ResumeTiming();
  }
  state.SetLabel(r->settings.trackPath.filename().string());
}
BENCHMARK(BM_BuildWorldNullDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
