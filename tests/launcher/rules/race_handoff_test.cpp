// The settings form of race.ini as the launcher hands a race over: the values
// the race program finds in it, and a real headless race started on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "launcher/launcher.h"
#include "launcher/shell/settings.h"
#include "race/core/settings.h"
#include "shared/launch_stamp.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"
#include "support/race_harness.h"
#include "support/file_size_limit.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;

constexpr int16_t TrackKey = 2;  // the track's key is its number of trees
// Times count 256 to the second: 40000 / 256 = 156.25 seconds.
constexpr int32_t SpiderRecord = 40000;  // 2:36.25

int Now() { return shared::SecondsOfDay(std::chrono::system_clock::now()); }

// The test track with a record for car 2 ("Spider").
void WriteTrackWithRecord(GameFolder& game) {
  auto track = dravo::testing::DefaultTrack();
  // The slot below is encoded with this key, so a test track with another number of trees could
  // not give the record back. A failed ASSERT in a helper leaves only the helper, and the calling
  // test runs on.
  ASSERT_EQ(track.trees.size(), static_cast<size_t>(TrackKey));
  const auto slot = shared::EncodeRecordSlot("Ada", SpiderRecord, shared::RecordSlotKey(TrackKey, 2));
  // Car 2's slot begins 16 bytes into the records.
  std::copy(slot.begin(), slot.end(), track.records.begin() + 16);
  game.WriteTrack("test", track);
}

// selectedCar counts from 0, whereas the file and the record slots count cars from 1. The Spider
// is therefore 1 here and "CarType, 2" in race.ini.
LauncherState SpiderState() {
  LauncherState s;
  s.selectedCar = 1;
  s.carName = "Spider";
  return s;
}

