// A race drawn by the real full-screen GL device on the shipped game folder,
// for the picture tests and the frame benchmarks.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "platform/window/window.h"
#include "race/core/race.h"

namespace dravo::testing {

// Fills the race's seams with the full-screen GL device in `window`.
// `offscreen` draws into the off-screen buffer and stretches it onto the
// window; `reference` keeps the drawing order the frame had before it drew
// sky and ground last. Window, keyboard and clock must outlive the race.
void UseFullscreenGl(race::Race& r, const std::filesystem::path& app, platform::Window& window,
                     platform::Keyboard& keyboard, platform::Clock& clock, bool offscreen, bool reference);

// A free race with the Arrow and the automatic gearbox on the shipped
// `track`, seen from `cameraPos` (0 in-car, 1 chase): settings, then the
// device at width x height, the track, the frame states and the world.
void StartShippedTrackScene(race::Race& r, const std::filesystem::path& app, const std::string& track,
                            int cameraPos, int width, int height);

// A race with the window, keyboard and clock it runs on, which outlive it
// (members are destroyed in reverse order: the race first).
struct WindowedRace {
  std::unique_ptr<platform::Window> window;
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock{1'000'000, 1000};
  race::Race race;
};

// Opens a window of its own for `scene` and starts StartShippedTrackScene
// in it on the shipped game folder (the track from DRAVO_BENCH_TRACK,
// alpine by default), with the physics and the car loaded; `inWindow` races
// in a window rather than full screen.
void OpenShippedScene(WindowedRace& scene, int cameraPos, int width, int height, bool inWindow = false);

// A benchmark's setting from the environment: `name`'s value, or `fallback`
// when it is unset or empty.
inline std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

}  // namespace dravo::testing
