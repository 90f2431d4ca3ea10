// The editor's test drive: the race.ini it hands over, the tracks it refuses
// to drive, what it finds in race.ini when the race brings it back, and one
// whole test drive through the real race code.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"
#include "launcher/launcher.h"
#include "launcher/records/records.h"
#include "launcher/shell/settings.h"
#include "platform/system/files.h"
#include "race/core/race_types.h"
#include "shared/launch_stamp.h"
#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/race_result.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"
#include "support/race_harness.h"
#include "test_drive.h"
#include "track_edits.h"

namespace dravo::editor {
namespace {

namespace fs = std::filesystem;
using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;
using dravo::testing::RecordingStarter;

// Follows race.ini through a test drive. StartTestDrive saves the track, writes the settings there
// and starts the race; the race leaves its result in the same file, and TakeTestDriveResult picks
// it up. Since the launcher uses that file as well, many checks are about who may replace or
// remove it. The helpers build and read its contents, and the last test joins both halves with an
// autopilot at the keyboard. The editor's cars count from 0, those in a result from 1.
constexpr int Arrow = 0, Spider = 1, Vulcan = 2;

// Reports failure for any start but counts the attempts, so a test can tell a refused start from
// one that was not tried.
class RefusingStarter final : public platform::ProcessStarter {
 public:
  bool Start(const fs::path&, const std::string&) override {
    ++tries;
    return false;
  }
  int tries = 0;
};

int Now() { return shared::SecondsOfDay(std::chrono::system_clock::now()); }

std::vector<std::string> RaceIniLines(const GameFolder& game) {
  const auto bytes = game.RaceIniBytes();
  // A missing file gives no lines, so a check on their number fails instead of a null being read.
  if (!bytes) return {};
  return shared::SplitSettingLines(std::string(bytes->begin(), bytes->end()));
}

// A line's value as the race reads it: lower case, spaces around it dropped.
std::string Value(const std::vector<std::string>& lines, std::string_view key) {
  // A key that is not there yields a text no setting has, so the comparison fails with a readable
  // message.
  return std::string(shared::TrimSpaces(shared::FindSettingValue(lines, key).value_or("(missing)")));
}

// A race result as the race writes it: `blockName` keyed with `key`.
std::vector<uint8_t> ResultBytes(int16_t stage, int16_t car, std::string_view blockName, int32_t bestLap,
                                 int32_t total, int16_t key, const std::string& trackPath) {
  // Stage and car take two bytes each, low byte first, then come the record block, four bytes of
  // total time and the path. The path has neither a length nor an end mark: it runs to the end of
  // the file.
  std::vector<uint8_t> b;
  shared::PutLe16(b, static_cast<uint16_t>(stage));
  shared::PutLe16(b, static_cast<uint16_t>(car));
  const auto block = shared::EncodeRecordSlot(blockName, bestLap, key);
  b.insert(b.end(), block.begin(), block.end());
  // A total of -1, used when the laps were not all driven, is stored as four bytes of FF.
  shared::PutLe32(b, static_cast<uint32_t>(total));
  b.insert(b.end(), trackPath.begin(), trackPath.end());
  return b;
}

// The player of each case: a first start without Kesh.ini, or one who changed
// everything the options offer.
launcher::LauncherState ChangedPlayer() {
  launcher::LauncherState p;
  p.options.Set(launcher::Option::Screen, 3);
  p.options.Set(launcher::Option::BPP, 0);
  p.options.Set(launcher::Option::Det, 0);
  p.options.Set(launcher::Option::Vol, 7);
  p.options.Set(launcher::Option::Gear, 1);
  p.options.Set(launcher::Option::Sens, 4);
  // The first test looks for this one in race.ini, where a first start has 1.
  p.options.Set(launcher::Option::Ghost, 0);
  p.keyCodes = {87, 83, 65, 68, 16, 69, 81, 86, 122, 46};
  p.progressLevel = 4;
  return p;
}

TEST(TrackEditorTestDrive, WritesTheMenusRaceIniPlusTheReturnLineAndStartsTheRace) {
  struct Case {
    const char* name;
    bool keshIni;  // else a first start: the launcher's defaults
    int car;
  };
  for (const Case& c : {Case{"a first start with the Arrow", false, Arrow},
                        Case{"a player's own settings with the Spider", true, Spider},
                        Case{"a player's own settings with the Vulcan", true, Vulcan}}) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    launcher::LauncherState player = c.keshIni ? ChangedPlayer() : launcher::LauncherState{};
    // StartTestDrive is given a folder and no player, so these settings can reach it only through
    // the saved file. Without that file the launcher's defaults are expected.
    if (c.keshIni) ASSERT_TRUE(launcher::SaveSettings(player, game.Root()));
    TrackEditor ed(NewTrack("test"));
    RecordingStarter starter;
    // Taken once and used for the start, the menu's text and the stamp check, so a clock that
    // moves on during the test changes nothing.
    const int second = Now();

    // The program folder differs from the game folder here, which shows that the race is started
    // from the one and the track saved in the other.
    const TestDriveStart r =
        StartTestDrive(game.Root(), game.Path("bin"), "loop", ed.DocumentForSave(), c.car, starter, second);
    ASSERT_TRUE(r.started) << r.message;
    EXPECT_TRUE(r.saved);
    EXPECT_TRUE(fs::exists(game.Path("Maps/loop.race_map"))) << "saved before it is driven";
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].first, game.Path("bin") / platform::ProgramFileName("race"));
    EXPECT_EQ(starter.started[0].second, "");