// Read in binary so that the line ends stay "\r\n" for the exact comparison. A file that cannot be
// opened gives an empty string.
std::string ReadRaceIni(const GameFolder& game) {
  std::ifstream in(game.Path("race.ini"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value the race program's reader finds for `key`.
std::string Value(const std::string& text, std::string_view key) {
  // Goes through the shared line functions and not a search of its own, so the tests see what a
  // reader of the file gets. Blanks around the value are trimmed; a key that is absent gives a
  // text no test expects as a value.
  auto v = shared::FindSettingValue(shared::SplitSettingLines(text), key);
  return v ? std::string(shared::TrimSpaces(*v)) : "<missing>";
}

TEST(RaceHandOff, WritesTheTwentySevenLinesThenTheGhostAndRestartLinesInTheirExactForm) {
  GameFolder game;
  WriteTrackWithRecord(game);
  LauncherState s = SpiderState();
  s.options.value = {2, 1, 0, 1, 4, 1, 2, 0};
  // Nine of these codes fill the key lines from KeyAcsel to KeyScreen in this order. The tenth,
  // 82, is the restart key and comes at the very end, after the Ghost line.
  s.keyCodes = {87, 83, 65, 68, 17, 81, 69, 86, 44, 82};
  // Taken once and used for writing and checking, so a second that passes in between cannot change
  // the outcome.
  const int now = Now();
  ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", now));
  const std::string text = ReadRaceIni(game);
  const std::string expectedTail =
      "MapFileName, \\Maps\\test.race_map\r\n"
      "Record, 40000\r\n"
      "ControlTime, 40000\r\n"
      "CarFileName, \\Cars\\Spider.x\r\n"
      "ScreenWidth, 1024 \r\n"
      "ScreenHeight, 768 \r\n"
      "SetupPanel, 0 \r\n"
      "ScreenBPP, 32 \r\n"
      "DetailWorld, 1 \r\n"
      "DetailSky, 1 \r\n"
      "HardwareTL, 0 \r\n"
      "KeyAcsel, 87 \r\n"
      "KeyBreak, 83 \r\n"
      "KeyLeft, 65 \r\n"
      "KeyRight, 68 \r\n"
      "KeyHandBreak, 17 \r\n"
      "KeyGearUp, 81 \r\n"
      "KeyGearDown, 69 \r\n"
      "KeyCameraPos, 86 \r\n"
      "KeyScreen, 44 \r\n"
      "CarType, 2 \r\n"
      "AutoGear, 0 \r\n"
      "Sens, 0.0015378997759346 \r\n"
      "CameraPos, 0\r\n"
      "SoundVol, 40 \r\n"
      "LapCount,-1 \r\n"
      "Ghost, 0 \r\n"
      "KeyRestart, 82 \r\n";
  // The first line depends on the time of day, so it is cut off and checked apart from the fixed
  // rest.
  const size_t firstLineEnd = text.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  // Compared byte for byte, including the blank that many lines have before their end and the
  // missing one after "LapCount,".
  EXPECT_EQ(text.substr(firstLineEnd + 2), expectedTail);
  // The stamp line: "Dravo, " and a whole number the race program accepts now.
  const std::string stampLine = text.substr(0, firstLineEnd);
  // rfind with position 0 only matches at the start, so this is a test for the prefix.
  ASSERT_EQ(stampLine.rfind("Dravo, ", 0), 0u) << stampLine;
  const auto lines = shared::SplitSettingLines(text);
  // The number starts after the 7 characters of "Dravo, "; stoi throws if none is there. The stamp
  // is checked together with the lines it covers, not on its own.
  EXPECT_TRUE(shared::CheckLaunchStamp(std::stoi(stampLine.substr(7)), shared::LinesCoveredByStamp(lines), now));
}

TEST(RaceHandOff, TheGhostOptionIsHandedToTheRace) {
  GameFolder game;
  for (int ghost : {0, 1, 2, 3}) {
    LauncherState s;
    s.options.Set(Option::Ghost, ghost);
    // All rounds use one folder, so each write also has to replace the race.ini of the round
    // before.
    ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));
    EXPECT_EQ(Value(ReadRaceIni(game), "Ghost"), std::to_string(ghost));
    // The race takes it, and the settings it always read as before.
    race::Race race;
    race.platform.appFolder = game.Root();
    race::ReadRaceSettings(race);
    EXPECT_EQ(race.settings.Ghost, static_cast<shared::GhostChoice>(ghost));
    // A new state is not in task mode, and a free race is written as -1 laps.
    EXPECT_EQ(race.settings.LapCount, -1);
  }
}

TEST(RaceHandOff, TheRestartKeyReboundInTheOptionsIsTheOneTheRaceReads) {
  GameFolder game;
  for (uint8_t key : {uint8_t{8}, uint8_t{82}, uint8_t{13}}) {
    LauncherState s;
    s.keyCodes[shared::RestartKeyIndex] = key;
    ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));
    race::Race race;
    race.platform.appFolder = game.Root();
    race::ReadRaceSettings(race);
    EXPECT_EQ(race.settings.KeyRestart, key);
    // Index 8 is the ninth key code, the last one before the restart key.
    EXPECT_EQ(race.settings.KeyScreen, s.keyCodes[8]) << "the nine keys before it read as before";
  }
}

TEST(RaceHandOff, ScreenSizeAndDashboardFollowTheResolution) {
  // The dashboard panel is switched on at 640 x 480 alone. Choice 6 has no size and is written as
  // 0 by 0.
  const struct {
    int resolution;
    const char *width, *height, *panel;
  } cases[] = {
      {0, "640", "480", "1"},   {1, "800", "600", "0"},   {2, "1024", "768", "0"},
      {3, "1280", "960", "0"},  {4, "1280", "1024", "0"}, {5, "1600", "1200", "0"},
      {6, "0", "0", "0"},  // "Desktop": no size, the screen's own
  };
  GameFolder game;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    LauncherState s;
    s.options.Set(Option::Screen, c.resolution);
    ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));
    const std::string text = ReadRaceIni(game);
    EXPECT_EQ(Value(text, "ScreenWidth"), c.width);
    EXPECT_EQ(Value(text, "ScreenHeight"), c.height);
    EXPECT_EQ(Value(text, "SetupPanel"), c.panel);
    // Looks for the line itself in the raw text, since a window line with the value 0 would be
    // wrong here too.
    EXPECT_EQ(text.find("Window,"), std::string::npos) << "full screen: no window line";
  }
  LauncherState s;
  s.options.Set(Option::Window, 1);
  ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));
  EXPECT_EQ(Value(ReadRaceIni(game), "Window"), "1");
}

