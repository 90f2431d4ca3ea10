/*
 * Reads the race's settings from race.ini into race.settings and later puts the race's result in a
 * file at the same path. ReadRaceSettings uses the file up: it parses the lines, deletes the file
 * and only then checks the launch stamp. ReserveRaceResult and WriteRaceResult both take their
 * bytes from RaceResultBytes, so the space reserved matches what is written as long as the fields
 * that set the length don't change in between.
 */
#include "race/core/settings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/system/files.h"
#include "shared/launch_stamp.h"
#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/race_result.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"

namespace dravo::race {

namespace fs = std::filesystem;

namespace {

// Required settings come through here; the optional ones call FindSettingValue themselves, so a
// missing line doesn't throw.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view key) {
  auto value = shared::FindSettingValue(lines, key);
  if (!value) throw SettingReadError("setting " + std::string(key) + " missing");
  return *value;
}

[[noreturn]] void OutOfRange(std::string_view key) {
  throw SettingReadError("setting " + std::string(key) + " out of range");
}

template <class T>
void FindInteger(const std::vector<std::string>& lines, std::string_view key, T& target) {
  // A number that doesn't fit T is refused instead of wrapped: 300 for a uint8_t key code throws,
  // and target keeps its value.
  auto v = shared::ToIntegerType<T>(shared::ParsePlainNumber(ValueOf(lines, key)));
  if (!v) OutOfRange(key);
  target = *v;
}

// If the name can't be resolved, the plain join is used, so callers get a path to read, delete or
// write either way.
fs::path RaceIniPath(const fs::path& appFolder) {
  auto path = platform::ResolveGamePath(appFolder, shared::RaceIniFileName);
  return path ? *path : appFolder / shared::RaceIniFileName;
}

// A path from the settings, below the application folder. Names that would
// lead out of it (.., drive letters, ...) are refused: stage 1 fails.
fs::path GamePathFromSetting(const fs::path& appFolder, const std::string& value,
                             std::string_view key) {
  auto path = platform::ResolveGamePath(appFolder, value);
  if (!path) throw SettingReadError("setting " + std::string(key) + " leaves the game folder");
  return *path;
}

}  // namespace

void FindSetting(const std::vector<std::string>& lines, std::string_view key, std::string& target) {
  target = std::string(shared::TrimSpaces(ValueOf(lines, key)));
}
void FindSetting(const std::vector<std::string>& lines, std::string_view key, int16_t& target) {
  FindInteger(lines, key, target);
}
void FindSetting(const std::vector<std::string>& lines, std::string_view key, int32_t& target) {
  FindInteger(lines, key, target);
}
void FindSetting(const std::vector<std::string>& lines, std::string_view key, uint8_t& target) {
  FindInteger(lines, key, target);
}
void FindSetting(const std::vector<std::string>& lines, std::string_view key, float& target) {
  auto v = shared::ToFloat32(shared::ParsePlainNumber(ValueOf(lines, key)));
  if (!v) OutOfRange(key);
  target = *v;
}
void FindSetting(const std::vector<std::string>& lines, std::string_view key, bool& target) {
  double v = shared::ParsePlainNumber(ValueOf(lines, key));
  // A finite number other than 0 is true, so a stored -1 counts as true. NaN is unequal to 0 and
  // would read as true without this check.
  if (!std::isfinite(v)) OutOfRange(key);
  target = v != 0;
}

std::vector<std::string> ReadSettingLines(const fs::path& file) {
  auto bytes = platform::ReadFileBytes(file);
  if (!bytes) throw SettingReadError("cannot open " + file.string());
  return shared::SplitSettingLines(std::string(bytes->begin(), bytes->end()));
}