    // The menu's own race.ini for this track and car, and one line more.
    player.selectedCar = static_cast<int16_t>(c.car);
    // The menu's text takes the car from the player, so both its number and its name have to be
    // set before it is built.
    player.carName = launcher::CarNames[static_cast<size_t>(c.car)];
    const auto menuText = launcher::RaceSettingsText(player, game.Root(), "loop", second);
    ASSERT_TRUE(menuText);
    const auto menuLines = shared::SplitSettingLines(*menuText);
    const auto lines = RaceIniLines(game);
    ASSERT_EQ(lines.size(), menuLines.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1),
              std::vector<std::string>(menuLines.begin() + 1, menuLines.end()));
    EXPECT_EQ(lines.back(), "Return, editor");
    EXPECT_EQ(Value(lines, "MapFileName"), "\\maps\\loop.race_map");
    EXPECT_EQ(Value(lines, "CarFileName"),
              "\\cars\\" + shared::LowerAscii(launcher::CarNames[static_cast<size_t>(c.car)]) + ".x");
    EXPECT_EQ(Value(lines, "LapCount"), "-1") << "a free race";
    EXPECT_EQ(Value(lines, "Ghost"), c.keshIni ? "0" : "1");
    // The stamp covers the return line too: the race accepts the file as it is.
    const auto stamp = shared::FindSettingValue(lines, "Dravo");
    ASSERT_TRUE(stamp);
    // The stamp is checked against the second given at the start, so the outcome does not depend
    // on how long the test took.
    EXPECT_TRUE(shared::CheckLaunchStamp(static_cast<int32_t>(shared::ParsePlainNumber(*stamp)),
                                         shared::LinesCoveredByStamp(lines), second));
  }
}

TEST(TrackEditorTestDrive, ATrackThatBreaksTheRacesRulesIsNeitherSavedNorDriven) {
  struct Case {
    const char* name;
    std::function<void(TrackEditor&)> breakIt;
    const char* said;
  };
  // Each edit breaks one rule of a track that the test above drives unchanged: road over the start
  // cell, road over the checkpoint, or grass over the building. The last field is a word the
  // message must contain, which ties the refusal to that rule.
  for (const Case& c : {Case{"no start cell", [](TrackEditor& ed) { ed.PaintCell(11, 30, cell::Road); },
                             "start/finish cell"},
                        Case{"no checkpoint", [](TrackEditor& ed) { ed.PaintCell(52, 30, cell::Road); },
                             "checkpoint"},
                        Case{"no building", [](TrackEditor& ed) { ed.FillCells(30, 30, 33, 33, cell::Grass); },
                             "door"}}) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    TrackEditor ed(NewTrack("test"));
    c.breakIt(ed);
    RecordingStarter starter;
    const TestDriveStart r =
        StartTestDrive(game.Root(), game.Root(), "loop", ed.DocumentForSave(), Arrow, starter, Now());
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.saved);
    ASSERT_TRUE(r.fault) << "the broken rule, to mark on the grid";
    EXPECT_NE(r.message.find("Not driven"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(c.said), std::string::npos) << r.message;
    // The rules have to be checked before anything is written: a later refusal would leave a
    // broken track or a race.ini behind.
    EXPECT_TRUE(starter.started.empty());
    EXPECT_FALSE(game.HasRaceIni());
    EXPECT_FALSE(fs::exists(game.Path("Maps/loop.race_map")));
  }
}

