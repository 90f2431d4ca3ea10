// Which folder the programs use: a game folder is its own application folder;
// an installed tree gives each player a folder of their own, made from the
// shipped files and brought up to date by a newer tree without losing
// anything of the player's.
#include "platform/system/app_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <fstream>
#include <map>
#include <string>

#include "platform/system/files.h"
#include "platform/system/folder_lock.h"

namespace fs = std::filesystem;
using dravo::platform::AppFolders;
using dravo::platform::FindApplicationFolder;
using dravo::platform::UserFolder;

namespace {

// The whole file as bytes. A file that cannot be opened gives an empty string, so comparing with a
// non-empty text also fails when the file is missing.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Makes the parent folders first and replaces any earlier content. It writes through links, so a
// path below a linked folder changes the link's target.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Every file below `root` with its bytes, links shown as "-> target".
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  // The iterator does not descend into linked folders, so a linked art folder is one entry here
  // and its files are not listed.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    // Links are tested first because is_regular_file follows them and would report a linked file
    // as a plain one.
    if (e.is_symlink()) files[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) files[name] = Read(e.path());
    else files[name] = "/";
  }
  return files;
}

// Gives each test its own root folder with an installed tree in `usr`, and a map that stands in
// for the environment. Lookups go through a reader over env_, so the real home folder is not
// consulted by these tests.
class AppFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("dravo_app_folder_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left behind.
    fs::remove_all(root_);
    MakeTree(root_ / "usr", {"alpine", "desert"});
    env_["XDG_DATA_HOME"] = (root_ / "home/.local/share").string();
    env_["HOME"] = (root_ / "home").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  // An installed tree below `prefix` shipping the named tracks.
  static void MakeTree(const fs::path& prefix, std::initializer_list<const char*> tracks) {
    // The program folder holds no maps, which sets it apart from a game folder that is its own
    // application folder.
    fs::create_directories(prefix / "lib/dravo");
    const fs::path shipped = prefix / "share/dravo";
    for (const char* t : tracks) {
      Write(shipped / "Maps" / (std::string(t) + ".race_map"), std::string("shipped ") + t);
      Write(shipped / "Maps" / (std::string(t) + ".jpg"), std::string("picture ") + t);
    }
    Write(shipped / "Cars/Arrow.ini", "car");
    Write(shipped / "Texture/Font.png", "font");
    Write(shipped / "Sound/Click.wav", "click");
  }
  // Runs the lookup as a program installed below `prefix` would. A name missing from env_ reads as
  // null, meaning unset; the other pointers refer to strings inside env_ and hold until that entry
  // is changed.
  AppFolders Start(const fs::path& prefix) {
    return FindApplicationFolder(prefix / "lib/dravo", [this](const char* name) -> const char* {
      auto it = env_.find(name);
      return it == env_.end() ? nullptr : it->second.c_str();
    });
  }
  // Matches the XDG_DATA_HOME set in SetUp. Tests that change the environment have to spell out
  // their paths instead.
  fs::path User() const { return root_ / "home/.local/share/dravo"; }

  fs::path root_;
  std::map<std::string, std::string> env_;
};