TEST(RaceHandOff, TaskModeSetsLapsAndTheTaskTimeFreeRaceTheRecord) {
  // A task has two laps more than its level number: level 2 gives 4 laps. Its time is not a
  // formula of the laps: 58880 is 230 seconds for 4 laps, while 57600 is 225 seconds for 5. A free
  // race takes the record as its control time.
  const struct {
    const char* name;
    bool taskMode;
    int16_t level;
    const char *laps, *controlTime;
  } cases[] = {
      {"task at level 0", true, 0, "2", "30720"},
      {"task at level 2", true, 2, "4", "58880"},
      {"task at level 3", true, 3, "5", "57600"},
      {"free race at level 2", false, 2, "-1", "40000"},
  };
  GameFolder game;
  WriteTrackWithRecord(game);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherState s = SpiderState();
    s.taskMode = c.taskMode;
    s.progressLevel = c.level;
    ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));
    const std::string text = ReadRaceIni(game);
    EXPECT_EQ(Value(text, "LapCount"), c.laps);
    EXPECT_EQ(Value(text, "ControlTime"), c.controlTime);
    // The record line stays the track's own in task mode as well; only ControlTime changes.
    EXPECT_EQ(Value(text, "Record"), "40000");
  }
}

TEST(RaceHandOff, ATaskAfterTheLastLevelIsNotWritten) {
  GameFolder game;
  LauncherState s;
  s.taskMode = true;
  // Levels 0 to 3 have a task, so 4 is the first one without. The call has to fail before it
  // leaves a file behind.
  s.progressLevel = 4;
  EXPECT_FALSE(WriteRaceSettings(s, game.Root(), "test", Now()));
  EXPECT_FALSE(game.HasRaceIni());
}

TEST(RaceHandOff, WithoutARecordToReadTheRaceIsAgainstTheTimeCap) {
  GameFolder game;
  LauncherState s;
  ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "no such track", Now()));
  // The cap is 153344 / 256 = 599 seconds, or 9:59, and it stands in for both the record and the
  // control time.
  EXPECT_EQ(Value(ReadRaceIni(game), "Record"), "153344");
  EXPECT_EQ(Value(ReadRaceIni(game), "ControlTime"), "153344");
}

TEST(RaceHandOff, SensitivityAsWrittenInTheFile) {
  const struct {
    int slider;
    double sens;
  } cases[] = {{0, 0.00091}, {2, 0.00154}, {4, 0.0026}};
  GameFolder game;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    LauncherState s;
    s.options.Set(Option::Sens, c.slider);
    ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));
    const double written = shared::ParsePlainNumber(Value(ReadRaceIni(game), "Sens"));
    // A coarse check against rounded values, for instance 0.0007 * 1.3^3 = 0.001538 at slider 2;
    // the finer one follows below.
    EXPECT_NEAR(written, c.sens, 0.000005);
    // Fifteen significant digits of 0.0007f * 1.3f^(slider + 1) formed in double.
    const double exact = double{0.0007f} * std::pow(double{1.3f}, c.slider + 1);
    EXPECT_NEAR(written, exact, exact * 1e-14);
  }
}

