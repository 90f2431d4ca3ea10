/*
 * Checks how ResolveGamePath maps backslashed game paths onto a real folder: letter case follows
 * the disk, and paths that climb out, name a drive or name nothing give no value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system/files.h"

namespace fs = std::filesystem;

TEST(GamePaths, ResolvesBackslashesAndLetterCase) {
  fs::path root = fs::temp_directory_path() / "dravo_paths_test";
  fs::remove_all(root);
  fs::create_directories(root / "Maps");
  std::ofstream(root / "Maps" / "Alpine.race_map") << "x";
  auto p = dravo::platform::ResolveGamePath(root, "\\maps\\alpine.race_map");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, root / "Maps" / "Alpine.race_map");
  // new.bin does not exist yet, so just the Maps part takes its case from disk and the last part
  // keeps its own.
  auto created = dravo::platform::ResolveGamePath(root, "\\MAPS\\new.bin");
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(*created, root / "Maps" / "new.bin");
  fs::remove_all(root);
}

TEST(GamePaths, RefusesPathsLeavingTheFolder) {
  for (const char* bad : {"..\\secret", "\\maps\\..\\..\\etc\\passwd", "c:\\windows", "", "\\"}) {
    EXPECT_FALSE(dravo::platform::ResolveGamePath("/tmp", bad).has_value()) << bad;
  }
}