TEST_F(AppFolder, AGameFolderWithItsMapsIsItsOwnApplicationFolderAndNothingIsMadeElsewhere) {
  const fs::path game = root_ / "game";
  Write(game / "maps/alpine.race_map", "track");  // any letter case
  const AppFolders folders = FindApplicationFolder(game, [this](const char* name) -> const char* {
    auto it = env_.find(name);
    return it == env_.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(folders.application, game);
  EXPECT_EQ(folders.programs, game);
  EXPECT_TRUE(folders.shipped.empty());
  EXPECT_TRUE(folders.error.empty());
  // SetUp puts this path into env_ without creating it, so its existence would mean the lookup
  // made something.
  EXPECT_FALSE(fs::exists(root_ / "home"));
}

TEST_F(AppFolder, TheFirstStartOfAnInstalledTreeMakesThePlayersFolderWithEveryTrackAndLeavesTheTreeAsItWas) {
  const auto before = Snapshot(root_ / "usr");
  const AppFolders folders = Start(root_ / "usr");
  EXPECT_TRUE(folders.error.empty()) << folders.error;
  EXPECT_EQ(folders.application, User());
  EXPECT_EQ(folders.programs, root_ / "usr/lib/dravo");
  // The reported path has its links resolved, so the expected one is resolved too; the temporary
  // folder may itself lie behind a link.
  EXPECT_EQ(folders.shipped, fs::canonical(root_ / "usr/share/dravo"));
  for (const char* file : {"alpine.race_map", "alpine.jpg", "desert.race_map", "desert.jpg"}) {
    EXPECT_FALSE(fs::is_symlink(User() / "Maps" / file)) << file;
    EXPECT_EQ(Read(User() / "Maps" / file), Read(root_ / "usr/share/dravo/Maps" / file)) << file;
  }
  // The shipped art is reached through the player's folder, as one folder.
  EXPECT_EQ(Read(User() / "Cars/Arrow.ini"), "car");
  EXPECT_EQ(Read(User() / "Texture/Font.png"), "font");
  EXPECT_EQ(Read(User() / "Sound/Click.wav"), "click");
  // The player's copy of a track is theirs to write (records change in place).
  Write(User() / "Maps/alpine.race_map", "alpine with a record");
  // This also catches hard links: they would pass the is_symlink checks above, but the write to
  // the player's track would then have changed the shipped file.
  EXPECT_EQ(Snapshot(root_ / "usr"), before);
}

TEST_F(AppFolder, ANewerTreeKeepsThePlayersTracksAndBringsInOnlyTheTracksItAdds) {
  Start(root_ / "usr");
  Write(User() / "Maps/alpine.race_map", "alpine with a record");
  Write(User() / "Kesh.ini", "settings");
  // After the update desert and lakeside are both absent from the player's folder, yet only
  // lakeside may arrive. Absence alone therefore cannot decide what to copy; what counts is that
  // desert was already offered on the first start.
  fs::remove(User() / "Maps/desert.race_map");  // deleted by the player
  Write(User() / "Maps/My Track.race_map", "made in the editor");

  fs::remove_all(root_ / "usr");
  MakeTree(root_ / "usr", {"alpine", "desert", "lakeside"});
  const AppFolders folders = Start(root_ / "usr");
  EXPECT_TRUE(folders.error.empty()) << folders.error;
  EXPECT_EQ(Read(User() / "Maps/alpine.race_map"), "alpine with a record");
  EXPECT_EQ(Read(User() / "Kesh.ini"), "settings");
  EXPECT_FALSE(fs::exists(User() / "Maps/desert.race_map"));
  EXPECT_EQ(Read(User() / "Maps/My Track.race_map"), "made in the editor");
  EXPECT_EQ(Read(User() / "Maps/lakeside.race_map"), "shipped lakeside");
  EXPECT_EQ(Read(User() / "Maps/lakeside.jpg"), "picture lakeside");
}

TEST_F(AppFolder, APlayersOwnTrackOfAShippedNameInAnotherLetterCaseIsNeverOverwritten) {
  // Written before any start, so the first start meets an existing player's folder that holds a
  // single track.
  Write(User() / "Maps/LAKESIDE.race_map", "the player's own");
  fs::remove_all(root_ / "usr");
  MakeTree(root_ / "usr", {"lakeside"});
  Start(root_ / "usr");
  EXPECT_EQ(Read(User() / "Maps/LAKESIDE.race_map"), "the player's own");
  // Where file names ignore letter case, the lower-case name finds the player's own file, and
  // equivalent accepts that. The exists test comes first because equivalent reports an error when
  // a file is missing.
  EXPECT_FALSE(fs::exists(User() / "Maps/lakeside.race_map") &&
               !fs::equivalent(User() / "Maps/lakeside.race_map", User() / "Maps/LAKESIDE.race_map"));
}

TEST_F(AppFolder, AMovedTreeIsFoundAgainAndAPlayersOwnArtFolderIsLeftAlone) {
  Start(root_ / "usr");
  // Removes the link itself, not the shipped folder behind it. Without this step the next Write
  // would go through the link and change the shipped click.
  fs::remove(User() / "Sound");
  Write(User() / "Sound/Click.wav", "the player's own click");
  // Leaves the Cars and Texture links pointing at a path that no longer exists until the next
  // start renews them.
  fs::rename(root_ / "usr", root_ / "opt");
  const AppFolders folders = Start(root_ / "opt");
  EXPECT_TRUE(folders.error.empty()) << folders.error;
  EXPECT_EQ(fs::read_symlink(User() / "Cars"), fs::canonical(root_ / "opt/share/dravo/Cars"));
  EXPECT_EQ(Read(User() / "Texture/Font.png"), "font");
  EXPECT_EQ(Read(User() / "Sound/Click.wav"), "the player's own click");
}

TEST_F(AppFolder, TwoPlayersGetTwoFolders) {
  // With the data folder unset, the location follows from HOME, so changing HOME is enough to act
  // as another player.
  env_.erase("XDG_DATA_HOME");
  env_["HOME"] = (root_ / "ann").string();
  const AppFolders ann = Start(root_ / "usr");
  env_["HOME"] = (root_ / "bob").string();
  const AppFolders bob = Start(root_ / "usr");
  EXPECT_EQ(ann.application, root_ / "ann/.local/share/dravo");
  EXPECT_EQ(bob.application, root_ / "bob/.local/share/dravo");
  Write(ann.application / "Maps/alpine.race_map", "ann's record");
  EXPECT_EQ(Read(bob.application / "Maps/alpine.race_map"), "shipped alpine");
}

// One row for the UserFolder test at the end: two environment values and the folder they must lead
// to. `name` labels a failure.
struct UserFolderCase {
  const char* name;
  const char* xdgDataHome;  // null: unset
  const char* home;
  const char* expected;
};

// Two launchers started together (a double click on the menu entry), many
// times over on fresh homes: the one that holds the folder's lock makes the
// folder, the other waits or gives up, and the folder always ends whole.
TEST_F(AppFolder, TwoStartsAtOnceUnderTheFolderLockLeaveEveryLinkAndTrackInPlace) {
  // Adds to the tree from SetUp, which already ships alpine and desert, for six tracks in all.
  MakeTree(root_ / "usr", {"alpine", "desert", "frost", "lake", "summer", "autumn"});
  constexpr int Rounds = 40;
  // One start for one home, returning an empty string on success. It takes the lookup, the lock
  // and the making of the folder as separate steps, so that the lock lies between finding the
  // folder and filling it.
  auto start = [&](int round) {
    env_["HOME"] = (root_ / ("home" + std::to_string(round))).string();
    env_.erase("XDG_DATA_HOME");
    const auto reader = [this](const char* name) -> const char* {
      auto it = env_.find(name);
      return it == env_.end() ? nullptr : it->second.c_str();
    };
    AppFolders folders = dravo::platform::LocateApplicationFolder(root_ / "usr/lib/dravo", reader);
    // The folder has to be there before its lock is taken. Both processes may get here together;
    // create_directories accepts a folder that already exists.
    fs::create_directories(folders.application);
    dravo::platform::FolderLock lock;
    if (!lock.TryTake(folders.application, std::chrono::seconds(10))) return std::string("no lock");
    // The return value is computed before `lock` goes out of scope, so the folder is filled while
    // the lock object still exists.
    return dravo::platform::MakeOrUpdateUserFolder(folders);
  };
  pid_t children[2];
  for (pid_t& child : children) {
    // Separate processes rather than threads: each child changes its own copy of env_, and the
    // lock is tested between processes.
    child = fork();
    if (child == 0) {
      int failures = 0;
      for (int round = 0; round < Rounds; ++round) failures += !start(round).empty();
      // _exit skips the fixture's TearDown, which would delete the root while the other child is
      // still using it. At most 40 failures can be counted, which fits in an exit status without
      // wrapping to 0.
      _exit(failures);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit status, so a normal exit is required before the
    // status is looked at.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "starts that reported an error";
  }
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("home " + std::to_string(round));
    const fs::path user = root_ / ("home" + std::to_string(round)) / ".local/share/dravo";
    for (const char* link : {"Cars", "Texture", "Sound"}) EXPECT_TRUE(fs::is_symlink(user / link)) << link;
    for (const char* t : {"alpine", "desert", "frost", "lake", "summer", "autumn"})
      EXPECT_EQ(Read(user / "Maps" / (std::string(t) + ".race_map")), std::string("shipped ") + t);
    size_t entries = 0;
    // Adds 1 for every entry except the lock file, so a leftover temporary entry would push the
    // count past five.
    for (const auto& e : fs::directory_iterator(user)) entries += e.path().filename() != "dravo.lock";
    EXPECT_EQ(entries, 5u) << "Maps, three links and the list of offered tracks, nothing half made";
  }
}

// The race and the track editor use the player's folder as it is: they never
// make it, and say so when it is not there yet.
TEST_F(AppFolder, TheRaceAndTheEditorUseTheFolderAsItIs) {
  const auto reader = [this](const char* name) -> const char* {
    auto it = env_.find(name);
    return it == env_.end() ? nullptr : it->second.c_str();
  };
  const AppFolders before = dravo::platform::UseApplicationFolder(root_ / "usr/lib/dravo", reader);
  EXPECT_TRUE(before.application.empty());
  EXPECT_NE(before.error.find("start the game with its menu"), std::string::npos) << before.error;
  EXPECT_FALSE(fs::exists(root_ / "home"));
  ASSERT_TRUE(Start(root_ / "usr").error.empty());
  // The snapshot holds link targets as well as file bytes, so a link pointed elsewhere would show
  // up in the comparison below.
  const auto made = Snapshot(User());
  const AppFolders after = dravo::platform::UseApplicationFolder(root_ / "usr/lib/dravo", reader);
  EXPECT_EQ(after.application, User());
  EXPECT_TRUE(after.error.empty()) << after.error;
  EXPECT_EQ(Snapshot(User()), made);
}

TEST(UserFolder, FollowsTheDesktopsDataFolderRules) {
  const UserFolderCase cases[] = {
      {"an absolute data folder is used", "/data/ann", "/home/ann", "/data/ann/dravo"},
      {"a trailing separator makes no other path", "/data/ann/", "/home/ann", "/data/ann/dravo"},
      {"an unset data folder means ~/.local/share", nullptr, "/home/ann", "/home/ann/.local/share/dravo"},
      {"an empty data folder means ~/.local/share", "", "/home/ann", "/home/ann/.local/share/dravo"},
      {"a relative data folder is ignored", "data", "/home/ann/", "/home/ann/.local/share/dravo"},
  };
  for (const auto& c : cases) {
    const auto folder = UserFolder([&](const char* name) -> const char* {
      // Any name other than these two reads as unset, so a rule that depended on a further
      // variable would get null here.
      return std::string(name) == "XDG_DATA_HOME" ? c.xdgDataHome : std::string(name) == "HOME" ? c.home : nullptr;
    });
    EXPECT_EQ(folder, fs::path(c.expected)) << c.name;
  }
}

}  // namespace
