// The Debian package as players meet it: the package this build makes is
// unpacked into a scratch root (as dpkg would install it, without needing
// root), and the launcher is started from there with scratch homes. Each
// player gets a folder of their own made from the shipped files; a newer
// package keeps a player's records and level and brings in its new tracks;
// nothing in the unpacked tree changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "launcher/e2e/whole_game.h"
#include "launcher/launcher.h"
#include "launcher/records/records.h"
#include "launcher/shell/settings.h"
#include "platform/files.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Count;
using testing::ProgramsIn;
using testing::ReadText;
using testing::Spawn;
using testing::WaitFor;

const fs::path BuildFolder = DRAVO_BINARY_DIR;

// The package of this build, made by cpack once for all test programs of a
// run (under a lock) and again whenever the programs are newer than it. A new
// package is made in a folder of its own and renamed into place, so a test
// program unpacking the previous one never finds it gone.
fs::path ThePackage(std::string& log) {
  const fs::path folder = BuildFolder / "package-test";
  const fs::path deb = folder / "dravo.deb";
  fs::create_directories(folder);
  const int lock = open((folder / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    log = "cannot lock " + (folder / "lock").string();
    return {};
  }
  fs::file_time_type newest{};
  for (const char* program : {"Dravo", "race", "te"})
    newest = std::max(newest, fs::last_write_time(fs::path(DRAVO_GAME_DIR) / program));
  std::error_code ec;
  if (!fs::exists(deb) || fs::last_write_time(deb, ec) < newest) {
    const fs::path work = folder / ("work-" + std::to_string(getpid()));
    fs::remove_all(work, ec);
    const fs::path out = folder / "cpack.log";
    const std::string cmd = "cd '" + BuildFolder.string() + "' && cpack -G DEB -B '" + work.string() + "' > '" +
                            out.string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) log = ReadText(out);
    for (const auto& e : fs::directory_iterator(work, ec))
      if (e.path().extension() == ".deb") fs::rename(e.path(), deb, ec);
    fs::remove_all(work, ec);
  }
  flock(lock, LOCK_UN);
  close(lock);
  return fs::exists(deb) ? deb : fs::path();
}

// Stores `lapTime` as the Arrow's alpine record held by `name`, as the
// launcher does after a race.
bool SetRecord(const fs::path& appFolder, int32_t lapTime, const std::string& name) {
  std::string holder;
  return UpdateRecord(appFolder, "\\Maps\\alpine.race_map", 1, lapTime, [&] { return name; }, holder).rewritten;
}

// Every entry below `root`: bytes of files, targets of links, modes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    const auto perms = static_cast<int>(fs::symlink_status(e.path()).permissions());
    if (e.is_symlink()) entries[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) entries[name] = std::to_string(perms) + " " + ReadText(e.path());
    else entries[name] = std::to_string(perms) + " /";
  }
  return entries;
}

std::vector<std::string> TrackFiles(const fs::path& maps) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(maps))
    if (e.path().extension() == ".race_map") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class InstalledPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v cpack >/dev/null && command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps "
                    ">/dev/null && command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
      GTEST_SKIP() << "needs cpack, dpkg-deb, dpkg-shlibdeps, Xvfb and xdotool";
    root_ = fs::temp_directory_path() / ("dravo_install_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    log_ = root_ / "programs.log";
    std::string cpackLog;
    deb_ = ThePackage(cpackLog);
    ASSERT_FALSE(deb_.empty()) << "cpack made no package:\n" << cpackLog;
    ASSERT_TRUE(display_.Start(root_ / "xvfb.log"));
  }
  void TearDown() override {
    for (int round = 0; round < 2; ++round)
      for (const fs::path& programs : started_)
        for (pid_t pid : ProgramsIn(programs)) kill(pid, round == 0 ? SIGTERM : SIGKILL);
    if (!HasFailure()) fs::remove_all(root_);
    else std::fprintf(stderr, "programs' output:\n%s\n", ReadText(log_).c_str());
  }

  // Unpacks the package below root_/<name>; the tree's usr/ folder.
  fs::path Unpack(const std::string& name) {
    const fs::path tree = root_ / name;
    fs::create_directories(tree);
    const std::string cmd = "dpkg-deb -x '" + deb_.string() + "' '" + tree.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return tree / "usr";
  }

  // Starts the `dravo` command of the tree `usr` for a player whose home is
  // `home` (and XDG_DATA_HOME `data`, or unset when empty), waits for its menu
  // on screen, and ends it again.
  void PlayerStarts(const fs::path& usr, const fs::path& home, const fs::path& data = {}) {
    fs::create_directories(home);
    const fs::path programs = fs::canonical(usr / "lib/dravo");
    started_.push_back(programs);
    const int readyBefore = Count(ReadText(log_), "dravo: ready");
    const pid_t dravo =
        Spawn({(usr / "bin/dravo").string()},
              {display_.Variable(), "HOME=" + home.string(), "XDG_DATA_HOME=" + (data.empty() ? "" : data.string()),
               "DRAVO_TRACE=1", "ALSOFT_DRIVERS=null", "LIBGL_ALWAYS_SOFTWARE=1", "QT_QPA_PLATFORM=xcb",
               "SDL_AUDIODRIVER=dummy"},
              log_);
    ASSERT_GT(dravo, 0);
    ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: ready") > readyBefore; }, 90s))
        << "the menu did not come up";
    EXPECT_TRUE(display_.Xdo("search --onlyvisible --name '^Dravo$'")) << "the menu's window is on screen";
    for (pid_t pid : ProgramsIn(programs)) kill(pid, SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return ProgramsIn(programs).empty(); }, 30s));
  }

  fs::path root_, log_, deb_;
  std::vector<fs::path> started_;
  testing::ScratchDisplay display_;
};

