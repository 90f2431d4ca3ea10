// Start-up time of the race: from the moment it starts reading race.ini to the
// first frame on screen, through the whole RaceMain with the OpenGL device, on
// each shipped track at 1024 x 768, drawn as the race draws now ("race") and
// in the plain layer order through an off-screen buffer ("reference"). The
// race is then left with Escape and "Y". Also reports the time of each
// start-up stage (stage99_ms: the first frame).
//
// Uses the game folder of the build: it writes race.ini there (as the
// launcher does) and removes the result the race writes back. Needs an X
// display at least 1024 x 768 (or SDL's offscreen driver):
//   Xvfb :57 -screen 0 1024x768x24 &  DISPLAY=:57 bench_race_startup
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "platform/sound/sound.h"
#include "platform/window/window.h"
#include "race/core/race_main.h"
#include "shared/launch_stamp.h"
#include "shared/race_ini.h"
#include "support/gl_scene.h"
#include "support/race_harness.h"

namespace {

using namespace dravo;
namespace fs = std::filesystem;

// The SDL window, with a note of when the race first lets messages run: that
// happens right after its first frame is presented.
class TimedWindow final : public platform::Window {
 public:
  explicit TimedWindow(std::unique_ptr<platform::Window> inner) : inner_(std::move(inner)) {}
  void Show() override { inner_->Show(); }
  void PumpMessages() override {
    inner_->PumpMessages();
    ++pumps;
    if (pumps == 1) firstFrame = SDL_GetPerformanceCounter();
    if (onPump) onPump(pumps);
  }
  void WaitForMessages(int timeoutMs) override { inner_->WaitForMessages(timeoutMs); }
  bool IsMinimized() override { return inner_->IsMinimized(); }
  void ShowCursor(bool visible) override { inner_->ShowCursor(visible); }
  void Close() override { inner_->Close(); }
  bool CloseRequested() override { return inner_->CloseRequested(); }
  void* NativeHandle() override { return inner_->NativeHandle(); }

  long pumps = 0;
  Uint64 firstFrame = 0;
  std::function<void(long)> onPump;

 private:
  std::unique_ptr<platform::Window> inner_;
};

void StartUp(benchmark::State& state, std::string track, bool reference) {
  const fs::path app = DRAVO_GAME_DIR;
  double worst = 0, sum = 0;
  std::map<int, double> stageMs;
  int runs = 0;
  for (auto _ : state) {
    shared::RaceIniValues ini;
    ini.trackName = track;
    ini.screenWidth = 1024;
    ini.screenHeight = 768;
    {
      std::ofstream out(app / "race.ini", std::ios::binary);
      out << shared::FormatRaceIni(ini, shared::SecondsOfDay(std::chrono::system_clock::now()));
    }
    TimedWindow window(platform::CreateSdlWindow("race"));
    platform::ScriptedKeyboard keyboard;
    platform::SystemClock clock;
    testing::RecordingStarter starter;
    race::Race race;
    testing::UseFullscreenGl(race, app, window, keyboard, clock, reference, reference);
    race.platform.starter = &starter;
    race.platform.makeSound = [] { return sound::CreateNullDevice(); };
    Uint64 settingsRead = 0;
    std::vector<std::pair<int16_t, Uint64>> stages;
    race.platform.onStage = [&](int16_t stage) {
      const Uint64 now = SDL_GetPerformanceCounter();
      if (stage == race::stage::Settings) settingsRead = now;
      stages.emplace_back(stage, now);
    };
    window.onPump = [&](long pump) {
      if (pump == 1) keyboard.Press(27);
      if (pump == 3) {
        keyboard.Release(27);
        keyboard.Press('Y');
      }
      if (pump > 1000) throw std::runtime_error("the race did not end");
    };
    race::RaceMain(race);
    std::error_code ec;
    fs::remove(app / "race.ini", ec);
    if (settingsRead == 0 || window.firstFrame == 0) {
      state.SkipWithError("the race showed no frame");
      return;
    }
    const double ms = 1000.0 * static_cast<double>(window.firstFrame - settingsRead) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    state.SetIterationTime(ms / 1000.0);
    worst = std::max(worst, ms);
    // Time from each start-up stage to the next (the last one: to the first frame).
    for (size_t i = 0; i < stages.size() && stages[i].first != race::stage::Finished; ++i) {
      const Uint64 end = i + 1 < stages.size() && stages[i + 1].first != race::stage::Finished
                             ? stages[i + 1].second
                             : window.firstFrame;
      if (end < stages[i].second) continue;
      stageMs[stages[i].first] += 1000.0 * static_cast<double>(end - stages[i].second) /
                                  static_cast<double>(SDL_GetPerformanceFrequency());
    }
    sum += ms;
    ++runs;
  }
  state.counters["first_frame_ms"] = runs ? sum / runs : 0;
  state.counters["worst_ms"] = worst;
  for (const auto& [stage, ms] : stageMs)
    state.counters["stage" + std::to_string(stage) + "_ms"] = runs ? ms / runs : 0;
}

std::vector<std::string> ShippedTracks() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(DRAVO_GAME_DIR) / "Maps", ec))
    if (e.path().extension() == ".race_map") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  for (const std::string& track : ShippedTracks())
    for (bool reference : {true, false})
      benchmark::RegisterBenchmark(
          ("RaceStartUp/" + track + (reference ? "/reference" : "/race")).c_str(), StartUp, track,
          reference)
          ->Iterations(3)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
