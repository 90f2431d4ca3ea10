// Frame rate of the race on the OpenGL device during a fixed scripted drive:
// on every shipped track, at 640 x 480, 800 x 600 and 1024 x 768, chase view.
// The autopilot drives 20 seconds of race time from the start (a frame every
// 8 ticks: 640 frames); each frame runs the physics and RenderFrame.
//
// Each drive runs twice, one right after the other: "reference" draws as the
// race first did (layers in their plain order into an off-screen buffer that
// is copied to the window), "race" as the race draws now.
//
// Reports per track and size the frames per second, the process's CPU time
// per frame over all its threads (the rasteriser's too; steadier than the
// wall clock on a shared machine), and the wall-clock split of a frame: cpu
// (game code and the GL calls that transform vertices), raster (waiting for
// the pixels), copy (off-screen buffer to window), swap.
//
// Needs an X display at least 1024 x 768 (or SDL's offscreen driver):
//   Xvfb :57 -screen 0 1024x768x24 &  DISPLAY=:57 bench_race_drive
// Flags (before Google Benchmark's own): --drive_seconds=N shortens the drive;
// --tracks=a,b limits the tracks.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"
#include "support/gl_scene.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "race/world/track.h"
#include "race/world/world_build.h"

namespace {

using namespace dravo;

struct BenchConfig {
  int driveSeconds = 20;
  std::vector<std::string> tracks;
};

struct Row {
  std::string track, size, path;
  double fps = 0, processMs = 0, cpuMs = 0, rasterMs = 0, copyMs = 0, swapMs = 0;
};

struct Scene {
  std::unique_ptr<platform::Window> window;
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock{256'000, 0};  // moved on by hand: 1000 counts a tick
  race::Race race;
};

constexpr int TicksPerFrame = 8;

// CPU time of all the process's threads (the rasteriser's included): on a
// machine shared with other work this moves much less than the wall clock.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::unique_ptr<Scene> StartScene(const std::string& track, int width, int height, bool reference) {
  auto s = std::make_unique<Scene>();
  race::Race& r = s->race;
  const std::filesystem::path app = DRAVO_GAME_DIR;
  s->window = platform::CreateSdlWindow("Race");
  s->window->Show();
  dravo::testing::UseFullscreenGl(r, app, *s->window, s->keyboard, s->clock, reference, reference);
  dravo::testing::StartShippedTrackScene(r, app, track, 1, width, height);
  r.clock = race::RaceClock{};
  r.clock.LapsLeft = -1;
  r.clock.RaceRunning = true;
  r.physics.FixedSeed = 1;
  race::PhysicsInit(r);
  race::LoadCar(r);
  race::ShowTime(r);
  return s;
}

void DriveBenchmark(benchmark::State& state, std::string track, int width, int height,
                    bool reference, int driveSeconds, std::vector<Row>* rows) {
  std::unique_ptr<Scene> scene;
  try {
    scene = StartScene(track, width, height, reference);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  race::Race& r = scene->race;
  gfx::Device& device = *r.graphics.device;
  race::autopilot::Options options;
  options.ticksPerFrame = TicksPerFrame;
  race::autopilot::Pilot pilot(r, options);
  if (!pilot.HasRoute()) {
    state.SkipWithError("the autopilot finds no route on this track");
    return;
  }
  device.SetFrameTiming(true);
  for (int i = 0; i < 3; ++i) race::RenderFrame(r);  // warm-up: caches, JIT of the pipelines
  const int frames = driveSeconds * 256 / TicksPerFrame;
  Row row{track, std::to_string(width) + "x" + std::to_string(height),
          reference ? "reference" : "race", 0, 0, 0, 0, 0};
  for (auto _ : state) {
    const gfx::DeviceStats before = device.Stats();
    const double processStart = ProcessSeconds();
    const Uint64 start = SDL_GetPerformanceCounter();
    for (int f = 0; f < frames; ++f) {
      pilot.Decide(scene->keyboard);
      scene->clock.Advance(TicksPerFrame * 1000);
      race::PhysicsFrame(r);
      race::RenderFrame(r);
      ++r.clock.FrameCount;
    }
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    state.SetIterationTime(seconds);
    const double processSeconds = ProcessSeconds() - processStart;
    const gfx::DeviceStats after = device.Stats();
    const double n = static_cast<double>(after.frames - before.frames);
    row.fps = n / seconds;
    row.processMs = 1000 * processSeconds / n;
    row.rasterMs = 1000 * (after.rasterSeconds - before.rasterSeconds) / n;
    row.copyMs = 1000 * (after.copySeconds - before.copySeconds) / n;
    row.swapMs = 1000 * (after.swapSeconds - before.swapSeconds) / n;
    row.cpuMs = 1000 * seconds / n - row.rasterMs - row.copyMs - row.swapMs;
  }
  state.counters["fps"] = row.fps;
  state.counters["process_cpu_ms"] = row.processMs;
  state.counters["cpu_ms"] = row.cpuMs;
  state.counters["raster_ms"] = row.rasterMs;
  state.counters["copy_ms"] = row.copyMs;
  state.counters["swap_ms"] = row.swapMs;
  rows->push_back(row);
  race::ReleaseGraphics(r);
}

std::vector<std::string> ShippedTracks() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(DRAVO_GAME_DIR) / "Maps", ec))
    if (e.path().extension() == ".race_map") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

BenchConfig TakeOwnFlags(int& argc, char** argv) {
  BenchConfig c;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--drive_seconds=", 16) == 0) {
      c.driveSeconds = std::max(1, std::atoi(a + 16));
    } else if (std::strncmp(a, "--tracks=", 9) == 0) {
      std::string list = a + 9;
      for (size_t p = 0; p <= list.size();) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        if (q > p) c.tracks.push_back(list.substr(p, q - p));
        p = q + 1;
      }
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  return c;
}

void PrintTable(const std::vector<Row>& rows) {
  std::printf("\n%-14s %-9s %-10s %7s %12s %7s %9s %8s %8s\n", "track", "size", "path", "fps",
              "process ms", "cpu ms", "raster ms", "copy ms", "swap ms");
  for (const Row& r : rows)
    std::printf("%-14s %-9s %-10s %7.1f %12.2f %7.2f %9.2f %8.2f %8.2f\n", r.track.c_str(),
                r.size.c_str(), r.path.c_str(), r.fps, r.processMs, r.cpuMs, r.rasterMs, r.copyMs,
                r.swapMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const BenchConfig config = TakeOwnFlags(argc, argv);
  std::vector<Row> rows;
  const std::vector<std::string> tracks = config.tracks.empty() ? ShippedTracks() : config.tracks;
  const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const std::string& track : tracks)
    for (const auto& size : sizes)
      for (bool reference : {true, false}) {
        const std::string name = "RaceDrive/" + track + "/" + std::to_string(size[0]) + "x" +
                                 std::to_string(size[1]) + (reference ? "/reference" : "/race");
        benchmark::RegisterBenchmark(name.c_str(), DriveBenchmark, track, size[0], size[1],
                                     reference, config.driveSeconds, &rows)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable(rows);
  return 0;
}
