/*
 * Checks the settings text the launcher hands to the race and the stamp that guards it.
 * FormatRaceIni writes a Dravo line with the stamp in front of the setting lines; the tests split
 * the text, read the stamp back and pass it with the lines it covers to CheckLaunchStamp. The
 * stamp ties together the wording of the lines, their order and the second of the day at which
 * they were written. The last test covers the rule for names that may become part of a path.
 */
#include "shared/launch_stamp.h"

#include <gtest/gtest.h>

#include "shared/race_ini.h"
#include "shared/settings_line.h"

namespace dravo::shared {
namespace {

TEST(LaunchStamp, AcceptsAFreshFileAsWritten) {
  RaceIniValues values;
  // Times are seconds of the day, and 86399 is the last one, so adding the permitted age below
  // runs past midnight and needs the remainder.
  for (int now : {0, 1000, 86399}) {
    auto lines = SplitSettingLines(FormatRaceIni(values, now));
    ASSERT_EQ(lines.size(), 29u);  // the stamp, the 26 race lines, the ghost's and the restart key's
    auto stamp = ToIntegerType<int32_t>(ParsePlainNumber(*FindSettingValue(lines, "Dravo")));
    ASSERT_TRUE(stamp);
    auto covered = LinesCoveredByStamp(lines);
    EXPECT_EQ(covered.size(), 28u);
    EXPECT_TRUE(CheckLaunchStamp(*stamp, covered, now));
    // The largest age is still accepted; the next test shows that one second more is not.
    EXPECT_TRUE(CheckLaunchStamp(*stamp, covered, (now + LaunchStampMaxAgeSeconds) % SecondsPerDay));
  }
}

TEST(LaunchStamp, RefusesStaleFutureAndEditedFiles) {
  RaceIniValues values;
  const int written = 43200;
  auto lines = SplitSettingLines(FormatRaceIni(values, written));
  int32_t stamp = *ToIntegerType<int32_t>(ParsePlainNumber(*FindSettingValue(lines, "Dravo")));
  auto covered = LinesCoveredByStamp(lines);
  EXPECT_FALSE(CheckLaunchStamp(stamp, covered, written + LaunchStampMaxAgeSeconds + 1));
  EXPECT_FALSE(CheckLaunchStamp(stamp, covered, written - 5));
  EXPECT_FALSE(CheckLaunchStamp(stamp + 1, covered, written));
  EXPECT_FALSE(CheckLaunchStamp(-1, covered, written));
  EXPECT_FALSE(CheckLaunchStamp(0, covered, written));
  // One line is replaced while their number stays the same, so the refusal comes from the text
  // itself.
  auto edited = covered;
  edited.back() = "LapCount, 99 ";
  EXPECT_FALSE(CheckLaunchStamp(stamp, edited, written));
  auto swapped = covered;
  // The lines are the same but two have changed places, which the stamp must notice too.
  std::swap(swapped[0], swapped[1]);
  EXPECT_FALSE(CheckLaunchStamp(stamp, swapped, written));
}

TEST(LaunchStamp, WrapsAtMidnight) {
  std::vector<std::string> lines = {"LapCount,-1 "};
  // Written 2 seconds before midnight and checked 3 seconds after it, the file is 5 seconds old,
  // although the clock reads less than before.
  int32_t stamp = MakeLaunchStamp(lines, SecondsPerDay - 2);
  EXPECT_TRUE(CheckLaunchStamp(stamp, lines, 3));
}

TEST(RaceIni, WritesTheLauncherLineForms) {
  RaceIniValues v;
  v.trackName = "Alpine";
  v.carName = "Spider";
  v.record = 12345;
  v.controlTime = 30720;
  v.lapCount = -1;
  v.sens = SensitivityForSlider(0);
  auto lines = RaceIniLinesWithoutStamp(v);
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], "MapFileName, \\Maps\\Alpine.race_map");
  EXPECT_EQ(lines[1], "Record, 12345");
  EXPECT_EQ(lines[2], "ControlTime, 30720");
  EXPECT_EQ(lines[3], "CarFileName, \\Cars\\Spider.x");
  // Spaces after the comma and at the end differ from line to line. They are part of the expected
  // text, and the stamp covers the lines as written.
  EXPECT_EQ(lines[4], "ScreenWidth, 800 ");
  EXPECT_EQ(lines[11], "KeyAcsel, 38 ");
  EXPECT_EQ(lines[19], "KeyScreen, 123 ");
  EXPECT_EQ(lines[22].substr(0, 5), "Sens,");
  // The first five characters are "Sens,", and the number after them is compared with a tolerance
  // because it went through decimal text.
  EXPECT_NEAR(ParsePlainNumber(lines[22].substr(5)), 0.00091, 1e-6);
  EXPECT_EQ(lines[23], "CameraPos, 0");
  EXPECT_EQ(lines[25], "LapCount,-1 ");
  EXPECT_EQ(lines[26], "Ghost, 1 ");
  EXPECT_EQ(lines[27], "KeyRestart, 8 ");
  std::string text = FormatRaceIni(v, 10);
  EXPECT_EQ(text.rfind("Dravo, ", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_NEAR(SensitivityForSlider(4), 0.0026, 1e-5);
}


// Names taken from files and from other players become part of a path only
// when they can name nothing but a file directly in its folder.
TEST(RaceIni, APlainFileNameCanOnlyNameAFileDirectlyInItsFolder) {
  // The name with a zero byte needs its length given: without it the text would end at "al" and
  // count as plain. Dots are fine inside a name such as a.b, but not as the whole of it.
  const struct {
    std::string_view name;
    bool plain;
  } cases[] = {
      {"alpine", true},          {"summer day", true},  {"my hills (2)", true}, {"a.b", true},
      {"", false},               {".", false},          {"..", false},          {"sub/alpine", false},
      {"sub\\alpine", false},    {"../alpine", false},  {"C:alpine", false},    {std::string_view("al\0p", 4), false},
      {"tab\there", false},      {"del\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace dravo::shared
