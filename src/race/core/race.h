// The one race: every record of the race program plus the platform seams it
// runs through. Tests and tools build a fresh Race per run.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/clock.h"
#include "platform/system/folder_lock.h"
#include "platform/input/gamepad.h"
#include "platform/gfx/gfx.h"
#include "platform/input/keyboard.h"
#include "platform/system/process.h"
#include "platform/sound/sound.h"
#include "platform/window/window.h"
#include "race/core/ghost_state.h"
#include "race/core/race_types.h"
#include "race/core/replay_state.h"
#include "race/dashboard/panel_state.h"
#include "race/physics/physics_state.h"
#include "race/render/car_state.h"
#include "race/render/graphics_state.h"
#include "race/sound/sound_state.h"

namespace dravo::race {

// What the race runs on. The real program fills it with SDL/OpenGL/OpenAL;
// tests and tools with a scripted keyboard, a manual clock and null devices.
struct RacePlatform {
  // Every file the race reads and writes (race.ini, tracks, cars, art).
  std::filesystem::path appFolder;
  // Where the launcher and the track editor are; empty means appFolder (a
  // game folder holds them all; an installed game keeps them apart).
  std::filesystem::path programFolder;
  // The window the race runs in. When none is given, `makeWindow` makes it
  // with the graphics (a failure is a stage-2 failure) and the race owns it.
  platform::Window* window = nullptr;
  std::function<std::unique_ptr<platform::Window>()> makeWindow;
  platform::Keyboard* keyboard = nullptr;
  // The game controller beside the keyboard; null means none. Updated once
  // per message pump.
  platform::Gamepad* gamepad = nullptr;
  platform::Clock* clock = nullptr;
  platform::ProcessStarter* starter = nullptr;
  // The game folder's lock, held while the race runs and handed back to the
  // launcher (released just before it is started). Null in tests.
  platform::FolderLock* folderLock = nullptr;
  // The device for the window: the render size race.ini chose (0 x 0:
  // "Desktop") and where the race starts out (full screen or a window).
  std::function<std::unique_ptr<gfx::Device>(platform::Window&, gfx::DisplayMode, gfx::ScreenPlace)> makeDevice;
  std::function<std::unique_ptr<sound::Device>()> makeSound;
  // Test hook: called at the start of each start-up stage (after RaceStage is set);
  // may throw to inject a failure in that stage.
  std::function<void(int16_t stage)> onStage;
  // Wall clock for the launch-stamp check; empty means the system clock.
  std::function<std::chrono::system_clock::time_point()> wallClock;
  // Developer trace (DRAVO_TRACE): takes one short line at a time, without
  // prefix or line end; empty means off. It only listens: nothing the race
  // does depends on it.
  std::function<void(std::string_view line)> trace;
  // Called after each message pump of the race routine (once per loop turn
  // and per turn of the quit question); the trace times turns with it.
  // Empty means nothing.
  std::function<void()> afterPump;
  // True once the process has been asked to end (SIGTERM, SIGINT): the race
  // ends in order, keeps its result, but starts no launcher. Polled once per
  // loop turn; empty means never.
  std::function<bool()> terminationRequested;
  // Tells the player something that cannot wait for the launcher (a result
  // that could not be saved); shown after the race window has closed.
  std::function<void(const std::string& title, const std::string& text)> tellPlayer;
};

// How the race was asked to end from outside its own rules.
enum class EndRequest {
  None,
  WindowClosed,  // the window's close button: the player's quit
  Terminated,    // a termination signal
};

struct Race {
  RacePlatform platform;
  std::unique_ptr<platform::Window> ownWindow;  // made by platform.makeWindow

  int16_t RaceStage = 0;
  EndRequest endRequest = EndRequest::None;
  RaceSettings settings;
  RaceClock clock;
  RestartControl restart;
  TrackData track;
  CarState car;
  CameraRig camera;

  PhysicsState physics;
  GraphicsState graphics;
  CarModel carModel;
  PanelState panel;
  RaceSoundState sound;
  GhostState ghost;
  ReplayState replay;
};

}  // namespace dravo::race
