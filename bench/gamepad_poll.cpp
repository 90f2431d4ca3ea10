// The cost of reading the game controller once, as the launcher's menu does
// on its timer (every 500 ms without a controller, every 30 ms with one) and
// the race does once per message pump. The menu's idle cost of the
// controller is this time per poll times the polls per second; the reference
// is a poll of the keyboard state the race makes anyway.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <optional>

#include "platform/input/gamepad.h"
#include "support/virtual_controller.h"

namespace {

using dravo::shared::PadInput;

int ReadAll(const dravo::platform::Gamepad& pad) {
  int down = 0;
  for (int i = 0; i < dravo::shared::PadInputCount; ++i) down += pad.IsDown(static_cast<PadInput>(i));
  return down;
}

// Polls as the launcher's timer does; `plugged` puts a virtual controller in first.
void Poll(benchmark::State& state, bool plugged) {
  std::optional<dravo::testing::VirtualController> controller;
  if (plugged) {
    controller.emplace();
    controller->Move(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  }
  auto pad = dravo::platform::CreateSdlGamepad(".");
  for (auto _ : state) {
    pad->Update();
    benchmark::DoNotOptimize(ReadAll(*pad));
  }
  state.counters["connected"] = pad->Connected();
}
BENCHMARK_CAPTURE(Poll, WithoutController, false);
BENCHMARK_CAPTURE(Poll, WithController, true);

// Reference: one event pump of SDL without a window (what every race turn does).
void BM_ReferenceEventPump(benchmark::State& state) {
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  for (auto _ : state) SDL_PumpEvents();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(BM_ReferenceEventPump);

}  // namespace