void ReadRaceSettings(Race& race) {
  const fs::path& app = race.platform.appFolder;
  const fs::path file = RaceIniPath(app);
  auto bytes = platform::ReadFileBytes(file);
  // A file of 0 or 1 bytes counts as no hand-off at all. It has its own exception, so a caller can
  // tell it from a setting that cannot be read.
  if (!bytes || bytes->size() < 2) {
    std::error_code ec;
    fs::remove(file, ec);
    throw SettingsFileMissing();
  }
  const auto lines = shared::SplitSettingLines(std::string(bytes->begin(), bytes->end()));

  RaceSettings& s = race.settings;
  s.returnTo = shared::ReturnToFromSetting(shared::FindSettingValue(lines, shared::ReturnSettingName));
  s.replay = shared::ReplayToWatchFromSetting(shared::FindSettingValue(lines, shared::ReplaySettingName));
  FindSetting(lines, "ScreenWidth", s.ScreenWidth);
  FindSetting(lines, "ScreenHeight", s.ScreenHeight);
  FindSetting(lines, "ScreenBPP", s.ScreenBPP);
  FindSetting(lines, "HardwareTL", s.HardwareTL);
  FindSetting(lines, "DetailWorld", s.DetailWorld);
  FindSetting(lines, "DetailSky", s.DetailSky);
  // The name goes through a local so that MapFileName is filled only once its path is accepted. If
  // GamePathFromSetting throws, trackPathRead stays false and RaceResultBytes writes its other
  // tail.
  std::string map;
  FindSetting(lines, "MapFileName", map);
  s.trackPath = GamePathFromSetting(app, map, "MapFileName");
  s.MapFileName = map;
  s.trackPathRead = true;
  FindSetting(lines, "CarFileName", s.CarFileName);
  s.carPath = GamePathFromSetting(app, s.CarFileName, "CarFileName");
  FindSetting(lines, "CarType", s.CarType);
  FindSetting(lines, "CameraPos", s.CameraPos);
  FindSetting(lines, "Sens", s.Sens);
  FindSetting(lines, "Record", s.Record);
  FindSetting(lines, "ControlTime", s.ControlTime);
  FindSetting(lines, "KeyAcsel", s.KeyAcsel);
  FindSetting(lines, "KeyBreak", s.KeyBreak);
  FindSetting(lines, "KeyLeft", s.KeyLeft);
  FindSetting(lines, "KeyRight", s.KeyRight);
  FindSetting(lines, "KeyGearUp", s.KeyGearUp);
  FindSetting(lines, "KeyGearDown", s.KeyGearDown);
  FindSetting(lines, "KeyHandBreak", s.KeyHandBreak);
  FindSetting(lines, "KeyCameraPos", s.KeyCameraPos);
  FindSetting(lines, "KeyScreen", s.KeyScreen);
  FindSetting(lines, "AutoGear", s.AutoGear);
  FindSetting(lines, "SetupPanel", s.SetupPanel);
  FindSetting(lines, "SoundVol", s.SoundVol);
  FindSetting(lines, "LapCount", s.LapCount);
  // From here on a failure reports the laps as not driven.
  race.clock.LapsLeft = s.LapCount;
  FindSetting(lines, "Dravo", s.Dravo);
  if (auto ghost = shared::FindSettingValue(lines, "Ghost")) s.Ghost = shared::GhostChoiceOfNumber(shared::ParsePlainNumber(*ghost));
  // Like the ghost's, the restart key's line is optional: a missing line, 0 or
  // a number that is no key code all mean the default key, so an older or
  // hand-edited hand-off still races.
  s.KeyRestart = DefaultRestartKey;
  if (auto restart = shared::FindSettingValue(lines, shared::DrivingKeySettingNames[shared::RestartKeyIndex])) {
    // 300 gives no uint8_t and 0 is no key, so both leave Backspace in place, where FindSetting
    // would throw for 300.
    auto code = shared::ToIntegerType<uint8_t>(shared::ParsePlainNumber(*restart));
    if (code && *code != 0) s.KeyRestart = *code;
  }

  if (auto window = shared::FindSettingValue(lines, shared::WindowSettingName))
    s.Window = shared::ParsePlainNumber(*window) != 0;

  // Until a lap is finished, the result carries kTimeCap as the best lap.
  race.clock.BestLapTime = kTimeCap;

  std::error_code ec;
  // fs::remove returns false without an error when the file is already gone, so both are tested.
  // Deleting comes after the lines are parsed and before the stamp check: a bad value leaves the
  // file in place, a refused stamp doesn't.
  if (!fs::remove(file, ec) || ec) throw SettingReadError("cannot delete " + file.string());

  auto now = race.platform.wallClock ? race.platform.wallClock() : std::chrono::system_clock::now();
  if (!shared::CheckLaunchStamp(s.Dravo, shared::LinesCoveredByStamp(lines), shared::SecondsOfDay(now)))
    throw SettingReadError("launch stamp refused");
}

// The bytes are the stage (2), the car type (2), the record block, the total time (4) and a tail.
// A map name such as \maps\oval.race_map has 19 bytes, which makes 27 bytes plus the block.
std::vector<uint8_t> RaceResultBytes(const Race& race) {
  // A test drive's lap is marked as such: it counts for no record (race_result.h).
  const std::string_view blockName = race.settings.returnTo == shared::ReturnTo::Editor
                                         ? shared::TestDriveBlockName
                                         : shared::RaceResultBlockName;
  const shared::RecordSlot block = shared::EncodeRecordSlot(blockName, race.clock.BestLapTime, race.track.TrackKey);
  std::vector<uint8_t> out;
  out.reserve(24 + std::max<size_t>(race.settings.MapFileName.size(), block.size()));
  shared::PutLe16(out, static_cast<uint16_t>(race.RaceStage));
  shared::PutLe16(out, static_cast<uint16_t>(race.settings.CarType));
  out.insert(out.end(), block.begin(), block.end());
  shared::PutLe32(out, static_cast<uint32_t>(race.clock.TotalTime));
  // Before a track path is accepted there is no name to give, and a second copy of the block forms
  // the tail.
  if (race.settings.trackPathRead)
    out.insert(out.end(), race.settings.MapFileName.begin(), race.settings.MapFileName.end());
  else
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

// The length comes from a result encoded now, so the settings have to be read first: before that,
// the tail would be counted as a second block instead of the map name.
platform::WriteResult ReserveRaceResult(Race& race) {
  // Every field but the stage, the times and the key has its final length now.
  return platform::ReserveFileSpace(RaceIniPath(race.platform.appFolder), RaceResultBytes(race).size());
}

platform::WriteResult WriteRaceResult(Race& race) {
  // The whole file is replaced: no settings text is left behind the result.
  return platform::WriteReservedFileAtomically(RaceIniPath(race.platform.appFolder), RaceResultBytes(race));
}

}  // namespace dravo::race
