// race.ini in both directions: reading the settings form, writing the result.
#include <gtest/gtest.h>

#include <functional>

#include "race/core/settings.h"
#include "shared/launch_stamp.h"
#include "shared/race_ini.h"
#include "shared/record_slot.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

using testing::GameFolder;

// The launcher's lines for the fixture track, with `key`'s line replaced by `replacement`
// (several lines, or none to drop the key), stamped `now`.
std::string SettingsText(const GameFolder& game, const std::string& key,
                         const std::vector<std::string>& replacement, int now) {
  std::vector<std::string> lines;
  for (const auto& line : shared::RaceIniLinesWithoutStamp(game.DefaultRaceIni())) {
    // The comma keeps a key from matching a longer one that starts the same way. The replacement
    // goes in only where the default file has the key's line, so a key without one leaves the text
    // unchanged.
    if (!key.empty() && line.rfind(key + ",", 0) == 0)
      lines.insert(lines.end(), replacement.begin(), replacement.end());
    else
      lines.push_back(line);
  }
  // The stamp is made from the lines after the replacement, so a changed value still agrees with
  // it. A stamp of the default lines would make the stamp check reject the changed file.
  std::string text = "Dravo, " + std::to_string(shared::MakeLaunchStamp(lines, now)) + "\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

struct Reader {
  GameFolder game;
  Race race;
  int now = 40000;
  Reader() {
    race.platform.appFolder = game.Root();
    // The callback reads now through this on every call, so a Reader must stay where it was built:
    // a copy would still ask the first one. The fixed time keeps a stamp's age independent of when
    // the test runs.
    race.platform.wallClock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(now));
    };
  }
};

TEST(ReadRaceSettings, ReadsEveryKeyAsTheLauncherWritesIt) {
  Reader r;
  auto values = r.game.DefaultRaceIni();
  values.lapCount = 3;
  values.record = 5000;
  values.controlTime = 30720;
  values.carType = 2;
  values.carName = "Spider";
  values.keyCodes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  values.screenWidth = 1024;
  values.screenHeight = 768;
  values.bpp = 16;
  values.detailWorld = 0;
  values.detailSky = 1;
  values.hardwareTL = 0;
  values.setupPanel = 1;
  values.autoGear = 0;
  values.soundVol = 70;
  values.sens = shared::SensitivityForSlider(4);
  r.game.WriteRaceIni(values, r.now);
  ReadRaceSettings(r.race);
  const RaceSettings& s = r.race.settings;
  EXPECT_EQ(s.ScreenWidth, 1024);
  EXPECT_EQ(s.ScreenHeight, 768);
  EXPECT_EQ(s.ScreenBPP, 16);
  EXPECT_FALSE(s.DetailWorld);
  EXPECT_TRUE(s.DetailSky);
  EXPECT_FALSE(s.HardwareTL);
  EXPECT_TRUE(s.SetupPanel);
  EXPECT_FALSE(s.AutoGear);
  EXPECT_EQ(s.MapFileName, "\\maps\\test.race_map");
  EXPECT_EQ(s.trackPath, r.game.Path("Maps/test.race_map"));
  EXPECT_TRUE(s.trackPathRead);
  EXPECT_EQ(s.CarFileName, "\\cars\\spider.x");
  EXPECT_EQ(s.carPath, r.game.Path("Cars/Spider.x"));
  EXPECT_EQ(s.CarType, 2);
  EXPECT_EQ(s.CameraPos, 0);
  EXPECT_FLOAT_EQ(s.Sens, static_cast<float>(shared::SensitivityForSlider(4)));
  EXPECT_EQ(s.Record, 5000);
  EXPECT_EQ(s.ControlTime, 30720);
  // The fields stand in the order of keyCodes, which was filled with 1 to 10, so two swapped keys
  // fail the loop: KeyLeft is third and must hold 3.
  const uint8_t keys[10] = {s.KeyAcsel, s.KeyBreak, s.KeyLeft, s.KeyRight, s.KeyHandBreak,
                            s.KeyGearUp, s.KeyGearDown, s.KeyCameraPos, s.KeyScreen, s.KeyRestart};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(keys[k], k + 1);
  EXPECT_FLOAT_EQ(s.SoundVol, 70);
  EXPECT_EQ(s.LapCount, 3);
  // Reading also sets up the clock: the laps to go come from LapCount, and the best lap starts at
  // the cap, which stands for no lap yet, not at the record of 5000.
  EXPECT_EQ(r.race.clock.LapsLeft, 3);
  EXPECT_EQ(r.race.clock.BestLapTime, kTimeCap);
  EXPECT_FALSE(r.game.HasRaceIni());
}

