// Where a race goes when it ends: back to the track editor with the raced
// track after a test drive ("Return, editor" in race.ini), to the launcher
// otherwise, and never to a program the file names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/process.h"
#include "race/core/race_main.h"
#include "shared/launch_stamp.h"
#include "shared/race_ini.h"
#include "shared/race_result.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;
using testing::GameFolder;
using testing::HeadlessRace;

constexpr uint8_t Escape = 27;

// race.ini as the launcher writes it for the test track, with `extraLine`
// (when not empty) after its last line, stamped now unless `stale`.
void WriteRaceIniWith(GameFolder& game, const std::string& extraLine, bool stale = false) {
  auto values = game.DefaultRaceIni();
  values.lapCount = 0;  // the first Escape ends the race
  std::vector<std::string> lines = shared::RaceIniLinesWithoutStamp(values);
  if (!extraLine.empty()) lines.push_back(extraLine);
  const int now = shared::SecondsOfDay(std::chrono::system_clock::now());
  const int written = stale ? (now + shared::SecondsPerDay - 3600) % shared::SecondsPerDay : now;
  game.WriteRaceIniText(shared::FormatStampedSettings(lines, written));
}

struct Started {
  std::string program;  // file name
  std::string argument;
  bool operator==(const Started&) const = default;
};

std::vector<Started> RunToTheEnd(GameFolder& game) {
  HeadlessRace run(game);
  run.everyTurn = [](HeadlessRace& r, long turn) {
    if (turn == 20) r.keyboard.Press(Escape);
  };
  EXPECT_EQ(run.Run(), 0);
  std::vector<Started> started;
  for (const auto& [program, argument] : run.starter.started) {
    EXPECT_EQ(program.parent_path(), game.Root()) << "a program of the game's own folder";
    started.push_back({program.filename().string(), argument});
  }
  return started;
}

TEST(RaceTestDrive, TheRaceGoesBackToTheEditorWithTheTrackOnlyForTheReturnWord) {
  const Started launcher{platform::ProgramFileName("Dravo"), ""};
  const Started editor{platform::ProgramFileName("te"), "test"};
  struct Case {
    const char* name;
    std::string line;
    Started expected;
  };
  for (const Case& c : {
           Case{"a race from the menu has no return line", "", launcher},
           Case{"the editor's test drive", "Return, editor", editor},
           Case{"the word in any letter case and spacing", "RETURN,   Editor  ", editor},
           Case{"the launcher named", "Return, launcher", launcher},
           Case{"an empty value", "Return,", launcher},
           Case{"a path is no program to run", "Return, /bin/sh", launcher},
           Case{"a path ending in the word", "Return, ../tmp/editor", launcher},
           Case{"a command after the word", "Return, editor; rm -rf ~", launcher},
       }) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    WriteRaceIniWith(game, c.line);
    EXPECT_EQ(RunToTheEnd(game), std::vector<Started>{c.expected});
    ASSERT_TRUE(game.ReadResult()) << "the result is written either way";
  }
}

TEST(RaceTestDrive, AFailedTestDriveStillGoesBackToTheEditor) {
  // A stale launch stamp fails the settings stage: the editor, not the
  // launcher, hears of it.
  GameFolder game;
  WriteRaceIniWith(game, "Return, editor", /*stale=*/true);
  EXPECT_EQ(RunToTheEnd(game), (std::vector<Started>{{platform::ProgramFileName("te"), "test"}}));
  const auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, stage::Settings);
  EXPECT_TRUE(shared::IsTestDriveResult(result->bytes, 0));
}

TEST(RaceTestDrive, OnlyATestDrivesResultIsMarkedAsOne) {
  for (const bool testDrive : {false, true}) {
    SCOPED_TRACE(testDrive ? "test drive" : "race from the menu");
    GameFolder game;
    WriteRaceIniWith(game, testDrive ? "Return, editor" : "");
    RunToTheEnd(game);
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, 0);
    const int16_t key = 2;  // the test track's two trees
    EXPECT_EQ(shared::IsTestDriveResult(result->bytes, key), testDrive);
    EXPECT_EQ(result->DecodeBest(key).first,
              std::string(testDrive ? shared::TestDriveBlockName : shared::RaceResultBlockName));
  }
}

}  // namespace
}  // namespace dravo::race
