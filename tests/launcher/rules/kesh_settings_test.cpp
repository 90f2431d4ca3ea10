// Kesh.ini: what the launcher writes, what it takes back, and what survives a
// bad file or a failed write.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "launcher/launcher.h"
#include "launcher/shell/settings.h"
#include "platform/system/files.h"
#include "support/file_size_limit.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own for Kesh.ini. The length of the folder's path is part
// of how the level is stored, so tests that compare levels must save and load with the same folder
// or differ in it on purpose.
class KeshFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal. The length stays 22 characters whatever name is chosen.
    char name[] = "/tmp/dravo_kesh_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
  }
  void TearDown() override {
    // With an error code a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Replaces the whole file; an empty folder argument means the test's own folder. Binary mode
  // keeps each \r\n as written, and the stream closes at the end of the statement, so a load right
  // after it sees all the text.
  void WriteKesh(const std::string& text, const fs::path& folder = {}) {
    std::ofstream(folder.empty() ? root_ / "Kesh.ini" : folder / "Kesh.ini", std::ios::binary) << text;
  }
  // Returns an empty string when the file cannot be opened, so a test that searches the text has
  // to assert that it found its line before cutting there.
  std::string ReadKesh(const fs::path& folder = {}) {
    std::ifstream in(folder.empty() ? root_ / "Kesh.ini" : folder / "Kesh.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path root_;
};

// A state far from the defaults in every value.
LauncherState PlayedState(int level) {
  LauncherState s;
  s.options.value = {4, 0, 0, 0, 7, 1, 0, 0};
  // Index 4 is the hand brake, here 17, which also goes into the stored level; the last one, 82,
  // is the restart key.
  s.keyCodes = {87, 83, 65, 68, 17, 81, 69, 86, 44, 82};
  s.progressLevel = static_cast<int16_t>(level);
  return s;
}

// The level goes through the encoding and back. With the hand brake 17 and a path of 22
// characters, level 4 is stored as (4 + 1009) * 22 * 17 + 1009 = 379871.
TEST_F(KeshFolder, SaveThenLoadGivesBackOptionsKeysAndEveryLevel) {
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    const LauncherState saved = PlayedState(level);
    ASSERT_TRUE(SaveSettings(saved, root_));
    LauncherState loaded;
    loaded.progressLevel = 3;  // a level 0 on the file must come back as 0, too
    EXPECT_TRUE(LoadSettings(loaded, root_));
    EXPECT_EQ(loaded.options.value, saved.options.value);
    EXPECT_EQ(loaded.keyCodes, saved.keyCodes);
    EXPECT_EQ(loaded.progressLevel, level);
  }
}

TEST_F(KeshFolder, WritesTheSeventeenLinesThenTheGhostRestartAndWindowLinesInTheirExactForm) {
  LauncherState s;
  // The sliders' positions are not the numbers in the file: position 2 of the screen is the height
  // 768, volume 3 is written as 30, and sensitivity 4 as 5.
  s.options.value = {2, 1, 1, 0, 3, 1, 4, 0, 1};
  s.keyCodes = {38, 40, 37, 39, 32, 65, 90, 67, 123, 8};
  s.progressLevel = 2;
  // DravoLevel = ((2 + 1009) * 20 * 32) + 1009 for a 20-character folder path.
  EXPECT_EQ(KeshIniText(s, 20),
            "ScreenHeight, 768 \r\n"
            "ScreenBPP, 32 \r\n"
            "HardwareTL, 1 \r\n"
            "Detail, 0 \r\n"
            "Volume, 30 \r\n"
            "Gear, 1 \r\n"
            "Sens, 5 \r\n"
            "KeyAcsel, 38 \r\n"
            "KeyBreak, 40 \r\n"
            "KeyLeft, 37 \r\n"
            "KeyRight, 39 \r\n"
            "KeyHandBreak, 32 \r\n"
            "KeyGearUp, 65 \r\n"
            "KeyGearDown, 90 \r\n"
            "KeyCameraPos, 67 \r\n"
            "KeyScreen, 123 \r\n"
            "DravoLevel, 648049 \r\n"
            "Ghost, 0 \r\n"
            "KeyRestart, 8 \r\n"
            "Window, 1 \r\n");
  // Position 6 of the screen has no height of its own and is written as -1, with no space after
  // the comma, unlike the other lines.
  s.options.value = {6, 1, 1, 0, 3, 1, 4, 0, 0};
  const std::string desktop = KeshIniText(s, 20);
  EXPECT_EQ(desktop.substr(0, desktop.find('\n') + 1), "ScreenHeight,-1 \r\n") << "\"Desktop\"";
  EXPECT_NE(desktop.find("\r\nWindow, 0 \r\n"), std::string::npos);
}

TEST_F(KeshFolder, TheWindowLineIsOptionalAndAnOlderFileRacesFullScreen) {
  LauncherState played = PlayedState(2);
  played.options.Set(Option::Window, 1);
  played.options.Set(Option::Screen, 6);
  ASSERT_TRUE(SaveSettings(played, root_));
  const std::string whole = ReadKesh();
  const size_t windowLine = whole.find("Window,");
  ASSERT_NE(windowLine, std::string::npos);
  // The window line is the last one, so cutting the text there removes nothing else.
  const std::string older = whole.substr(0, windowLine);
  const struct {
    const char* name;
    std::string text;
    bool loads;
    int window;
  } cases[] = {
      {"an older file without the line", older, true, 0},
      {"the line as saved", whole, true, 1},
      {"any number but 0", older + "window, 5\r\n", true, 1},
      {"a number too large", older + "Window, 1e12\r\n", false, 0},
  };
  // The last case fails at the window line, yet the screen and the keys from the lines above it
  // stay loaded: a failed load is not undone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteKesh(c.text);
    LauncherState s;
    EXPECT_EQ(LoadSettings(s, root_), c.loads);
    EXPECT_EQ(s.options.Get(Option::Window), c.window);
    EXPECT_EQ(s.options.Get(Option::Screen), 6) << "\"Desktop\" read back";
    EXPECT_EQ(s.keyCodes, played.keyCodes);
  }
}

