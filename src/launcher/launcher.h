// The launcher's whole state and the platform seams it runs through. The real
// program fills LauncherPlatform with the system's clock, process starter,
// OpenAL and the Qt dialogs; tests build a fresh Launcher per case with a
// manual clock, a recording starter, a null sound device and scripted dialogs.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/folder_lock.h"
#include "platform/system/process.h"
#include "platform/sound/sound.h"
#include "shared/car_parts.h"
#include "shared/race_ini.h"
#include "shared/race_time.h"
#include "shared/ghost_lap.h"
#include "shared/replay.h"

namespace dravo::launcher {

class Dialogs;  // shell/dialogs.h

// Time: 1/256 second ticks, as in the race program.
inline constexpr int32_t TimeCap = shared::kTimeCap;  // 9:59.00, also "no time yet"

// The option sliders of the options screen: the seven of display, sound and
// driving, then the ghost to race against (off, the record lap, the
// player's own best lap, an imported lap: shared::GhostChoice's numbers),
// then the race in a window instead of full screen (off / on). Each value is
// kept within 0..Max by OptionSliders::Set, as the slider control limits
// what it is given.
enum class Option : int { Screen, BPP, TL, Det, Vol, Gear, Sens, Ghost, Window };
inline constexpr int OptionCount = 9;

struct OptionSlider {
  const char* name;  // fadScreen, fadBPP, ...
  int16_t max;
  int16_t designValue;
};
inline constexpr std::array<OptionSlider, OptionCount> OptionSliderTable = {{
    {"fadScreen", 6, 2},  // the six render sizes, then "Desktop"
    {"fadBPP", 1, 1},
    {"fadTL", 1, 1},
    {"fadDet", 1, 1},
    {"fadVol", 10, 1},
    {"fadGear", 1, 0},
    {"fadSens", 4, 2},
    {"fadGhost", 3, 1},
    {"fadWindow", 1, 0},  // the race full screen (0) or in a window (1)
}};

struct OptionSliders {
  std::array<int16_t, OptionCount> value = {2, 1, 1, 1, 1, 0, 2, 1, 0};
  int16_t Get(Option o) const { return value[static_cast<int>(o)]; }
  // Limits to 0..Max of the slider.
  void Set(Option o, int v) {
    const int16_t max = OptionSliderTable[static_cast<int>(o)].max;
    value[static_cast<int>(o)] = static_cast<int16_t>(v < 0 ? 0 : (v > max ? max : v));
  }
};

// Keys of a first start (no Kesh.ini yet): arrows drive and steer, Space is
// the hand brake, A / Z shift, C switches the camera, F12 takes a screenshot,
// Backspace restarts.
inline constexpr std::array<uint8_t, shared::DrivingKeyCount> DefaultKeyCodes = shared::DefaultDrivingKeys;

using shared::CarNames;  // the launcher's car index is the car type less one

struct LauncherState {
  int16_t progressLevel = 0;  // 0..4
  bool taskMode = false;
  int16_t selectedTrack = 0;  // index into the menu's track list
  int16_t selectedCar = 0;    // 0..2
  std::string carName = "Arrow";
  std::string recordHolder;
  // accelerate, brake, steer left, steer right, hand brake, gear up, gear down,
  // camera, screenshot: Windows virtual-key codes.
  std::array<uint8_t, shared::DrivingKeyCount> keyCodes = DefaultKeyCodes;
  // Task times by progress level 0..3.
  std::array<int32_t, 4> controlTimes = {30720, 42240, 58880, 57600};
  OptionSliders options;
};

// What the launcher runs on.
struct LauncherPlatform {
  // Every file the game reads and writes (settings, tracks, cars, art).
  std::filesystem::path appFolder;
  // Where the race program and the track editor are; empty means appFolder
  // (a game folder holds both; an installed game keeps them apart).
  std::filesystem::path programFolder;
  platform::ProcessStarter* starter = nullptr;
  // The game folder's lock, held while the launcher runs and handed to the
  // race it starts (released just before the start). Null in tests.
  platform::FolderLock* folderLock = nullptr;
  // Monotonic clock for the launcher's waits (result pause, click end, reveal).
  platform::Clock* clock = nullptr;
  // Seconds since local midnight (the track editor's argument, the preview's
  // light). Empty means the system clock.
  std::function<double()> secondsSinceMidnight;
  // Makes the track of the day in Maps/ of the application folder when it is
  // not there (and removes old ones): empty, or why it could not be made.
  // Empty means no track of the day (tests).
  std::function<std::string(const std::filesystem::path& appFolder)> prepareTrackOfTheDay;
  // Plays a sent lap again on the player's track before it is kept
  // (records/shared_laps.h LapProver; the program's is ProveLapHere). Empty:
  // sent laps are refused.
  std::function<std::string(const std::filesystem::path& app, const std::string& track,
                            const shared::Replay& replay, shared::GhostLap& ghost)>
      proveLap;
  // The menu sounds' device; empty or returning null means silence.
  std::function<std::unique_ptr<sound::Device>()> makeSound;
  // Modal windows (message, result, task, name, bonus, options).
  Dialogs* dialogs = nullptr;
  // Opens a web address with the desktop's URL opener; false when it could not.
  std::function<bool(const std::string& url)> openUrl;
  // Lets pending window events run once (no-op in tests without a window).
  std::function<void()> pumpEvents;

  const std::filesystem::path& Programs() const { return programFolder.empty() ? appFolder : programFolder; }
};

}  // namespace dravo::launcher
