// Writing the settings form of race.ini the way the launcher hands a race
// over: 28 "Key, value" lines in a fixed order and fixed line forms, the
// launch stamp first, then the ghost option's and the restart key's lines,
// and for a test drive from the track editor one line more saying where the
// race goes back to. Used by the launcher, the track editor and the developer
// tool that starts races without them.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/race_time.h"

namespace dravo::shared {

// The car as race.ini names it: "\Cars\<name>.x" for the launcher's car
// name, and back: the name of the mesh file a CarFileName gives ("\cars\arrow.x"
// -> "arrow"; the race keeps the letter case race.ini has). The car part of a
// ghost file's name is this name, on both sides.
std::string CarFileNameFor(std::string_view carName);
std::string CarNameOfFile(std::string_view carFileName);

// The settings keys of the ten driving keys, in the order the launcher keeps
// the key codes (accelerate, brake, left, right, hand brake, gear up, gear
// down, camera, screenshot, restart): the same keys in Kesh.ini and race.ini.
// The first nine stand together in both files; the restart key came later
// and has a line of its own at the end of each, which older files lack (the
// readers then take its default).
inline constexpr size_t DrivingKeyCount = 10;
inline constexpr size_t FirstDrivingKeyCount = 9;
inline constexpr size_t RestartKeyIndex = 9;
inline constexpr std::array<const char*, DrivingKeyCount> DrivingKeySettingNames = {
    "KeyAcsel", "KeyBreak", "KeyLeft", "KeyRight", "KeyHandBreak", "KeyGearUp", "KeyGearDown", "KeyCameraPos",
    "KeyScreen", "KeyRestart"};
// The keys a fresh player drives with (virtual-key codes): arrows, Space,
// A / Z, C, F12, Backspace.
inline constexpr std::array<uint8_t, DrivingKeyCount> DefaultDrivingKeys = {38, 40, 37, 39, 32, 65, 90, 67, 123, 8};

// The hand-off file in the application folder (file names compare without
// regard to letter case; this is the spelling we create).
inline constexpr std::string_view RaceIniFileName = "race.ini";

// Whether `name` can only name a file directly in a folder: not empty, not
// "." or "..", no '\\' or '/', no ':' (drive letters and other such names),
// no control characters. Names from files and other players pass this before
// they become part of a path.
bool PlainFileName(std::string_view name);

// The file a track path names, as race.ini and the race result write it
// ("\Maps\<file>", any letter case, '\' or '/'), when it lies directly in
// Maps of the application folder: one leading separator (the application
// folder; two would be a network share), no "..", no drive letter or other
// ':' name, no control characters, nothing deeper. nullopt otherwise.
std::optional<std::string_view> FileDirectlyInMaps(std::string_view trackPath);

// 0.0007 * 1.3^(slider + 1), the constants as float32, the product in double.
double SensitivityForSlider(int slider);

// Where the race goes when it ends. The optional last line of race.ini,
// "Return, editor", sends it back to the track editor with the raced track
// (a test drive); no line, or any other value, means the launcher. The value
// is only ever compared with this fixed word: the program started is always
// one of the game's own, never a name or path taken from the file.
enum class ReturnTo { Launcher, Editor };
inline constexpr std::string_view ReturnSettingName = "Return";
inline constexpr std::string_view ReturnToEditorWord = "editor";
// The value of a "Return" line (any letter case, spaces around it ignored);
// nullopt (no line) is the launcher.
ReturnTo ReturnToFromSetting(const std::optional<std::string>& value);

// An optional line asks the race to play a replay instead of racing:
// "Replay, last" the last race's (Replays/last.replay), "Replay, record" the
// record lap's of the raced track and car (beside its ghost). Only these
// words name a replay: the race maps them to files it knows, never to a path
// from the file. A missing line is a race to drive; any other word is a
// replay that is not there (the player is told, nothing is raced).
enum class ReplayToWatch { None, Last, Record, Unknown };
inline constexpr std::string_view ReplaySettingName = "Replay";
inline constexpr std::string_view ReplayLastWord = "last";
inline constexpr std::string_view ReplayRecordWord = "record";
// The value of a "Replay" line (any letter case, spaces around it ignored).
ReplayToWatch ReplayToWatchFromSetting(const std::optional<std::string>& value);

// Which ghost the race shows, as the "Ghost" line numbers it: 0 none, 1 the
// record lap's (only while it is the stored record), 2 the player's own
// fastest lap, 3 the lap another player sent (proved when it was imported).
// Any other number shows the record's, as every number but 0 always did.
enum class GhostChoice : int16_t { Off = 0, Record = 1, OwnBest = 2, Imported = 3 };
GhostChoice GhostChoiceOfNumber(double number);

// An optional line "Window, 1" starts the race in a resizable window instead
// of full screen; no line (an older hand-off) or 0 is full screen.
inline constexpr std::string_view WindowSettingName = "Window";

struct RaceIniValues {
  std::string trackName = "alpine";  // Maps\<trackName>.race_map
  int32_t record = kTimeCap;
  int32_t controlTime = kTimeCap;
  std::string carName = "Arrow";  // Cars\<carName>.x
  int screenWidth = 800, screenHeight = 600;  // 0 x 0: "Desktop"
  int window = 0;  // 1 adds the line "Window, 1"
  int setupPanel = 0;  // 1 for 640-wide screens
  int bpp = 32;
  int detailWorld = 1, detailSky = 1;
  int hardwareTL = 1;
  // in the order of DrivingKeySettingNames
  std::array<uint8_t, DrivingKeyCount> keyCodes = DefaultDrivingKeys;
  int carType = 1;
  int autoGear = 1;
  double sens = SensitivityForSlider(2);
  int soundVol = 10;
  int lapCount = -1;
  int ghost = 1;  // a GhostChoice's number
  ReturnTo returnTo = ReturnTo::Launcher;  // Editor adds the "Return" line
  ReplayToWatch replay = ReplayToWatch::None;  // Last or Record adds the "Replay" line
};

// Lines 2..29 of the file (everything but the stamp line), without line
// ends; then "Window, 1" for a race in a window, a test drive's "Return,
// editor" and a replay's line.
std::vector<std::string> RaceIniLinesWithoutStamp(const RaceIniValues& values);

// The whole file: "Dravo, <stamp>" then the other lines, each ended by CR LF.
std::string FormatRaceIni(const RaceIniValues& values, int secondsOfDay);
// The same for any list of lines (the stamp covers exactly these lines).
std::string FormatStampedSettings(const std::vector<std::string>& lines, int secondsOfDay);

}  // namespace dravo::shared
