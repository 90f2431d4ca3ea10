/*
 * Builds the text of race.ini from a RaceIniValues and turns single setting values read back into
 * enums. The lines are made first, and FormatStampedSettings then puts a stamp computed over
 * exactly those lines on top, so a line changed afterwards no longer matches its stamp. The path
 * and name helpers are plain text functions that never touch the disk. Nothing here keeps state
 * between calls.
 */
#include "shared/race_ini.h"

#include <algorithm>
#include <cmath>

#include "shared/launch_stamp.h"
#include "shared/settings_line.h"

namespace dravo::shared {

// Splits at both separators and counts the parts. "\Maps\a.race_map" gives "", "Maps",
// "a.race_map"; the empty first part is dropped and two remain. The view returned points into
// trackPath, so it is valid only as long as that text.
std::optional<std::string_view> FileDirectlyInMaps(std::string_view trackPath) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end so that the last part, which no separator closes, is pushed too.
  for (size_t i = 0; i <= trackPath.size(); ++i) {
    if (i == trackPath.size() || trackPath[i] == '\\' || trackPath[i] == '/') {
      parts.push_back(trackPath.substr(start, i - start));
      start = i + 1;
    }
  }
  // Drops one empty part at most: a path with two leading separators keeps its second, has three
  // parts and is refused below.
  if (!parts.empty() && parts.front().empty()) parts.erase(parts.begin());
  if (parts.size() != 2 || LowerAscii(parts[0]) != "maps") return std::nullopt;
  const std::string_view name = parts[1];
  return PlainFileName(name) ? std::optional<std::string_view>(name) : std::nullopt;
}

bool PlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char ch) {
    // As a signed char, bytes from 128 up would be negative and count as control characters.
    const auto c = static_cast<unsigned char>(ch);
    return c < 32 || c == 127 || c == ':' || c == '\\' || c == '/';
  });
}

// Slider -1 gives the base 0.0007 and each step up multiplies by 1.3; slider 2 gives 0.0007 *
// 2.197, about 0.00154.
double SensitivityForSlider(int slider) {
  return static_cast<double>(0.0007f) * std::pow(static_cast<double>(1.3f), slider + 1);
}

std::string CarFileNameFor(std::string_view carName) { return "\\Cars\\" + std::string(carName) + ".x"; }

std::string CarNameOfFile(std::string_view carFileName) {
  std::string name(carFileName);
  const size_t slash = name.find_last_of("\\/");
  // The folders go before the dot is looked for, so a dot in a folder name cannot cut the result.
  // Only the last extension is removed: "a.b.x" gives "a.b".
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::vector<std::string> RaceIniLinesWithoutStamp(const RaceIniValues& v) {
  std::vector<std::string> lines;
  lines.push_back("MapFileName, \\Maps\\" + v.trackName + ".race_map");
  lines.push_back("Record, " + std::to_string(v.record));
  lines.push_back("ControlTime, " + std::to_string(v.controlTime));
  lines.push_back("CarFileName, " + CarFileNameFor(v.carName));
  lines.push_back("ScreenWidth," + PrintNumberField(v.screenWidth));
  lines.push_back("ScreenHeight," + PrintNumberField(v.screenHeight));
  lines.push_back("SetupPanel," + PrintNumberField(v.setupPanel));
  lines.push_back("ScreenBPP," + PrintNumberField(v.bpp));
  lines.push_back("DetailWorld," + PrintNumberField(v.detailWorld));
  lines.push_back("DetailSky," + PrintNumberField(v.detailSky));
  lines.push_back("HardwareTL," + PrintNumberField(v.hardwareTL));
  // Stops before the restart key, whose line follows the ghost's.
  for (size_t k = 0; k < FirstDrivingKeyCount; ++k)
    lines.push_back(std::string(DrivingKeySettingNames[k]) + "," + PrintNumberField(v.keyCodes[k]));
  lines.push_back("CarType," + PrintNumberField(v.carType));
  lines.push_back("AutoGear," + PrintNumberField(v.autoGear));
  lines.push_back("Sens," + PrintGeneralNumberField(v.sens));
  lines.push_back("CameraPos, 0");
  lines.push_back("SoundVol," + PrintNumberField(v.soundVol));
  lines.push_back("LapCount," + PrintNumberField(v.lapCount));
  lines.push_back("Ghost," + PrintNumberField(v.ghost));
  lines.push_back(std::string(DrivingKeySettingNames[RestartKeyIndex]) + "," +
                  PrintNumberField(v.keyCodes[RestartKeyIndex]));
  // From here on lines appear only when asked for, so a default race has exactly the 28 lines
  // above. A nonzero window is written as 1, whatever its value.
  if (v.window != 0) lines.push_back(std::string(WindowSettingName) + ", 1");
  if (v.returnTo == ReturnTo::Editor)
    lines.push_back(std::string(ReturnSettingName) + ", " + std::string(ReturnToEditorWord));
  // Unknown adds no line, just like None.
  if (v.replay == ReplayToWatch::Last || v.replay == ReplayToWatch::Record)
    lines.push_back(std::string(ReplaySettingName) + ", " +
                    std::string(v.replay == ReplayToWatch::Last ? ReplayLastWord : ReplayRecordWord));
  return lines;
}

// Compares as double instead of converting the number to the enum, so 2.5, a NaN or a number too
// large for int16 simply matches nothing and gives Record.
GhostChoice GhostChoiceOfNumber(double number) {
  for (const GhostChoice c : {GhostChoice::Off, GhostChoice::Record, GhostChoice::OwnBest, GhostChoice::Imported})
    if (number == static_cast<double>(c)) return c;
  return GhostChoice::Record;
}

ReplayToWatch ReplayToWatchFromSetting(const std::optional<std::string>& value) {
  // A missing line and an empty value differ: the empty one goes on to the comparisons and ends as
  // Unknown.
  if (!value) return ReplayToWatch::None;
  const std::string word = LowerAscii(TrimSpaces(*value));
  if (word == ReplayLastWord) return ReplayToWatch::Last;
  if (word == ReplayRecordWord) return ReplayToWatch::Record;
  return ReplayToWatch::Unknown;
}

ReturnTo ReturnToFromSetting(const std::optional<std::string>& value) {
  if (value && LowerAscii(TrimSpaces(*value)) == ReturnToEditorWord) return ReturnTo::Editor;
  return ReturnTo::Launcher;
}

std::string FormatRaceIni(const RaceIniValues& values, int secondsOfDay) {
  return FormatStampedSettings(RaceIniLinesWithoutStamp(values), secondsOfDay);
}

std::string FormatStampedSettings(const std::vector<std::string>& lines, int secondsOfDay) {
  std::string text = "Dravo, " + std::to_string(MakeLaunchStamp(lines, secondsOfDay)) + "\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace dravo::shared