TEST_F(InstalledPackage, EachPlayerGetsAFolderOfTheirOwnWithEveryTrackAndTheTreeStaysUnchanged) {
  const fs::path usr = Unpack("tree");
  const auto shipped = Snapshot(usr);
  ASSERT_TRUE(fs::is_symlink(usr / "bin/dravo"));

  const fs::path ann = root_ / "ann/data/dravo";
  ASSERT_NO_FATAL_FAILURE(PlayerStarts(usr, root_ / "ann", root_ / "ann/data"));
  EXPECT_EQ(TrackFiles(ann / "Maps"), TrackFiles(usr / "share/dravo/Maps"));
  EXPECT_EQ(TrackFiles(ann / "Maps").size(), 6u);
  EXPECT_TRUE(fs::exists(ann / "Texture/Menu/Background.png"));

  // A record set by Ann, as the launcher stores it, stays hers.
  auto stored = ReadRecord(ann, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(stored);
  ASSERT_TRUE(SetRecord(ann, stored->time - 300, "Ann"));

  const fs::path bob = root_ / "bob/.local/share/dravo";
  ASSERT_NO_FATAL_FAILURE(PlayerStarts(usr, root_ / "bob"));
  EXPECT_EQ(TrackFiles(bob / "Maps"), TrackFiles(usr / "share/dravo/Maps"));
  EXPECT_EQ(ReadRecord(bob, "\\Maps\\alpine.race_map", 1)->name, stored->name);
  EXPECT_EQ(ReadRecord(ann, "\\Maps\\alpine.race_map", 1)->name, "Ann");
  EXPECT_FALSE(fs::exists(root_ / "ann/.local")) << "XDG_DATA_HOME is where Ann's files go";

  EXPECT_EQ(Snapshot(usr), shipped) << "the unpacked tree changed";
}

TEST_F(InstalledPackage, ANewerPackageKeepsAPlayersRecordAndLevelAndBringsInTheTrackItAdds) {
  // The older package: the same tree without lakeside.
  const fs::path older = Unpack("older");
  for (const char* file : {"lakeside.race_map", "lakeside.jpg"}) fs::remove(older / "share/dravo/Maps" / file);
  const fs::path home = root_ / "ann", ann = home / ".local/share/dravo";
  ASSERT_NO_FATAL_FAILURE(PlayerStarts(older, home));
  ASSERT_FALSE(fs::exists(ann / "Maps/lakeside.race_map"));

  // Ann plays: a level and a record, saved as the launcher saves them.
  LauncherState state;
  state.progressLevel = 2;
  ASSERT_TRUE(SaveSettings(state, ann));
  const auto stored = ReadRecord(ann, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(SetRecord(ann, stored->time - 300, "Ann"));

  // The newer package is installed (in another place, even) and started.
  fs::remove_all(root_ / "older");
  const fs::path newer = Unpack("newer");
  ASSERT_NO_FATAL_FAILURE(PlayerStarts(newer, home));
  EXPECT_NE(ReadText(log_).rfind("level=2"), std::string::npos) << "the menu showed Ann's level";
  LauncherState after;
  LoadSettings(after, ann);
  EXPECT_EQ(after.progressLevel, 2);
  const auto record = ReadRecord(ann, "\\Maps\\alpine.race_map", 1);
  EXPECT_EQ(record->name, "Ann");
  EXPECT_EQ(record->time, stored->time - 300);
  EXPECT_TRUE(fs::exists(ann / "Maps/lakeside.race_map"));
  EXPECT_EQ(TrackFiles(ann / "Maps"), TrackFiles(newer / "share/dravo/Maps"));
}

}  // namespace
}  // namespace dravo::launcher
