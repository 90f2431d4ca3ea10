// The editor's test drive: the track is saved, race.ini written for a free
// race on it with the chosen car and the player's settings (Kesh.ini, turned
// into race.ini by the launcher's own code) plus the line that sends the race
// back to the editor, and the race program started. When the race ends it
// starts the editor again with the track's name; the editor then takes the
// race's result out of race.ini and shows it.
//
// A test drive's lap counts for nothing: no record, no medal, no progress
// (the track may still change under it). The race marks its result as a test
// drive's (shared/race_result.h); the launcher drops such a result unseen.
// No window, no Qt.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/process.h"
#include "shared/track_rules.h"
#include "track_document.h"

namespace dravo::editor {

// The cars a test drive can take, in the launcher's order (car 1..3).
std::array<std::string, 3> TestDriveCarNames();

struct TestDriveStart {
  bool saved = false;  // the track is on the disk as the editor holds it
  bool started = false;
  // What the player is told: why the track was not driven (a broken rule, a
  // bad name, a file that could not be written, a race that would not start).
  std::string message;
  std::optional<shared::TrackFault> fault;  // the broken rule, to mark on the grid
};

// Saves `doc` as Maps/<name>.race_map (SaveTrack, with its checks), writes
// race.ini for a free race on it with car `car` (0..2) stamped at
// `secondsOfDay`, and starts the race of `programFolder` with `starter`. A
// track that fails the race's rules is not saved and not driven. A result of
// a race from the menu still waiting in race.ini is never written over: the
// player is asked to open the menu first. When the race does not start,
// race.ini is taken back.
TestDriveStart StartTestDrive(const std::filesystem::path& appFolder, const std::filesystem::path& programFolder,
                              const std::string& name, TrackDocument& doc, int car,
                              platform::ProcessStarter& starter, int secondsOfDay);

// A test drive's result as the editor shows it.
struct TestDriveReport {
  std::string text;  // "Test drive: best lap 0:41.27."
  int car = -1;      // 0..2, the car driven (-1 when the result names none)
};

// After the race came back: when race.ini holds a test drive's result, what
// the status bar says of it, and race.ini is removed so that the launcher
// finds nothing. nullopt, and race.ini left as it is, for anything else (a
// menu race's result is the launcher's).
std::optional<TestDriveReport> TakeTestDriveResult(const std::filesystem::path& appFolder);

}  // namespace dravo::editor
