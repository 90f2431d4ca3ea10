// Frames per second of RenderFrame with the OpenGL device, from the start
// position of a shipped track, and the draw calls per frame; and what the
// restart key costs against one loop turn (physics and frame) in the same run.
//
// Needs a display whose screen has the benchmark's size, for example
//   Xvfb :55 -screen 0 800x600x24 &  DISPLAY=:55 bench_render_frame --benchmark_filter=800
// Environment: DRAVO_BENCH_TRACK (default alpine), DRAVO_BENCH_CAMERA (1 chase, 0 in-car),
// DRAVO_BENCH_SHOT (a BMP file: the last benchmarked frame is saved there),
// DRAVO_BENCH_EYE and DRAVO_BENCH_TARGET ("x,y,z" in world units: look from elsewhere).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/gl_scene.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "race/core/restart.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "race/world/track.h"
#include "race/world/world_build.h"

namespace {

using namespace dravo;

using Scene = dravo::testing::WindowedRace;

std::unique_ptr<Scene> StartScene(int width, int height) {
  auto s = std::make_unique<Scene>();
  dravo::testing::OpenShippedScene(*s, std::atoi(dravo::testing::EnvOr("DRAVO_BENCH_CAMERA", "1").c_str()), width, height);
  race::Race& r = s->race;
  // A few steps standing still put the camera behind (or in) the car on the start cell.
  for (int i = 0; i < 4; ++i) race::PhysicsStep(r);
  race::ShowTime(r);
  auto point = [](const char* name, std::array<float, 3>& p) {
    const std::string v = dravo::testing::EnvOr(name, "");
    if (!v.empty()) std::sscanf(v.c_str(), "%f,%f,%f", &p[0], &p[1], &p[2]);
  };
  point("DRAVO_BENCH_EYE", r.camera.Eye);
  point("DRAVO_BENCH_TARGET", r.camera.Target);
  return s;
}

void BM_RenderFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::unique_ptr<Scene> scene;
  try {
    scene = StartScene(width, height);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  race::Race& r = scene->race;
  gfx::Device& device = *r.graphics.device;
  for (int i = 0; i < 3; ++i) race::RenderFrame(r);  // warm-up
  const gfx::DeviceStats before = device.Stats();
  for (auto _ : state) race::RenderFrame(r);
  const gfx::DeviceStats after = device.Stats();
  const double frames = static_cast<double>(after.frames - before.frames);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  if (frames > 0) {
    state.counters["draws_per_frame"] = static_cast<double>(after.drawCalls - before.drawCalls) / frames;
    state.counters["triangles_per_frame"] =
        static_cast<double>(after.trianglesDrawn - before.trianglesDrawn) / frames;
  }
  const std::string shot = dravo::testing::EnvOr("DRAVO_BENCH_SHOT", "");
  if (!shot.empty()) device.SaveScreenshot(shot);
  race::ReleaseGraphics(r);
}
// Restarts and loop turns alternate, each timed on its own, so both figures
// share the machine's state; the ratio is what the restart costs in frames.
void BM_RestartAgainstFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::unique_ptr<Scene> scene;
  try {
    scene = StartScene(width, height);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  race::Race& r = scene->race;
  r.clock.RaceRunning = true;
  r.settings.LapCount = -1;
  r.clock.LapsLeft = -1;
  scene->keyboard.Press(r.settings.KeyAcsel);
  for (int i = 0; i < 3; ++i) race::RenderFrame(r);  // warm-up
  using Clock = std::chrono::steady_clock;
  Clock::duration restarts{}, frames{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    race::PhysicsFrame(r);
    race::RenderFrame(r);
    auto t1 = Clock::now();
    race::RestartRace(r);
    auto t2 = Clock::now();
    frames += t1 - t0;
    restarts += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double frameUs = std::chrono::duration<double, std::micro>(frames).count() / n;
  const double restartUs = std::chrono::duration<double, std::micro>(restarts).count() / n;
  state.counters["frame_us"] = frameUs;
  state.counters["restart_us"] = restartUs;
  state.counters["restart_per_frame"] = restartUs / frameUs;
  race::ReleaseGraphics(r);
}
BENCHMARK(BM_RestartAgainstFrame)
    ->Name("RestartAgainstFrame/800x600")
    ->Args({800, 600})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RenderFrame)
    ->Name("RenderFrame/800x600")
    ->Args({800, 600})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame)
    ->Name("RenderFrame/1024x768")
    ->Args({1024, 768})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
