// The launcher's settings file Kesh.ini and the race hand-off file race.ini.
// Kesh.ini: 20 "Key, value" lines (options, nine keys, the disguised
// progress level, the ghost option, the restart key, the window option).
// race.ini: the 28 lines the race program reads, and "Window, 1" for a race
// in a window.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/launcher.h"
#include "platform/system/files.h"
#include "shared/race_ini.h"

namespace dravo::launcher {

inline constexpr std::string_view KeshIniFileName = "Kesh.ini";

// The progress level is not stored as itself: DravoLevel =
// ((level + DravoLevelAddend) * p * h) + DravoLevelAddend, with p the length
// of the application folder's path and h the hand-brake key code written in
// the same file. A level edited by hand, or a file carried to a folder whose
// path has another length, reads back as 0.
inline constexpr int32_t DravoLevelAddend = 1009;

// Length in characters of the application folder's path (a trailing
// separator not counted).
size_t FolderPathLength(const std::filesystem::path& appFolder);
// The stored form of `level` (0..4).
int32_t DisguiseLevel(int level, size_t folderPathLength, uint8_t handBrakeKey);
// The level a stored DravoLevel stands for: 1..4, or 0 for anything else.
// nullopt when it cannot be decoded at all (hand-brake code 0).
std::optional<int> UndisguiseLevel(int32_t stored, size_t folderPathLength, uint8_t handBrakeKey);

// The value of the first line of `lines` matching `key` (any letter case),
// parsed as a plain number; 0 when no line matches.
double ReadIniValue(const std::vector<std::string>& lines, std::string_view key);

// Reads Kesh.ini of `appFolder` into the sliders, key codes and level of
// `state`. A driving key whose code is 0 (a missing line, or 0 in the file)
// takes its default key: 0 is no key, and the car could not be driven. A missing or unreadable file leaves everything as it is (a fresh
// state has the design values and the default keys) and returns false; a
// value that does not fit its type ends loading at that line (the values
// before it stay) and also returns false.
bool LoadSettings(LauncherState& state, const std::filesystem::path& appFolder);

// The 19 lines of Kesh.ini, each ended by CR LF. `folderPathLength` is the
// length in characters of the application folder's path (the level's
// disguise depends on it).
std::string KeshIniText(const LauncherState& state, size_t folderPathLength);

// Writes Kesh.ini safely: a new file beside the old one, renamed over it.
// When it could not be written the old file is untouched and the result
// carries the system's reason.
platform::WriteResult SaveSettings(const LauncherState& state, const std::filesystem::path& appFolder);

// The values of race.ini for a race on `trackName` with the shown car and
// the player's options and keys (the record to beat read from the track
// file); nullopt in task mode at a level without a task (4). The track
// editor's test drive starts from these too.
std::optional<shared::RaceIniValues> RaceSettingsValues(const LauncherState& state,
                                                        const std::filesystem::path& appFolder,
                                                        const std::string& trackName);

// The settings form of race.ini as WriteRaceSettings writes it; nullopt in
// task mode at a level without a task (4).
std::optional<std::string> RaceSettingsText(const LauncherState& state, const std::filesystem::path& appFolder,
                                            const std::string& trackName, int secondsOfDay,
                                            shared::ReplayToWatch replay = shared::ReplayToWatch::None);

// Writes the settings form of race.ini for the race on `trackName` (the
// shown track) with the shown car, stamped with `secondsOfDay` (UTC second
// of the day). The record to beat is read from the track file. Written
// safely like Kesh.ini; a failure (the race must then not be started) carries
// the system's reason ("Invalid argument" in task mode at a level without a
// task). `replay` other than None asks the race to play that replay of the
// track and car instead.
platform::WriteResult WriteRaceSettings(const LauncherState& state, const std::filesystem::path& appFolder,
                                        const std::string& trackName, int secondsOfDay,
                                        shared::ReplayToWatch replay = shared::ReplayToWatch::None);

}  // namespace dravo::launcher