TEST(TrackEditorTestDrive, WhatRaceIniHoldsBeforehandIsReplacedOnlyWhenNobodyNeedsIt) {
  const std::string path = "\\maps\\test.race_map";
  const int16_t key = 2;  // the test track's tree count
  struct Case {
    const char* name;
    std::vector<uint8_t> held;
    bool driven;
  };
  const std::string staleSettings = "Dravo, 123\r\nMapFileName, \\Maps\\test.race_map\r\n";
  // The two results differ in nothing but the name of their block, so that name alone decides
  // between replacing the file and keeping it.
  for (const Case& c : {
           Case{"nothing", {}, true},
           Case{"settings whose race never started", {staleSettings.begin(), staleSettings.end()}, true},
           Case{"an earlier test drive's result", ResultBytes(0, 1, shared::TestDriveBlockName, 9000, -1, key, path),
                true},
           Case{"a menu race's result: the launcher's record", ResultBytes(0, 1, "BestTime", 9000, -1, key, path),
                false},
       }) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    // No bytes means that no file is written at all, which is not the same as an empty one.
    if (!c.held.empty()) game.WriteFile("race.ini", c.held);
    TrackEditor ed(NewTrack("test"));
    RecordingStarter starter;
    const TestDriveStart r =
        StartTestDrive(game.Root(), game.Root(), "loop", ed.DocumentForSave(), Arrow, starter, Now());
    EXPECT_EQ(r.started, c.driven) << r.message;
    EXPECT_EQ(starter.started.size(), c.driven ? 1u : 0u);
    if (!c.driven) {
      // All bytes are compared, since this file still holds a lap time that the launcher has yet
      // to collect.
      EXPECT_EQ(game.RaceIniBytes(), c.held) << "kept for the menu";
      EXPECT_NE(r.message.find("Start Dravo"), std::string::npos) << r.message;
    } else {
      // None of the earlier contents ends with this line, so finding it shows that the file was
      // replaced.
      EXPECT_EQ(RaceIniLines(game).back(), "Return, editor");
    }
  }
}

TEST(TrackEditorTestDrive, ARaceThatDoesNotStartTakesItsRaceIniBack) {
  GameFolder game;
  TrackEditor ed(NewTrack("test"));
  RefusingStarter starter;
  const TestDriveStart r =
      StartTestDrive(game.Root(), game.Root(), "loop", ed.DocumentForSave(), Arrow, starter, Now());
  // One attempt shows that the start got as far as launching, so the missing race.ini below was
  // taken back and not merely left unwritten.
  EXPECT_EQ(starter.tries, 1);
  EXPECT_FALSE(r.started);
  EXPECT_TRUE(r.saved) << "the track itself is saved";
  EXPECT_NE(r.message.find("could not be started"), std::string::npos) << r.message;
  EXPECT_FALSE(game.HasRaceIni()) << "no settings left to be taken for a result";
}