TEST(ReadRaceSettings, LineEdgeCases) {
  struct Case {
    const char* name;
    std::string key;
    std::vector<std::string> lines;
    bool ok;
    std::function<void(const Race&)> check;
  };
  // The numeric rows sit at the edges of each field's type. 800.5 is a tie and goes to the even
  // 800, while 32767.5 rounds to 32768, one more than an int16 holds, and fails. 3e9 is over the
  // int32 limit of 2147483647, and 1e39 is over the largest float, about 3.4e38. Text without
  // digits reads as 0, which makes a boolean false. Ghost and KeyRestart fall back to a default
  // when missing or out of range, whereas KeyAcsel at 300 fails.
  const Case cases[] = {
      {"no spaces", "ScreenWidth", {"ScreenWidth,800"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.ScreenWidth, 800); }},
      {"trailing space", "ScreenWidth", {"ScreenWidth, 640 "}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.ScreenWidth, 640); }},
      {"other letter case", "ScreenWidth", {"  SCREENWIDTH,1280"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.ScreenWidth, 1280); }},
      {"space before comma", "ScreenWidth", {"ScreenWidth ,800"}, false, nullptr},
      {"key and comma only is skipped", "KeyLeft", {"KeyLeft,", "KeyLeft, 37 "}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.KeyLeft, 37); }},
      {"first line wins", "LapCount", {"LapCount, 3 ", "LapCount, 5 "}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.LapCount, 3); }},
      {"boolean 1", "AutoGear", {"AutoGear, 1 "}, true, [](const Race& r) { EXPECT_TRUE(r.settings.AutoGear); }},
      {"boolean -1", "AutoGear", {"AutoGear,-1 "}, true, [](const Race& r) { EXPECT_TRUE(r.settings.AutoGear); }},
      {"boolean 2", "AutoGear", {"AutoGear, 2 "}, true, [](const Race& r) { EXPECT_TRUE(r.settings.AutoGear); }},
      {"boolean 0", "AutoGear", {"AutoGear, 0 "}, true, [](const Race& r) { EXPECT_FALSE(r.settings.AutoGear); }},
      {"boolean text", "AutoGear", {"AutoGear, yes"}, true, [](const Race& r) { EXPECT_FALSE(r.settings.AutoGear); }},
      {"byte overflow", "KeyAcsel", {"KeyAcsel, 300 "}, false, nullptr},
      {"byte negative", "KeyAcsel", {"KeyAcsel,-1 "}, false, nullptr},
      {"int16 ties to even", "ScreenWidth", {"ScreenWidth, 800.5"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.ScreenWidth, 800); }},
      {"int16 overflow after rounding", "ScreenWidth", {"ScreenWidth, 32767.5"}, false, nullptr},
      {"int32 exponent", "Record", {"Record, 1.5e3"}, true, [](const Race& r) { EXPECT_EQ(r.settings.Record, 1500); }},
      {"int32 overflow", "Record", {"Record, 3e9"}, false, nullptr},
      {"float overflow", "Sens", {"Sens, 1e39"}, false, nullptr},
      {"no digits reads 0", "LapCount", {"LapCount, many"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.LapCount, 0); }},
      {"missing key", "Sens", {}, false, nullptr},
      {"capital track name", "MapFileName", {"MapFileName, \\Maps\\TEST.race_map"}, true,
       [](const Race& r) {
         // The name is kept in lower case, and the path must carry the file's own spelling rather
         // than the line's TEST, or a case-sensitive file system would not find the track.
         EXPECT_EQ(r.settings.MapFileName, "\\maps\\test.race_map");
         EXPECT_EQ(r.settings.trackPath.filename(), "test.race_map");
       }},
      {"track path leaving the folder", "MapFileName", {"MapFileName, \\Maps\\..\\..\\x.race_map"}, false, nullptr},
      {"car path with a drive", "CarFileName", {"CarFileName, c:\\cars\\arrow.x"}, false, nullptr},
      {"no ghost line shows the record's ghost", "Ghost", {}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.Ghost, shared::GhostChoice::Record); }},
      {"ghost off", "Ghost", {"Ghost, 0 "}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.Ghost, shared::GhostChoice::Off); }},
      {"ghost on", "Ghost", {"Ghost,1"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.Ghost, shared::GhostChoice::Record); }},
      {"ghost of the own best lap", "Ghost", {"Ghost, 2"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.Ghost, shared::GhostChoice::OwnBest); }},
      {"ghost of the imported lap", "Ghost", {"Ghost, 3"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.Ghost, shared::GhostChoice::Imported); }},
      {"any other number shows the record's ghost", "Ghost", {"Ghost, 7"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.Ghost, shared::GhostChoice::Record); }},
      {"no restart key line restarts with Backspace", "KeyRestart", {}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.KeyRestart, 8); }},
      {"restart key R", "KeyRestart", {"KeyRestart, 82 "}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.KeyRestart, 82); }},
      {"restart key 0 is Backspace", "KeyRestart", {"KeyRestart,0"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.KeyRestart, 8); }},
      {"restart key no key code is Backspace, the race still starts", "KeyRestart", {"KeyRestart, 300"}, true,
       [](const Race& r) { EXPECT_EQ(r.settings.KeyRestart, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    r.game.WriteRaceIniText(SettingsText(r.game, c.key, c.lines, r.now));
    if (c.ok) {
      EXPECT_NO_THROW(ReadRaceSettings(r.race));
      if (c.check) c.check(r.race);
    } else {
      EXPECT_THROW(ReadRaceSettings(r.race), SettingReadError);
      EXPECT_TRUE(r.game.HasRaceIni());  // a read failure leaves the file for the result
    }
  }
}

// Taken with LineEdgeCases, this fixes the order of a read: the values are parsed, then the file
// is deleted, then the stamp is checked. So a bad value leaves the file in place and a bad stamp
// does not.
TEST(ReadRaceSettings, LaunchStampMustBeFreshAndMatchTheFile) {
  struct Case {
    const char* name;
    int writtenAt;
    std::function<std::string(std::string)> edit;
    bool ok;
  };
  // Must equal Reader::now: the rows below count their stamp times from this constant, but the
  // read compares them with the Reader's clock.
  const int now = 40000;
  // The stale row is one second past the age limit. The hand edit swaps 11 characters for 11, so
  // only the lap count changes. It needs the exact text LapCount,-1 in the default file, because
  // replace throws when find has no match.
  const Case cases[] = {
      {"just written", now, nullptr, true},
      {"written a few seconds ago", now - 5, nullptr, true},
      {"stale", now - shared::LaunchStampMaxAgeSeconds - 1, nullptr, false},
      {"from the future", now + 10, nullptr, false},
      {"hand edited",
       now,
       [](std::string t) { return t.replace(t.find("LapCount,-1"), 11, "LapCount, 9"); },
       false},
      {"stamp changed", now, [](std::string t) { return t.replace(0, 8, "Dravo, 1"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    std::string text = SettingsText(r.game, "", {}, c.writtenAt);
    if (c.edit) text = c.edit(text);
    r.game.WriteRaceIniText(text);
    if (c.ok) {
      EXPECT_NO_THROW(ReadRaceSettings(r.race));
    } else {
      EXPECT_THROW(ReadRaceSettings(r.race), SettingReadError);
    }
    EXPECT_FALSE(r.game.HasRaceIni());  // the check runs after the file is deleted
  }
  Reader missing;
  std::string unstamped = SettingsText(missing.game, "", {}, now);
  // Cuts up to and including the first line break, which is two characters long. The stamp line
  // goes and the settings lines stay intact.
  missing.game.WriteRaceIniText(unstamped.substr(unstamped.find("\r\n") + 2));
  EXPECT_THROW(ReadRaceSettings(missing.race), SettingReadError);
}

TEST(ReadRaceSettings, MissingOrTinyFileEndsTheProgram) {
  // Null stands for no file at all, the empty string for a file without bytes. The cast gives the
  // list one element type; a bare nullptr beside string literals would not compile.
  for (const char* content : {static_cast<const char*>(nullptr), "", "x"}) {
    Reader r;
    if (content) r.game.WriteRaceIniText(content);
    EXPECT_THROW(ReadRaceSettings(r.race), SettingsFileMissing);
    EXPECT_FALSE(r.game.HasRaceIni());
  }
}

TEST(WriteRaceResult, WritesTheLayoutByteByByte) {
  testing::GameFolder game;
  Race race;
  race.platform.appFolder = game.Root();
  race.RaceStage = 99;
  race.settings.CarType = 3;
  race.settings.MapFileName = "\\maps\\test.race_map";
  // Set by hand because no settings are read here. With the flag the result ends in the track
  // name; the next test leaves it unset and gets a second block there.
  race.settings.trackPathRead = true;
  race.track.TrackKey = 4660;
  race.clock.BestLapTime = 0x1234;
  race.clock.TotalTime = -1;
  // A longer settings text is replaced, not overwritten at the front.
  game.WriteRaceIniText(std::string(500, 'k'));
  ASSERT_TRUE(WriteRaceResult(race));

  // Built with the shared encoder, so the comparison fixes where the block sits and what goes into
  // it. Decoding at the end checks that name and time come back with the same key.
  const shared::RecordSlot block = shared::EncodeRecordSlot("BestTime", 0x1234, 4660);
  std::vector<uint8_t> expected = {99, 0, 3, 0};
  expected.insert(expected.end(), block.begin(), block.end());
  // The total time takes four bytes, and -1 is FF in each. The track name then runs to the end of
  // the file, with no length before it and no zero after it.
  for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF}) expected.push_back(b);
  for (char c : std::string("\\maps\\test.race_map")) expected.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(game.RaceIniBytes(), expected);

  auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->DecodeBest(4660), std::make_pair(std::string("BestTime"), int32_t{0x1234}));
}

TEST(WriteRaceResult, WithoutTrackPathRepeatsTheBlockWithKeyZero) {
  testing::GameFolder game;
  Race race;
  race.platform.appFolder = game.Root();
  race.RaceStage = 1;
  // Four different bytes make the order visible: low byte first gives 4, 3, 2, 1.
  race.clock.TotalTime = 0x01020304;
  ASSERT_TRUE(WriteRaceResult(race));
  // This race was given no best lap and no track key, so the block holds the starting values: the
  // cap for no lap, and key 0.
  const shared::RecordSlot block = shared::EncodeRecordSlot("BestTime", kTimeCap, 0);
  std::vector<uint8_t> expected = {1, 0, 0, 0};
  expected.insert(expected.end(), block.begin(), block.end());
  for (uint8_t b : {4, 3, 2, 1}) expected.push_back(b);
  // The second copy stands where the test above has the track name, directly after the total time.
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(game.RaceIniBytes(), expected);
}

}  // namespace
}  // namespace dravo::race
