#include "race/core/race_main.h"
#include "shared/attempt.h"

#include <stdexcept>

#include "platform/files.h"
#include "platform/process.h"
#include "race/core/keys.h"
#include "race/core/settings.h"
#include "race/core/trace.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "race/sound/race_sound.h"
#include "race/world/track.h"
#include "race/world/world_build.h"

namespace dravo::race {

// Each shutdown step is tried; a failure must not stop the steps after it.
using shared::Attempt;

namespace {

// Lets pending window messages run.
void Pump(Race& race) {
  race.platform.window->PumpMessages();
  if (race.platform.afterPump) race.platform.afterPump();
}

// The quit question: true for "Y", false for "N". "Y" is tested first.
bool AskQuit(Race& race) {
  Trace(race, "quit question");
  for (;;) {
    ShowQuitQuestion(race);
    RenderFrame(race);
    Pump(race);
    if (KeyIsDown(race, vk::Y)) {
      Trace(race, "quit answer Y");
      return true;
    }
    if (KeyIsDown(race, vk::N)) {
      Trace(race, "quit answer N");
      return false;
    }
  }
}

// Returns when the race is over: all laps driven, or quit with "Y".
void RaceLoop(Race& race) {
  RaceClock& clock = race.clock;
  for (;;) {
    if (race.platform.window->IsMinimized()) {
      Pump(race);  // paused: no physics, no drawing
      continue;
    }
    PhysicsFrame(race);
    RenderFrame(race);
    ++clock.FrameCount;
    if (clock.RaceRunning) {
      Pump(race);
      continue;
    }
    if (clock.LapsLeft == 0) return;
    if (AskQuit(race)) return;
    ShowFrameRate(race);
    clock.RaceRunning = true;
    Pump(race);
  }
}

// Every step is attempted even when an earlier one fails; the result is
// written and the launcher started in every case.
void Shutdown(Race& race) {
  platform::Window* window = race.platform.window;  // none when making it failed
  // Files are opened and closed within the procedures that use them: none is open here.
  if (window) Attempt([&] { window->ShowCursor(true); });
  Attempt([&] { SoundStop(race); });
  Attempt([&] { SoundRelease(race); });
  Attempt([&] { ReleaseGraphics(race); });
  if (window) Attempt([&] { window->PumpMessages(); });
  if (race.clock.LapsLeft != 0) race.clock.TotalTime = -1;
  Attempt([&] {
    WriteRaceResult(race);
    Trace(race, "result written");
  });
  if (window) Attempt([&] { window->Close(); });
  Attempt([&] {
    const std::string name = platform::ProgramFileName("Dravo");
    auto launcher = platform::ResolveGamePath(race.platform.appFolder, name);
    const bool started = race.platform.starter &&
                         race.platform.starter->Start(launcher ? *launcher : race.platform.appFolder / name, "");
    Trace(race, started ? "launcher started" : "launcher not started");
  });
}

// The race's own window, when none was handed in. Its failure is a failure
// of the graphics start-up.
void MakeWindow(Race& race) {
  if (race.platform.window) return;
  if (!race.platform.makeWindow) throw std::runtime_error("no window");
  race.ownWindow = race.platform.makeWindow();
  if (!race.ownWindow) throw std::runtime_error("window not created");
  race.platform.window = race.ownWindow.get();
  Attempt([&] { race.platform.window->Show(); });
}

}  // namespace

void SetRaceStage(Race& race, int16_t stage) {
  race.RaceStage = stage;
  Trace(race, StageTraceLine(stage));
  if (race.platform.onStage) race.platform.onStage(stage);
}

int RaceMain(Race& race) {
  // A window handed in is shown at once; one the race makes comes with the graphics.
  if (race.platform.window) Attempt([&] { race.platform.window->Show(); });

  try {
    SetRaceStage(race, stage::Settings);
    ReadRaceSettings(race);

    SetRaceStage(race, stage::Direct3D);
    MakeWindow(race);
    const RaceSettings& s = race.settings;
    InitDirect3D(race, s.ScreenWidth, s.ScreenHeight, s.ScreenBPP);
    SetRaceStage(race, stage::TrackAndWorld);
    LoadTrack(race);
    // The frame's states (the track's fog among them) finish the graphics start-up.
    race.RaceStage = stage::Direct3D;
    SetUpFrameStates(race);

    if (FirstFailedTrackCheck(race.track.counts) != 0) {
      SetRaceStage(race, stage::CorruptTrack);
    } else {
      SetRaceStage(race, stage::TrackAndWorld);
      BuildWorld(race);
      SetRaceStage(race, stage::Physics);
      PhysicsInit(race);
      SetRaceStage(race, stage::CarModel);
      LoadCar(race);
      SetRaceStage(race, stage::Sound);
      SoundInit(race);
      race.clock.RaceRunning = true;
      SoundStart(race);
      race.platform.window->ShowCursor(false);
      SetRaceStage(race, stage::Racing);
      race.clock.TimingStarted = true;
      ShowTime(race);
      race.clock.TimingStarted = false;

      RaceLoop(race);
      SetRaceStage(race, stage::Finished);
    }
  } catch (const SettingsFileMissing&) {
    // Nothing to race with: end at once, no result, no launcher.
    if (race.platform.window) Attempt([&] { race.platform.window->Close(); });
    return 1;
  } catch (...) {
    // The one failure handler: RaceStage keeps the stage that failed.
  }
  Shutdown(race);
  return 0;
}

}  // namespace dravo::race