TEST_F(KeshFolder, TheRestartKeyLineIsOptionalAndItsDefaultIsBackspace) {
  LauncherState played = PlayedState(2);
  ASSERT_TRUE(SaveSettings(played, root_));
  const std::string whole = ReadKesh();
  const size_t restartLine = whole.find("KeyRestart");
  ASSERT_NE(restartLine, std::string::npos);
  // The cut takes the window line with it, as that follows the restart key.
  const std::string older = whole.substr(0, restartLine);  // a file from before the restart key
  struct Case {
    const char* name;
    std::string text;
    bool loads;
    uint8_t restartKey;
  };
  // A missing line and a 0 both give the default 8 and still load. 300 does not fit a key's single
  // byte, so that load reports failure and the key stays at its default.
  const Case cases[] = {
      {"an older file without the line", older, true, 8},
      {"the line as saved", whole, true, 82},
      {"0 written in", older + "KeyRestart, 0\r\n", true, 8},
      {"another key", older + "keyrestart,46\r\n", true, 46},
      {"no key code", older + "KeyRestart, 300\r\n", false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteKesh(c.text);
    LauncherState s;
    EXPECT_EQ(LoadSettings(s, root_), c.loads);
    EXPECT_EQ(s.keyCodes[shared::RestartKeyIndex], c.restartKey);
    EXPECT_EQ(s.progressLevel, 2) << "the level before the line is kept";
    // The driving keys stand before the cut, so every case must leave them as saved, even the one
    // that fails.
    for (size_t k = 0; k < shared::FirstDrivingKeyCount; ++k) EXPECT_EQ(s.keyCodes[k], played.keyCodes[k]) << k;
  }
}

TEST_F(KeshFolder, SavedFileIsTheTextForThisFolder) {
  const LauncherState s = PlayedState(3);
  ASSERT_TRUE(SaveSettings(s, root_));
  // The folder's path length is the only thing besides the state that the text depends on.
  EXPECT_EQ(ReadKesh(), KeshIniText(s, root_.string().size()));
}

TEST_F(KeshFolder, ScreenHeightChoosesTheResolution) {
  // Only the listed heights choose a position; others, such as 1000 or 0, fall back to 0. The name
  // matches in any letter case, and the space after the comma may be missing.
  const struct {
    const char* line;
    int resolution;
  } cases[] = {
      {"ScreenHeight, 480", 0}, {"ScreenHeight, 1000", 0}, {"ScreenHeight, 600", 1},
      {"ScreenHeight, 768", 2}, {"screenheight,960", 3},   {"SCREENHEIGHT, 1024 ", 4},
      {"ScreenHeight, 1200", 5}, {"", 0},  // missing key
      {"ScreenHeight, -1", 6},  // "Desktop"
      {"ScreenHeight, 0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteKesh(std::string(c.line) + "\r\n");
    LauncherState s;
    LoadSettings(s, root_);
    EXPECT_EQ(s.options.Get(Option::Screen), c.resolution);
  }
}

TEST_F(KeshFolder, MissingOptionsReadAsZeroAndTheSlidersLimitThem) {
  // A file that exists but lacks lines is a successful load, and the missing options count as 0
  // instead of keeping their design values. A file that is missing altogether keeps them.
  WriteKesh("Volume, 57\r\n");
  LauncherState s;
  EXPECT_TRUE(LoadSettings(s, root_));
  EXPECT_EQ(s.options.Get(Option::Screen), 0);  // 640 x 480
  EXPECT_EQ(s.options.Get(Option::BPP), 1);     // anything but 16 is 32 bit
  EXPECT_EQ(s.options.Get(Option::TL), 0);
  EXPECT_EQ(s.options.Get(Option::Vol), 5);    // 57 / 10, truncated
  EXPECT_EQ(s.options.Get(Option::Sens), 0);   // -1, limited
  EXPECT_EQ(s.keyCodes, DefaultKeyCodes) << "0 is no key: the car could not be driven";
  EXPECT_EQ(s.progressLevel, 0);
}

TEST_F(KeshFolder, AnEmptiedOrDamagedFileStillGivesKeysThatDriveAndSavesThemBack) {
  LauncherState played = PlayedState(2);
  ASSERT_TRUE(SaveSettings(played, root_));
  const std::string whole = ReadKesh();
  const size_t cut = whole.find("KeyHandBreak");  // cut short in the keys
  ASSERT_NE(cut, std::string::npos);
  std::string random;
  uint32_t x = 12345;
  // A fixed seed gives the same bytes on every run. The unsigned product wraps at 32 bits, and the
  // top byte is taken because the low bits of such a generator repeat soonest.
  for (int i = 0; i < 600; ++i) random.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  struct Case {
    const char* name;
    std::string text;
    std::array<uint8_t, shared::DrivingKeyCount> keys;
  };
  // The cut falls just before the hand brake, so the first four keys come from the file and the
  // other six from the defaults.
  const Case cases[] = {
      {"empty", "", DefaultKeyCodes},
      {"random bytes", random, DefaultKeyCodes},
      {"zeros written in", "KeyAcsel, 0\r\nKeyBreak, 0\r\nKeyScreen, 0\r\n", DefaultKeyCodes},
      {"cut short", whole.substr(0, cut),
       {played.keyCodes[0], played.keyCodes[1], played.keyCodes[2], played.keyCodes[3], DefaultKeyCodes[4],
        DefaultKeyCodes[5], DefaultKeyCodes[6], DefaultKeyCodes[7], DefaultKeyCodes[8], DefaultKeyCodes[9]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteKesh(c.text);
    LauncherState s;
    LoadSettings(s, root_);
    EXPECT_EQ(s.keyCodes, c.keys);
    // What the launcher writes back after the next race keeps them.
    ASSERT_TRUE(SaveSettings(s, root_));
    LauncherState again;
    ASSERT_TRUE(LoadSettings(again, root_));
    EXPECT_EQ(again.keyCodes, c.keys);
    // The pattern finds a 0 on any line followed by a key's line, which includes Sens and Ghost.
    // It works because sensitivity is written one higher than its position, and a missing ghost
    // line loads as 1.
    EXPECT_EQ(ReadKesh().find(", 0 \r\nKey"), std::string::npos) << "no key of 0 is saved: " << ReadKesh();
  }
}

TEST_F(KeshFolder, VolumeFiftySevenLoadsAsFiveAndIsSavedAsFifty) {
  // 57 / 10 gives position 5, which is written as 5 * 10, so the last digit is lost with the first
  // save.
  WriteKesh("Volume, 57\r\nKeyHandBreak, 32\r\n");
  LauncherState s;
  LoadSettings(s, root_);
  ASSERT_TRUE(SaveSettings(s, root_));
  EXPECT_NE(ReadKesh().find("\r\nVolume, 50 \r\n"), std::string::npos) << ReadKesh();
}

TEST_F(KeshFolder, ChangingTheHandBrakeKeyKeepsTheLevel) {
  LauncherState s = PlayedState(3);
  ASSERT_TRUE(SaveSettings(s, root_));
  ASSERT_TRUE(LoadSettings(s, root_));
  // The hand brake is a factor of the stored level, so the save must encode the level again with
  // the new key. Level 3 goes from 1012 * 22 * 17 + 1009 = 379497 to 1012 * 22 * 66 + 1009 =
  // 1470433; the old number beside the new key would load as 0.
  s.keyCodes[4] = 66;  // the player binds B as hand brake in the options
  ASSERT_TRUE(SaveSettings(s, root_));
  LauncherState loaded;
  ASSERT_TRUE(LoadSettings(loaded, root_));
  EXPECT_EQ(loaded.keyCodes[4], 66);
  EXPECT_EQ(loaded.progressLevel, 3);
}

TEST_F(KeshFolder, ACopyInAFolderWithAnotherPathLengthLoadsLevelZero) {
  ASSERT_TRUE(SaveSettings(PlayedState(4), root_));
  // The new path has 38 characters instead of 22. Decoding gives (379871 - 1009) / (38 * 17),
  // about 586.5, which is no level plus 1009, so the level is 0 while the load still succeeds.
  const fs::path other = root_ / "another_install";
  fs::create_directories(other);
  WriteKesh(ReadKesh(), other);
  LauncherState s;
  EXPECT_TRUE(LoadSettings(s, other));
  EXPECT_EQ(s.progressLevel, 0);
  EXPECT_EQ(s.keyCodes, PlayedState(4).keyCodes);  // everything else is taken
}

TEST_F(KeshFolder, TheSameFolderWrittenWithATrailingSeparatorKeepsTheLevel) {
  // Appending an empty path adds a trailing separator. The length used for the level must leave it
  // out, or the two spellings of one folder would differ by one character.
  ASSERT_TRUE(SaveSettings(PlayedState(2), root_ / ""));
  LauncherState s;
  ASSERT_TRUE(LoadSettings(s, root_));
  EXPECT_EQ(s.progressLevel, 2);
}

TEST_F(KeshFolder, WithoutAHandBrakeKeyTheLevelCannotBeKept) {
  LauncherState saved = PlayedState(3);
  // With 0 as a factor the stored number is 1009 for every level, so the level is lost when it is
  // saved.
  saved.keyCodes[4] = 0;
  ASSERT_TRUE(SaveSettings(saved, root_));
  LauncherState loaded;
  // A hand brake of 0 comes back as the default key, and the level stored
  // with 0 cannot be decoded with it: level 0; the rest is in.
  EXPECT_TRUE(LoadSettings(loaded, root_));
  EXPECT_EQ(loaded.progressLevel, 0);
  std::array<uint8_t, shared::DrivingKeyCount> keys = saved.keyCodes;
  keys[4] = DefaultKeyCodes[4];
  EXPECT_EQ(loaded.keyCodes, keys);
  EXPECT_EQ(loaded.options.value, saved.options.value);
}

TEST_F(KeshFolder, AHandEditedLevelReadsAsZero) {
  // A level that does not decode is not a loading error, even when it is no number at all: the
  // load succeeds with level 0.
  for (const char* level : {"2", "1009", "-5", "junk", "648049.5"}) {
    SCOPED_TRACE(level);
    WriteKesh(std::string("KeyHandBreak, 32\r\nDravoLevel, ") + level + "\r\n");
    LauncherState s;
    // Starting from 4 shows that the load sets the level to 0 and does not merely leave it alone.
    s.progressLevel = 4;
    EXPECT_TRUE(LoadSettings(s, root_));
    EXPECT_EQ(s.progressLevel, 0);
  }
}

TEST_F(KeshFolder, MissingFileKeepsTheDesignValuesAndTheDefaultKeys) {
  LauncherState s;
  // Without a file the load reports failure and leaves the state as it was constructed.
  EXPECT_FALSE(LoadSettings(s, root_));
  EXPECT_EQ(s.options.value, OptionSliders{}.value);
  EXPECT_EQ(s.keyCodes, DefaultKeyCodes);
  EXPECT_EQ(s.progressLevel, 0);
  // A first start can store its level: the default hand brake is not 0.
  s.progressLevel = 1;
  ASSERT_TRUE(SaveSettings(s, root_));
  LauncherState again;
  ASSERT_TRUE(LoadSettings(again, root_));
  EXPECT_EQ(again.progressLevel, 1);
}

TEST_F(KeshFolder, AFolderWhereKeshIniShouldBeIsAnUnreadableFile) {
  // The name exists but there is no text to read, so finding the name is not enough to count as
  // loaded. The result must be the same as for a missing file.
  fs::create_directories(root_ / "Kesh.ini");
  LauncherState s;
  EXPECT_FALSE(LoadSettings(s, root_));
  EXPECT_EQ(s.keyCodes, DefaultKeyCodes);
  EXPECT_EQ(s.options.value, OptionSliders{}.value);
}

TEST_F(KeshFolder, AValueThatDoesNotFitEndsLoadingAtItsLine) {
  LauncherState full = PlayedState(2);
  ASSERT_TRUE(SaveSettings(full, root_));
  std::string text = ReadKesh();
  const std::string bad = "KeyLeft, 300 ";
  // The match is 12 characters long, including the space after 65, and that is the count replaced
  // below.
  const size_t at = text.find("KeyLeft, 65 ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 12, bad);
  WriteKesh(text);

  LauncherState s;
  // The level's line comes after the bad one, so this 1 must survive in place of the 2 in the
  // file.
  s.progressLevel = 1;
  EXPECT_FALSE(LoadSettings(s, root_));
  OptionSliders before = full.options;  // read before the bad line; the ghost's line comes after it
  before.Set(Option::Ghost, OptionSliders{}.Get(Option::Ghost));
  EXPECT_EQ(s.options.value, before.value);
  EXPECT_EQ(s.keyCodes[0], 87);
  EXPECT_EQ(s.keyCodes[1], 83);
  for (size_t k = 2; k < 9; ++k) EXPECT_EQ(s.keyCodes[k], DefaultKeyCodes[k]) << k;  // not reached
  EXPECT_EQ(s.progressLevel, 1);
}

TEST_F(KeshFolder, AnOptionThatDoesNotFitEndsLoadingAtItsLine) {
  // 1e30 fits no int, so loading stops at Detail. The lines before it are taken, and the valid
  // volume after it is not: it stays at the design value 1 instead of becoming 9.
  WriteKesh("ScreenHeight, 1024\r\nScreenBPP, 16\r\nHardwareTL, 0\r\nDetail, 1e30\r\nVolume, 90\r\n");
  LauncherState s;
  EXPECT_FALSE(LoadSettings(s, root_));
  EXPECT_EQ(s.options.Get(Option::Screen), 4);
  EXPECT_EQ(s.options.Get(Option::BPP), 0);
  EXPECT_EQ(s.options.Get(Option::TL), 0);
  EXPECT_EQ(s.options.Get(Option::Det), 1);  // design values from here on
  EXPECT_EQ(s.options.Get(Option::Vol), 1);
}

TEST_F(KeshFolder, TheGhostLineIsReadAndAnOlderFileWithoutItShowsTheGhost) {
  // The seventeen lines a launcher from before the ghost wrote.
  std::string older = KeshIniText(PlayedState(2), root_.string().size());
  // Erases from the ghost line to the end, so the restart key and window lines go too.
  older.erase(older.find("Ghost,"));
  const struct {
    const char* ghostLine;
    int ghost;
  } cases[] = {{"", 1},           {"Ghost, 0 \r\n", 0}, {"ghost,1\r\n", 1},
               {"Ghost, 2\r\n", 2}, {"Ghost,3\r\n", 3},    {"Ghost, 7\r\n", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ghostLine);
    WriteKesh(older + c.ghostLine);
    LauncherState s;
    // Starts from a value other than the expected one, so each case proves that the load sets it.
    // A missing line and the out-of-range 7 must both turn this 0 into 1.
    s.options.Set(Option::Ghost, c.ghost == 0 ? 1 : 0);
    EXPECT_TRUE(LoadSettings(s, root_));
    EXPECT_EQ(s.options.Get(Option::Ghost), c.ghost);
    EXPECT_EQ(s.progressLevel, 2) << "the lines before it read as they always did";
  }
}

TEST_F(KeshFolder, FailedSaveKeepsTheOldFileAndSaysWhy) {
  ASSERT_TRUE(SaveSettings(PlayedState(3), root_));
  const std::string before = ReadKesh();
  // The disk takes no more.
  const auto saved = [&] {
    // The limit lasts only until the lambda returns, so the reads and the load below run without
    // it. The old file must still be whole, which rules out a save that empties it before the new
    // text is written.
    dravo::testing::FileSizeLimit full(4);
    return SaveSettings(PlayedState(1), root_);
  }();
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.Reason(), "File too large");
  EXPECT_EQ(ReadKesh(), before);
  LauncherState s;
  ASSERT_TRUE(LoadSettings(s, root_));
  EXPECT_EQ(s.progressLevel, 3);
}

TEST_F(KeshFolder, SaveIntoAMissingFolderFails) {
  // Saving does not create the folder; a caller has to make sure that it exists.
  EXPECT_FALSE(SaveSettings(PlayedState(1), root_ / "gone"));
  EXPECT_FALSE(fs::exists(root_ / "gone"));
}

TEST_F(KeshFolder, AFileInOtherLetterCaseIsReadAndReplacedNotDoubled) {
  std::ofstream(root_ / "KESH.INI", std::ios::binary) << "KeyHandBreak, 66\r\nVolume, 80\r\n";
  LauncherState s;
  ASSERT_TRUE(LoadSettings(s, root_));
  EXPECT_EQ(s.options.Get(Option::Vol), 8);
  ASSERT_TRUE(SaveSettings(s, root_));
  EXPECT_TRUE(fs::exists(root_ / "KESH.INI"));
  EXPECT_FALSE(fs::exists(root_ / "Kesh.ini"));
  // One entry in the folder means that the save wrote over the file it had read and left no
  // temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace dravo::launcher