TEST(RaceHandOff, VolumeGearboxAndDetailReachTheirKeys) {
  GameFolder game;
  LauncherState s;
  // The fifth value is the volume in steps of ten, so 10 becomes "100".
  s.options.value = {1, 0, 1, 0, 10, 0, 0};
  ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));
  const std::string text = ReadRaceIni(game);
  EXPECT_EQ(Value(text, "SoundVol"), "100");
  EXPECT_EQ(Value(text, "AutoGear"), "1");
  EXPECT_EQ(Value(text, "DetailWorld"), "0");
  EXPECT_EQ(Value(text, "DetailSky"), "0");
  EXPECT_EQ(Value(text, "ScreenBPP"), "16");
  EXPECT_EQ(Value(text, "CarType"), "1");
  EXPECT_EQ(Value(text, "CarFileName"), "\\cars\\arrow.x");  // the reader lower-cases
}

TEST(RaceHandOff, FailedWriteKeepsTheOldFileAndSaysSo) {
  GameFolder game;
  game.WriteRaceIniText("old settings\r\n");
  {
    // The limit ends with the inner block, before the file is read back. The old text can only
    // survive if the new one never overwrites it in place.
    dravo::testing::FileSizeLimit full(4);  // the disk takes no more
    EXPECT_FALSE(WriteRaceSettings(LauncherState{}, game.Root(), "test", Now()));
  }
  EXPECT_EQ(ReadRaceIni(game), "old settings\r\n");
}

// The race program itself takes the file: it gets past reading its settings
// into the race loop and ends normally when the player quits.
TEST(RaceHandOff, TheRaceProgramAcceptsTheFileAndRaces) {
  const struct {
    const char* name;
    bool taskMode;
    int resolution;
    int car;
  } cases[] = {
      {"free race, 1024 x 768, Arrow", false, 2, 0},
      {"task at level 1, 640 x 480, Spider", true, 0, 1},
      {"free race, 1600 x 1200, Vulcan", false, 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no settings or result of an earlier race can be mistaken for
    // this one's.
    GameFolder game;
    WriteTrackWithRecord(game);
    LauncherState s;
    s.taskMode = c.taskMode;
    s.progressLevel = 1;
    s.selectedCar = static_cast<int16_t>(c.car);
    s.carName = CarNames[static_cast<size_t>(c.car)];
    s.options.Set(Option::Screen, c.resolution);
    ASSERT_TRUE(WriteRaceSettings(s, game.Root(), "test", Now()));

    HeadlessRace run(game);
    constexpr uint8_t Escape = 27, Yes = 89;
    bool raced = false, asked = false;
    // Plays the race by turns: accelerate from turn 1, ask to quit at turn 30, and answer yes once
    // the race clock has stopped. The flag asked keeps the answer from being given again on later
    // turns.
    run.everyTurn = [&](HeadlessRace& r, long turn) {
      if (r.race->RaceStage == 99) raced = true;
      if (turn == 1) r.keyboard.Press(s.keyCodes[0]);
      if (turn == 30) r.keyboard.Press(Escape);
      if (turn > 30 && !r.race->clock.RaceRunning && !asked) {
        asked = true;
        r.keyboard.Release(Escape);
        r.keyboard.Press(Yes);
      }
    };
    run.Run();
    // Settings still there without a result would mean that the race ended before it took them.
    EXPECT_FALSE(game.HasRaceIni() && !game.ReadResult()) << "settings left unread";
    auto result = game.ReadResult();
    ASSERT_TRUE(result);
    // Stage 1 is the refusal of the settings. It is checked before the general test for 0 so that
    // the failure names its cause.
    EXPECT_NE(result->stage, 1) << "the race refused the launcher's settings";
    EXPECT_EQ(result->stage, 0);
    EXPECT_TRUE(raced);
    EXPECT_TRUE(asked);
    EXPECT_EQ(result->carType, c.car + 1);
    // The task runs at level 1, so it has 1 + 2 = 3 laps.
    EXPECT_EQ(run.race->settings.LapCount, c.taskMode ? 3 : -1);
    // The test track holds a record for car 2 only, so the other cars have none to compare.
    if (c.car == 1) {
      EXPECT_EQ(run.race->settings.Record, SpiderRecord);
    }
  }
}

}  // namespace
}  // namespace dravo::launcher