TEST(TrackEditorTestDrive, BackFromTheRaceTheEditorTakesOnlyATestDrivesResult) {
  const std::string path = "\\maps\\test.race_map";
  const int16_t key = 2;
  struct Case {
    const char* name;
    std::vector<uint8_t> held;
    std::optional<std::string> shown;  // nullopt: not the editor's, left in race.ini
    int car = -1;
  };
  const std::string settings = "Dravo, 123\r\nMapFileName, \\Maps\\test.race_map\r\n";
  // A best lap equal to the time cap means that no lap was finished. In the graphics case the key
  // is 0, because the tree count it is made from is known only once the track is read.
  for (const Case& c : {
           // Times are in 1/256 s and hundredths are cut, not rounded: 10567 / 256 is 41.277,
           // shown as 0:41.27, and 31000 / 256 is 121.09, shown as 2:01.09. Car 2 in the file is
           // the editor's 1.
           Case{"a lap driven with the Spider", ResultBytes(0, 2, shared::TestDriveBlockName, 10567, -1, key, path),
                "Test drive: best lap 0:41.27.", Spider},
           Case{"quit before a lap", ResultBytes(0, 3, shared::TestDriveBlockName, race::kTimeCap, -1, key, path),
                "Test drive: no lap completed.", Vulcan},
           Case{"laps to the end", ResultBytes(0, 1, shared::TestDriveBlockName, 10567, 31000, key, path),
                "Test drive: best lap 0:41.27, all laps in 2:01.09.", Arrow},
           Case{"the graphics failed before the track was read",
                ResultBytes(2, 1, shared::TestDriveBlockName, race::kTimeCap, -1, 0, path),
                "Test drive: the race stopped while starting the graphics.", Arrow},
           Case{"a menu race's result", ResultBytes(0, 1, "BestTime", 10567, -1, key, path), std::nullopt},
           Case{"settings not yet read", {settings.begin(), settings.end()}, std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteFile("race.ini", c.held);
    const auto report = TakeTestDriveResult(game.Root());
    // Both must agree before either is read: the lines below look into the report and the expected
    // text.
    ASSERT_EQ(report.has_value(), c.shown.has_value());
    if (report) {
      EXPECT_EQ(report->text, *c.shown);
      EXPECT_EQ(report->car, c.car);
      // Taking the result also removes the file; if it stayed, the launcher could come upon it
      // later.
      EXPECT_FALSE(game.HasRaceIni()) << "the launcher finds nothing";
    } else {
      EXPECT_EQ(game.RaceIniBytes(), c.held) << "left for the launcher";
    }
  }
  GameFolder none;
  EXPECT_FALSE(TakeTestDriveResult(none.Root()));
}

// The whole loop through the race's own code: the editor hands over, the race
// drives a lap and goes back to the editor with the track's name, the editor
// shows the lap; the track's records and ghosts are as they were.
TEST(TrackEditorTestDrive, ALapDrivenInATestDriveIsShownByTheEditorAndCountsForNothing) {
  GameFolder game;
  TrackEditor ed(NewTrack("test"));
  RecordingStarter editorStarter;
  ASSERT_TRUE(StartTestDrive(game.Root(), game.Root(), "Loop", ed.DocumentForSave(), Arrow, editorStarter, Now())
                  .started);
  // Read after the track is saved and before it is driven, to compare with the record afterwards.
  // Car 1 is the Arrow in this numbering.
  const auto recordBefore = launcher::ReadRecord(game.Root(), "\\Maps\\Loop.race_map", 1);

  HeadlessRace run(game);
  run.window.maxPumps = 200000;
  // Kept outside the callback, because one pilot has to drive the whole lap while the callback
  // runs anew each turn.
  std::unique_ptr<race::autopilot::Pilot> pilot;
  long lapDoneAt = 0;
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    race::Race& race = *r.race;
    // The best lap stays at the time cap until a lap is finished, so the first turn below it marks
    // the end of the drive. The turn is noted once, and the keys the pilot was holding are let go
    // before Escape is pressed.
    if (lapDoneAt == 0 && race.clock.BestLapTime < race::kTimeCap) {
      lapDoneAt = turn;
      r.keyboard.ReleaseAll();
      r.keyboard.Press(27);  // Escape: the quit question
    }
    if (lapDoneAt != 0) {
      // Escape stays down for some turns so that the race can see it before the answer comes. If
      // the lap ends at turn 1000, Escape is held to turn 1005 and Y from 1006. The return keeps
      // the pilot off the keys.
      if (turn > lapDoneAt + 5) r.keyboard.Release(27), r.keyboard.Press(89);  // Y
      return;
    }
    // The pilot is made and asked for keys only while the race is on, not during loading or the
    // start.
    if (race.RaceStage != race::stage::Racing) return;
    if (!pilot) pilot = std::make_unique<race::autopilot::Pilot>(race, race::autopilot::Options{.laps = 1});
    pilot->Decide(r.keyboard);
  };
  EXPECT_EQ(run.Run(), 0);
  // Without a pilot the race never reached the racing stage, and the lap time read next would mean
  // nothing.
  ASSERT_TRUE(pilot && pilot->HasRoute());
  const int32_t lap = run.race->clock.BestLapTime;
  ASSERT_LT(lap, race::kTimeCap) << "a lap was driven";

  // This is the race's own starter, separate from the editor's above: its single start is the way
  // back to the editor.
  ASSERT_EQ(run.starter.started.size(), 1u);
  EXPECT_EQ(run.starter.started[0].first, game.Root() / platform::ProgramFileName("te"));
  EXPECT_EQ(shared::LowerAscii(run.starter.started[0].second), "loop") << "the track's name";

  const auto report = TakeTestDriveResult(game.Root());
  ASSERT_TRUE(report);
  // The expected text is made from the race's own clock, so it holds for whatever lap the pilot
  // drives.
  EXPECT_EQ(report->text, "Test drive: best lap " + shared::TimeToText(lap) + ".");
  EXPECT_EQ(report->car, Arrow);
  EXPECT_FALSE(game.HasRaceIni());
  const auto recordAfter = launcher::ReadRecord(game.Root(), "\\Maps\\Loop.race_map", 1);
  // Both records must have been readable, or the comparison of their times would look into an
  // empty value.
  ASSERT_TRUE(recordBefore && recordAfter);
  EXPECT_EQ(recordAfter->time, recordBefore->time) << "no record from a test drive";
  for (const auto& e : fs::directory_iterator(game.Path("Maps")))
    EXPECT_EQ(e.path().string().find("ghost"), std::string::npos) << "no ghost kept: " << e.path();
}

}  // namespace
}  // namespace dravo::editor
