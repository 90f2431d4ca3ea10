/*
 * Checks path lookup, whole-file reading and writing, and the program's own folder against real
 * files. Each GameFolder test gets a fresh temporary tree whose names mix upper and lower case,
 * and the tree is deleted afterwards. Lookups take game-style relative paths and must yield the
 * spelling on disk, or no value when the path is refused. Reads also return an optional, so a
 * failed read stays distinct from an empty file.
 */
#include <gtest/gtest.h>

#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/files.h"

namespace dravo::platform {
namespace {

namespace fs = std::filesystem;

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the unique name.
    char name[] = "/tmp/dravo_files_XXXXXX";
    root_ = mkdtemp(name);
    fs::create_directories(root_ / "Sound");
    fs::create_directories(root_ / "maps");
    std::ofstream(root_ / "Sound" / "Click.WAV") << "x";
    std::ofstream(root_ / "maps" / "Town.race_map") << "x";
    std::ofstream(root_ / "Kesh.ini") << "x";
  }
  void TearDown() override {
    // With an error code remove_all reports failure without throwing, so cleanup cannot abort the
    // test run.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

TEST_F(GameFolder, FindsEntriesWhateverTheirCaseAndSeparators) {
  struct Case {
    const char* relative;
    const char* expected;  // below the root
  };
  const Case cases[] = {
      {"\\Sound\\click.wav", "Sound/Click.WAV"},
      {"sound/CLICK.wav", "Sound/Click.WAV"},
      {"Sound\\\\Click.WAV", "Sound/Click.WAV"},
      {"/Maps/town.RACE_MAP", "maps/Town.race_map"},
      {"kesh.ini", "Kesh.ini"},
      {"SOUND", "Sound"},
      {"Maps\\", "maps"},
      // A missing last part keeps its spelling, in the folder found for the rest.
      {"MAPS\\New Track.race_map", "maps/New Track.race_map"},
      {"race.ini", "race.ini"},
      {"NoSuchFolder\\File.txt", "NoSuchFolder/File.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    // For "\\Sound\\click.wav" the leading separator is ignored and both parts are matched without
    // regard to case, giving Sound/Click.WAV below the root.
    const auto resolved = ResolveGamePath(root_, c.relative);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(*resolved, root_ / c.expected);
  }
}

TEST_F(GameFolder, PrefersTheExactSpelling) {
  // SetUp already made Click.WAV, so two names now differ only in case, and each request must get
  // its own file.
  std::ofstream(root_ / "Sound" / "click.wav") << "y";
  EXPECT_EQ(ResolveGamePath(root_, "Sound\\click.wav"), root_ / "Sound" / "click.wav");
  EXPECT_EQ(ResolveGamePath(root_, "Sound\\Click.WAV"), root_ / "Sound" / "Click.WAV");
}

// Dot parts are refused outright, not normalised: "Sound/./Click.WAV" fails although it would stay
// inside the folder.
TEST_F(GameFolder, RefusesPathsThatLeaveTheFolder) {
  const std::string withControl = std::string("Sound\\Cl") + '\n' + "ick.wav";
  for (const std::string& bad : std::vector<std::string>{
           "", "\\", "//", "..", "..\\Kesh.ini", "Sound\\..\\..\\etc\\passwd", "Maps/../../x",
           ".", "Sound/./Click.WAV", "C:\\Windows\\win.ini", "c:Kesh.ini", "Kesh.ini:stream",
           withControl}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ResolveGamePath(root_, bad).has_value());
  }
}

TEST_F(GameFolder, ReadsAndWritesWholeFiles) {
  // The zeros at both ends show that the length comes from the data, not from a terminator.
  const std::vector<uint8_t> bytes = {0, 1, 2, 13, 10, 26, 255, 0};
  ASSERT_TRUE(WriteFileBytes(root_ / "race.ini", bytes));
  EXPECT_EQ(ReadFileBytes(root_ / "race.ini"), bytes);
  // Writing replaces the whole file, also with something shorter.
  ASSERT_TRUE(WriteFileBytes(root_ / "race.ini", {7}));
  EXPECT_EQ(ReadFileBytes(root_ / "race.ini"), std::vector<uint8_t>{7});
  ASSERT_TRUE(WriteFileBytes(root_ / "race.ini", {}));
  // An optional holding an empty vector: the file exists with no bytes, which is not the same as a
  // failed read.
  EXPECT_EQ(ReadFileBytes(root_ / "race.ini"), std::vector<uint8_t>{});
}

TEST_F(GameFolder, ReadingWhatIsNotAFileFails) {
  EXPECT_FALSE(ReadFileBytes(root_ / "missing.ini").has_value());
  EXPECT_FALSE(ReadFileBytes(root_ / "Sound").has_value());  // a folder is not an empty file
}

TEST_F(GameFolder, WriteFailuresAreReported) {
  // The missing parent folder is not created on the way.
  EXPECT_FALSE(WriteFileBytes(root_ / "NoSuchFolder" / "race.ini", {1, 2, 3}));
  EXPECT_FALSE(WriteFileBytes(root_ / "Sound", {1, 2, 3}));
  // A full disk: the bytes are refused when they are flushed on closing.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(WriteFileBytes("/dev/full", {1, 2, 3}));
  }
}

TEST(ApplicationFolderTest, IsTheFolderOfThisProgram) {
  const fs::path folder = ApplicationFolder();
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder / program_invocation_short_name)) << "this test program lies there";
}

}  // namespace
}  // namespace dravo::platform
