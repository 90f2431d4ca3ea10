#include "race/core/race_main.h"
#include "shared/attempt.h"

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/system/files.h"
#include "platform/input/gamepad.h"
#include "platform/system/process.h"
#include "race/core/ghost.h"
#include "race/core/keys.h"
#include "race/core/playback.h"
#include "race/core/replay_recorder.h"
#include "race/core/restart.h"
#include "race/core/settings.h"
#include "race/core/trace.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/render/car.h"
#include "race/render/frame.h"
#include "race/sound/race_sound.h"
#include "race/world/track.h"
#include "race/world/world_build.h"
#include "shared/race_ini.h"
#include "shared/race_time.h"
#include "shared/settings_line.h"

namespace dravo::race {

// Each shutdown step is tried; a failure must not stop the steps after it.
using shared::Attempt;

namespace {

// Lets pending window messages run.
void Pump(Race& race) {
  race.platform.window->PumpMessages();
  FollowScreenKey(race);
  if (race.platform.gamepad) race.platform.gamepad->Update();
  if (race.platform.afterPump) race.platform.afterPump();
}

// The race is asked to end from outside: the window closed (the player's
// quit) or a termination signal. Either ends it as "Y" to the quit question.
bool EndRequested(Race& race) {
  if (race.endRequest == EndRequest::None) {
    if (race.platform.terminationRequested && race.platform.terminationRequested())
      race.endRequest = EndRequest::Terminated;
    else if (race.platform.window && race.platform.window->CloseRequested())
      race.endRequest = EndRequest::WindowClosed;
  }
  return race.endRequest != EndRequest::None;
}

// The quit question: true for "Y", false for "N". "Y" is tested first.
// On a controller A answers yes and B no, but only once released since the
// question came up: they also accelerate and brake, and a player asking with
// Start while holding one must not answer at the same moment.
bool AskQuit(Race& race) {
  Trace(race, "quit question");
  bool padYesFree = false, padNoFree = false;
  for (;;) {
    ShowQuitQuestion(race);
    RenderFrame(race);
    Pump(race);
    if (EndRequested(race)) return true;
    const bool padYes = PadActionIsDown(race, Action::Yes), padNo = PadActionIsDown(race, Action::No);
    if (KeyIsDown(race, vk::Y) || (padYes && padYesFree)) {
      Trace(race, "quit answer Y");
      return true;
    }
    if (KeyIsDown(race, vk::N) || (padNo && padNoFree)) {
      Trace(race, "quit answer N");
      return false;
    }
    padYesFree = padYesFree || !padYes;
    padNoFree = padNoFree || !padNo;
  }
}

// Returns when the race is over: all laps driven, quit with "Y", or asked to
// end from outside.
void RaceLoop(Race& race) {
  RaceClock& clock = race.clock;
  for (;;) {
    if (EndRequested(race)) return;
    if (race.platform.window->IsMinimized()) {
      // Paused: no physics, no drawing, and no spinning either. The wait
      // ends with the next window message (the window restored) or after a
      // tenth of a second, so an end asked from outside is still seen.
      race.platform.window->WaitForMessages(100);
      Pump(race);
      continue;
    }
    PhysicsFrame(race);
    if (RestartPressed(race) && clock.RaceRunning) RestartRace(race);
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

// The track a test drive goes back to: the name of the raced file in Maps
// without its extension ("\maps\loop.race_map" -> "loop"); empty when
// race.ini named none there (the editor then starts with a new track).
std::string TrackNameToReopen(const RaceSettings& s) {
  if (!s.trackPathRead) return {};
  const auto file = shared::FileDirectlyInMaps(s.MapFileName);
  if (!file) return {};
  constexpr std::string_view extension = ".race_map";
  std::string name(*file);
  if (name.size() > extension.size() && shared::LowerAscii(name.substr(name.size() - extension.size())) == extension)
    name.erase(name.size() - extension.size());
  return name;
}

// The launcher, or after a test drive the track editor with the raced track.
// Either is a program of the game's program folder, never one race.ini names.
void StartNextProgram(Race& race) {
  const bool editor = race.settings.returnTo == shared::ReturnTo::Editor;
  const std::string name = platform::ProgramFileName(editor ? "te" : "Dravo");
  const std::string argument = editor ? TrackNameToReopen(race.settings) : std::string();
  const std::filesystem::path& programs =
      race.platform.programFolder.empty() ? race.platform.appFolder : race.platform.programFolder;
  auto program = platform::ResolveGamePath(programs, name);
  // The game's folder is the started program's from now on.
  if (race.platform.folderLock) race.platform.folderLock->Release();
  const bool started =
      race.platform.starter && race.platform.starter->Start(program ? *program : programs / name, argument);
  const std::string who = editor ? "editor" : "launcher";
  Trace(race, who + (started ? " started" : " not started"));
}

// No room on the disk for the result (see ReserveRaceResult).
struct NoRoomForResult {
  platform::WriteResult reserved;
};

// Like every shutdown step, writing the result may fail in any way; what
// went wrong is kept to tell the player.
platform::WriteResult WriteResultOrSayWhy(Race& race) {
  try {
    return WriteRaceResult(race);
  } catch (const std::bad_alloc&) {
    return {std::make_error_code(std::errc::not_enough_memory)};
  } catch (...) {
    return {std::make_error_code(std::errc::io_error)};
  }
}

// The player hears of a result that could not be kept before the launcher
// (or the editor) is back: it would only show the menu as if nothing had
// been raced.
void TellResultLost(Race& race, const platform::WriteResult& written) {
  std::string text = "race.ini: " + written.Reason() + ".";
  if (race.RaceStage == stage::Finished && race.clock.BestLapTime < kTimeCap)
    text += " Your best lap, " + shared::TimeToText(race.clock.BestLapTime) + ", is not kept.";
  Trace(race, "result not written: " + written.Reason());
  if (race.platform.tellPlayer) race.platform.tellPlayer("The race result could not be saved", text);
}

// Every step is attempted even when an earlier one fails; the result is
// written and the launcher (the editor after a test drive) started in every
// case but a termination signal (the desktop may be logging out: nobody is
// there to play).
void Shutdown(Race& race) {
  platform::Window* window = race.platform.window;  // none when making it failed
  // Files are opened and closed within the procedures that use them: none is open here.
  if (window) Attempt([&] { window->ShowCursor(true); });
  Attempt([&] { SoundStop(race); });
  Attempt([&] { SoundRelease(race); });
  Attempt([&] { ReleaseGraphics(race); });
  if (window) Attempt([&] { window->PumpMessages(); });
  if (race.clock.LapsLeft != 0) race.clock.TotalTime = -1;
  // The ghost candidate is on the disk before the result that may make it the
  // record's. A test drive's lap is no record: it leaves no candidate.
  // So is the fastest lap's replay, which the launcher promotes with it.
  // A playback leaves the candidates of the last race alone.
  if (race.RaceStage == stage::Finished && race.settings.returnTo != shared::ReturnTo::Editor &&
      race.settings.replay == shared::ReplayToWatch::None) {
    Attempt([&] { KeepGhostCandidate(race); });
    Attempt([&] { KeepReplayCandidate(race); });
    Attempt([&] { KeepOwnBestGhost(race); });
  }
  Attempt([&] { KeepLastReplay(race); });
  const platform::WriteResult written = WriteResultOrSayWhy(race);
  if (written) Trace(race, "result written");
  if (window) Attempt([&] { window->Close(); });
  if (!written) Attempt([&] { TellResultLost(race, written); });
  if (race.endRequest == EndRequest::Terminated) return;
  Attempt([&] { StartNextProgram(race); });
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
    if (auto reserved = ReserveRaceResult(race); !reserved) throw NoRoomForResult(reserved);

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
      LoadGhost(race);
      SetRaceStage(race, stage::Sound);
      SoundInit(race);
      race.clock.RaceRunning = true;
      SoundStart(race);
      race.platform.window->ShowCursor(false);
      SetRaceStage(race, stage::Racing);
      race.clock.TimingStarted = true;
      ShowTime(race);
      race.clock.TimingStarted = false;

      if (race.settings.replay != shared::ReplayToWatch::None) {
        PlaybackLoop(race);
      } else {
        race.replay.recording = true;
        RaceLoop(race);
      }
      SetRaceStage(race, stage::Finished);
    }
  } catch (const SettingsFileMissing&) {
    // Nothing to race with: end at once, no result, no launcher.
    if (race.platform.window) Attempt([&] { race.platform.window->Close(); });
    return 1;
  } catch (const NoRoomForResult& e) {
    // A race whose laps could not be kept is not started: the player is told
    // why and is back in the menu as before (no result: nothing was raced).
    if (race.platform.window) Attempt([&] { race.platform.window->Close(); });
    Trace(race, "no room for the result: " + e.reserved.Reason());
    if (race.platform.tellPlayer)
      Attempt([&] {
        race.platform.tellPlayer("The race cannot start",
                                 "There is no room for its result in the game folder (" + e.reserved.Reason() +
                                     "). Free some disk space and start the race again.");
      });
    Attempt([&] { StartNextProgram(race); });
    return 0;
  } catch (const std::exception& e) {
    // The one failure handler: RaceStage keeps the stage that failed.
    Trace(race, std::string("failed: ") + e.what());
  } catch (...) {
    Trace(race, "failed");
  }
  Shutdown(race);
  return 0;
}

}  // namespace dravo::race
