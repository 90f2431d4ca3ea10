/*
 * Hands a track to the race program and takes the result back, with race.ini as the channel in
 * both directions. StartTestDrive looks at what the file holds, saves the track, writes the
 * settings and starts the race; TakeTestDriveResult later reads the result and removes the file.
 * Both sort the contents through WhatRaceIniHolds, which keeps a menu race's result from being
 * overwritten or consumed. No state is held in memory between the two calls.
 */
#include "test_drive.h"

#include <system_error>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/records/records.h"
#include "launcher/shell/settings.h"
#include "platform/system/files.h"
#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/race_result.h"
#include "shared/race_time.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"

namespace dravo::editor {

namespace fs = std::filesystem;

namespace {

// What race.ini holds when the editor looks at it.
enum class RaceIniHolds { Nothing, Settings, TestDriveResult, MenuResult };

// The track path at the end of a result ("\Maps\<file>" as race.ini named it).
std::string ResultTrackPath(const std::vector<uint8_t>& result) {
  // Without this test a result shorter than the header would put the start of the range behind its
  // end.
  if (result.size() <= shared::RaceResultHeaderSize) return {};
  return std::string(result.begin() + shared::RaceResultHeaderSize, result.end());
}

// Bytes that are neither empty nor settings are taken for a result, and for a menu race's unless
// they prove to be a test drive's. Unknown contents are therefore kept rather than overwritten.
RaceIniHolds WhatRaceIniHolds(const fs::path& app, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return RaceIniHolds::Nothing;
  // The settings form starts with the launch stamp's line: settings whose race
  // never started, which nobody needs any more.
  const auto lines = shared::SplitSettingLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!lines.empty() && shared::MatchSettingLine(lines.front(), "Dravo")) return RaceIniHolds::Settings;
  const auto key = launcher::ReadTrackKey(app, ResultTrackPath(bytes));
  return shared::IsTestDriveResult(bytes, key.value_or(0)) ? RaceIniHolds::TestDriveResult : RaceIniHolds::MenuResult;
}

std::optional<fs::path> RaceIniPath(const fs::path& app) { return platform::ResolveGamePath(app, shared::RaceIniFileName); }

// What the race was doing when it stopped, by its stage code.
std::string StoppedWhile(int16_t stage) {
  switch (stage) {
    case 1: return "reading its settings";
    case 2: return "starting the graphics";
    case 3: return "loading the track";
    case 4: return "starting the car's physics";
    case 5: return "loading the car";
    case 6: return "starting the sound";
    case 7: return "checking the track file";
    case 99: return "racing";
    default: return "at stage " + std::to_string(stage);
  }
}

}  // namespace

std::array<std::string, 3> TestDriveCarNames() {
  return {launcher::CarNames[0], launcher::CarNames[1], launcher::CarNames[2]};
}

