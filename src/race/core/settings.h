// race.ini: the settings form read at start-up and the result form written at the end.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/files.h"
#include "race/core/race.h"

namespace dravo::race {

// race.ini is missing or shorter than 2 bytes: the program ends at once,
// without a result and without starting the launcher.
struct SettingsFileMissing : std::runtime_error {
  SettingsFileMissing() : std::runtime_error("race.ini missing or empty") {}
};
// A key is missing or its number does not fit the key's type.
struct SettingReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void ReadRaceSettings(Race& race);   // throws on failure (stage 1)

// The result's room on the disk, taken right after the settings are read:
// its size is known then (the track path fixes it), so a disk that fills up
// during the race cannot drop a lap record. Fails with the system's reason.
platform::WriteResult ReserveRaceResult(Race& race);
// Writes the result form of race.ini whole (a new file renamed over the
// old), through the room ReserveRaceResult took when it did.
platform::WriteResult WriteRaceResult(Race& race);

// The result bytes as WriteRaceResult writes them.
std::vector<uint8_t> RaceResultBytes(const Race& race);

// The lines of a settings-syntax file (race.ini, a car description file);
// throws SettingReadError when it cannot be opened.
std::vector<std::string> ReadSettingLines(const std::filesystem::path& file);

// FindSetting: the first line whose key (any letter case) is directly followed
// by a comma; its value converted to the target's type. Throws
// SettingReadError for a missing key or a number outside the type's range.
// Text values arrive lower-cased with spaces removed from both ends; a boolean
// is true when its number is not 0.
void FindSetting(const std::vector<std::string>& lines, std::string_view key, std::string& target);
void FindSetting(const std::vector<std::string>& lines, std::string_view key, int16_t& target);
void FindSetting(const std::vector<std::string>& lines, std::string_view key, int32_t& target);
void FindSetting(const std::vector<std::string>& lines, std::string_view key, uint8_t& target);
void FindSetting(const std::vector<std::string>& lines, std::string_view key, float& target);
void FindSetting(const std::vector<std::string>& lines, std::string_view key, bool& target);

}  // namespace dravo::race
