// What drawing the race for a modern screen costs, against the old 800 x 600
// window, in one run: the same race scene (shipped track, chase camera) in an
// 800 x 600 window and full screen on the desktop, drawn 600 lines tall and
// scaled up (a wider view: 1067 x 600 on 16:9), or at the screen's own size
// ("Desktop"). The two are drawn in alternating blocks of frames, each block
// with only its own window shown, so both share the machine's state; the
// ratio is the full-screen frame rate over the window's.
//
// Needs a display at the screen size to measure, for example
//   Xvfb :57 -screen 0 1920x1080x24 &  DISPLAY=:57 bench_screen_scaling
// Environment: DRAVO_BENCH_TRACK (default alpine), DRAVO_BENCH_CAMERA (1 chase, 0 in-car).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/input/keyboard.h"
#include "platform/system/clock.h"
#include "platform/window/window.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "support/gl_scene.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>

namespace {

using namespace dravo;

struct Scene : dravo::testing::WindowedRace {
  void Show(bool shown) {
    auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
    if (shown) SDL_ShowWindow(sdl);
    else SDL_HideWindow(sdl);
    window->PumpMessages();
  }
};

// Hiding a window under a window manager takes the manager's frame around it
// away; SDL may ask about that frame just as it goes and get BadWindow, which
// Xlib's default handler turns into an exit. Only the frame is gone: the
// benchmark goes on.
XErrorHandler previousXErrorHandler = nullptr;
int IgnoreVanishedFrames(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

// A race scene in a window of its own: `inWindow` an 800 x 600 window,
// otherwise full screen; `height` the render height (0: "Desktop").
std::unique_ptr<Scene> StartScene(bool inWindow, int width, int height) {
  auto s = std::make_unique<Scene>();
  dravo::testing::OpenShippedScene(*s, std::atoi(dravo::testing::EnvOr("DRAVO_BENCH_CAMERA", "1").c_str()), width, height, inWindow);
  race::Race& r = s->race;
  for (int i = 0; i < 4; ++i) race::PhysicsStep(r);
  race::ShowTime(r);
  // The window system's answer to the placement (size, full screen) arrives as messages.
  for (int i = 0; i < 10; ++i) {
    s->window->PumpMessages();
    race::RenderFrame(r);
  }
  return s;
}

double SecondsFor(Scene& s, int frames) {
  s.Show(true);
  for (int i = 0; i < 3; ++i) race::RenderFrame(s.race);  // the window's first frames
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) race::RenderFrame(s.race);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  s.Show(false);
  return seconds;
}

// range(0): the full screen's render height (600, or 0 for "Desktop").
void BM_FullScreenAgainstWindow(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  if (!previousXErrorHandler) previousXErrorHandler = XSetErrorHandler(IgnoreVanishedFrames);
  std::unique_ptr<Scene> window, screen;
  try {
    window = StartScene(true, 800, 600);
    window->Show(false);
    screen = StartScene(false, height == 0 ? 0 : height * 4 / 3, height);
    screen->Show(false);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  constexpr int FramesPerBlock = 20;
  const bool timing = std::getenv("DRAVO_BENCH_FRAME_TIMING") != nullptr;
  window->race.graphics.device->SetFrameTiming(timing);
  screen->race.graphics.device->SetFrameTiming(timing);
  double windowSeconds = 0, screenSeconds = 0;
  for (auto _ : state) {
    windowSeconds += SecondsFor(*window, FramesPerBlock);
    screenSeconds += SecondsFor(*screen, FramesPerBlock);
  }
  const double frames = static_cast<double>(state.iterations()) * FramesPerBlock;
  const gfx::DisplayMode render = screen->race.graphics.device->Mode();
  state.counters["window_fps"] = frames / windowSeconds;
  state.counters["screen_fps"] = frames / screenSeconds;
  state.counters["ratio"] = windowSeconds / screenSeconds;
  state.counters["render_w"] = render.width;
  state.counters["render_h"] = render.height;
  if (timing) {
    // Milliseconds a frame spent finishing its pixels, scaling them onto the
    // window and handing them to the window system.
    for (auto [name, scene] : {std::pair{"window_", window.get()}, std::pair{"screen_", screen.get()}}) {
      const gfx::DeviceStats st = scene->race.graphics.device->Stats();
      const double n = static_cast<double>(st.frames);
      state.counters[std::string(name) + "raster_ms"] = 1000 * st.rasterSeconds / n;
      state.counters[std::string(name) + "copy_ms"] = 1000 * st.copySeconds / n;
      state.counters[std::string(name) + "swap_ms"] = 1000 * st.swapSeconds / n;
    }
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(screen->window->NativeHandle()), &w, &h);
  state.counters["screen_w"] = w;
  state.counters["screen_h"] = h;
  race::ReleaseGraphics(screen->race);
  race::ReleaseGraphics(window->race);
}
BENCHMARK(BM_FullScreenAgainstWindow)
    ->Name("FullScreenAgainstWindow/600_tall")
    ->Arg(600)
    ->Iterations(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenAgainstWindow)
    ->Name("FullScreenAgainstWindow/Desktop")
    ->Arg(0)
    ->Iterations(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