TestDriveStart StartTestDrive(const fs::path& app, const fs::path& programs, const std::string& name,
                              TrackDocument& doc, int car, platform::ProcessStarter& starter, int secondsOfDay) {
  TestDriveStart r;
  // Checked before the disk is touched, because car is used as an index into CarNames further
  // down.
  if (car < 0 || car >= static_cast<int>(launcher::CarNames.size())) {
    r.message = "Not driven: choose a car";
    return r;
  }
  const auto ini = RaceIniPath(app);
  if (!ini) {
    r.message = "Not driven: race.ini cannot be written in " + app.string();
    return r;
  }
  // Only a menu result stops the drive. Old settings or an earlier test drive's result are written
  // over below.
  if (const auto held = platform::ReadFileBytes(*ini); held && WhatRaceIniHolds(app, *held) == RaceIniHolds::MenuResult) {
    r.message = "Not driven: the result of a race from the menu is waiting in race.ini. Start Dravo once so that it "
                "is kept, then drive again.";
    return r;
  }

  // The track goes to disk before the settings that name it. A track whose picture could not be
  // written still counts as saved, so the drive goes on.
  const SaveResult saved = SaveTrack(app, name, doc);
  if (!saved.saved) {
    r.fault = saved.fault;
    r.message = saved.fault ? "Not driven. " + saved.message : "Not driven: " + saved.message;
    return r;
  }
  r.saved = true;

  // The player's options and keys as the menu has them (a fresh player's
  // without Kesh.ini), on a free race of this track.
  launcher::LauncherState player;
  // Loaded first, so that the race type and the car set below replace the player's stored choice.
  launcher::LoadSettings(player, app);
  player.taskMode = false;
  player.selectedCar = static_cast<int16_t>(car);
  player.carName = launcher::CarNames[static_cast<size_t>(car)];
  auto values = launcher::RaceSettingsValues(player, app, name);
  if (!values) {
    r.message = "Not driven: no settings for the race";
    return r;
  }
  values->returnTo = shared::ReturnTo::Editor;
  const std::string text = shared::FormatRaceIni(*values, secondsOfDay);
  if (auto written = platform::WriteFileAtomically(*ini, std::vector<uint8_t>(text.begin(), text.end())); !written) {
    r.message = "Not driven: race.ini could not be written (" + written.Reason() + ")";
    return r;
  }

  // race.ini is complete by now; the race may read it as soon as it runs.
  const fs::path race = programs / platform::ProgramFileName("race");
  if (!starter.Start(race, "")) {
    // Nobody will read the settings: take them back.
    std::error_code ec;
    fs::remove(*ini, ec);
    r.message = "Not driven: the race program " + race.string() + " could not be started";
    return r;
  }
  r.started = true;
  r.message = "Test drive started.";
  return r;
}

std::optional<TestDriveReport> TakeTestDriveResult(const fs::path& app) {
  const auto ini = RaceIniPath(app);
  const auto bytes = ini ? platform::ReadFileBytes(*ini) : std::nullopt;
  // A missing file, settings and a menu result all leave here, before the removal.
  if (!bytes || WhatRaceIniHolds(app, *bytes) != RaceIniHolds::TestDriveResult) return std::nullopt;
  const std::vector<uint8_t>& b = *bytes;
  // Read before it goes: the launcher must not find it.
  std::error_code ec;
  fs::remove(*ini, ec);

  TestDriveReport report;
  const int16_t carType = shared::Le16(b, 2);
  // The result counts cars from 1: type 2 becomes car 1. A type outside the range leaves car at
  // -1.
  if (carType >= 1 && carType <= static_cast<int>(launcher::CarNames.size())) report.car = carType - 1;
  const int16_t stage = shared::Le16(b, 0);
  // Any stage but 0 means that the race broke off, so its times are not looked at.
  if (stage != 0) {
    report.text = "Test drive: the race stopped while " + StoppedWhile(stage) + ".";
    return report;
  }
  shared::RecordSlot block{};
  // The slot fills bytes 4 to 19, right before the total time at 20.
  std::copy_n(b.begin() + 4, block.size(), block.begin());
  const auto key = launcher::ReadTrackKey(app, ResultTrackPath(b)).value_or(0);
  std::string blockName;
  int32_t bestLap = shared::kTimeCap;
  shared::DecodeRecordSlot(block, key, blockName, bestLap);
  // The decoded name shows whether the key fitted. If it did not, the slot is decoded again with
  // key 0, which replaces both the name and the lap.
  if (blockName != shared::TestDriveBlockName) shared::DecodeRecordSlot(block, 0, blockName, bestLap);
  const int32_t totalTime = shared::Le32(b, 20);
  // A lap of 0 or at the cap counts as none. The total time is judged separately, so it can be
  // added to either text.
  std::string text = bestLap > 0 && bestLap < shared::kTimeCap ? "Test drive: best lap " + shared::TimeToText(bestLap)
                                                                 : std::string("Test drive: no lap completed");
  if (totalTime > 0) text += ", all laps in " + shared::TimeToText(totalTime);
  report.text = text + ".";
  return report;
}

}  // namespace dravo::editor
