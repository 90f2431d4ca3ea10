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
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/e2e/whole_game.h"
#include "launcher/launcher.h"
#include "launcher/records/records.h"
#include "launcher/records/track_of_the_day.h"
#include "launcher/shell/settings.h"
#include "platform/system/files.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"
#include "shared/track_package.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Count;
using testing::ProgramsIn;
using testing::ReadText;
using testing::Snapshot;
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

// The track files in `maps` but the track of the day, which the launcher
// makes in each player's folder (counted by DayTracks).
std::vector<std::string> TrackFiles(const fs::path& maps) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(maps))
    if (e.path().extension() == ".race_map" && !TrackOfTheDayDate(e.path().stem().string()))
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int DayTracks(const fs::path& maps) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(maps))
    n += e.path().extension() == ".race_map" && TrackOfTheDayDate(e.path().stem().string());
  return n;
}

class InstalledPackage : public testing::WholeGameTest {
 protected:
  void SetUp() override {
    MakeScratch("install", {"cpack", "dpkg-deb", "dpkg-shlibdeps", "Xvfb", "xdotool"});
    if (IsSkipped()) return;
    std::string cpackLog;
    deb_ = ThePackage(cpackLog);
    ASSERT_FALSE(deb_.empty()) << "cpack made no package:\n" << cpackLog;
    ASSERT_TRUE(display_.Start(root_ / "xvfb.log"));
  }

  // Unpacks the package below root_/<name> as dpkg installs it (root's and
  // read-only for players); the tree's usr/ folder.
  fs::path Unpack(const std::string& name) {
    const fs::path tree = root_ / name;
    fs::create_directories(tree);
    const std::string cmd = "dpkg-deb -x '" + deb_.string() + "' '" + tree.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    testing::MakeShippedTree(tree);
    return tree / "usr";
  }

  // Starts the `dravo` command of the tree `usr` as the player whose home is
  // `home` (and XDG_DATA_HOME `data`, or unset when empty); the launcher's pid.
  pid_t StartDravo(const fs::path& usr, const fs::path& home, const fs::path& data = {}) {
    testing::GiveToPlayer(home, player_);
    WatchPrograms(usr / "lib/dravo");
    std::vector<std::string> env = testing::PlayerEnv(display_.Variable(), home);
    if (!data.empty()) env.push_back("XDG_DATA_HOME=" + data.string());
    return Spawn({(usr / "games/dravo").string()}, env, log_, &player_);
  }

  // Starts the `dravo` command of the tree `usr` for a player whose home is
  // `home` (and XDG_DATA_HOME `data`, or unset when empty), waits for its menu
  // on screen, and ends it again.
  void PlayerStarts(const fs::path& usr, const fs::path& home, const fs::path& data = {}) {
    fs::create_directories(home);
    const fs::path programs = fs::canonical(usr / "lib/dravo");
    const int readyBefore = Count(ReadText(log_), "dravo: ready");
    const pid_t dravo = StartDravo(usr, home, data);
    ASSERT_GT(dravo, 0);
    ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: ready") > readyBefore; }, 90s))
        << "the menu did not come up";
    EXPECT_TRUE(display_.Xdo("search --onlyvisible --name '^Dravo$'")) << "the menu's window is on screen";
    for (pid_t pid : ProgramsIn(programs)) kill(pid, SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return ProgramsIn(programs).empty(); }, 30s));
  }

  fs::path deb_;
};

TEST_F(InstalledPackage, EachPlayerGetsAFolderOfTheirOwnWithEveryTrackAndTheTreeStaysUnchanged) {
  const fs::path usr = Unpack("tree");
  const auto shipped = Snapshot(usr);
  ASSERT_TRUE(fs::is_symlink(usr / "games/dravo"));

  const fs::path ann = root_ / "ann/data/dravo";
  ASSERT_NO_FATAL_FAILURE(PlayerStarts(usr, Home("ann"), root_ / "ann/data"));
  EXPECT_EQ(TrackFiles(ann / "Maps"), TrackFiles(usr / "share/dravo/Maps"));
  EXPECT_EQ(TrackFiles(ann / "Maps").size(), 6u);
  EXPECT_EQ(DayTracks(ann / "Maps"), 1) << "the track of the day is in the player's folder";
  EXPECT_EQ(DayTracks(usr / "share/dravo/Maps"), 0) << "and never in the shipped tree";
  EXPECT_TRUE(fs::exists(ann / "Texture/Menu/Background.png"));

  // A record set by Ann, as the launcher stores it, stays hers.
  auto stored = ReadRecord(ann, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(stored);
  ASSERT_TRUE(SetRecord(ann, stored->time - 300, "Ann"));

  const fs::path bob = root_ / "bob/.local/share/dravo";
  ASSERT_NO_FATAL_FAILURE(PlayerStarts(usr, Home("bob")));
  EXPECT_EQ(TrackFiles(bob / "Maps"), TrackFiles(usr / "share/dravo/Maps"));
  EXPECT_EQ(ReadRecord(bob, "\\Maps\\alpine.race_map", 1)->name, stored->name);
  EXPECT_EQ(ReadRecord(ann, "\\Maps\\alpine.race_map", 1)->name, "Ann");
  EXPECT_FALSE(fs::exists(root_ / "ann/.local")) << "XDG_DATA_HOME is where Ann's files go";

  EXPECT_EQ(Snapshot(usr), shipped) << "the unpacked tree changed";
}

TEST_F(InstalledPackage, ANewerPackageKeepsAPlayersRecordAndLevelAndBringsInTheTrackItAdds) {
  // The older package: the same tree without lakeside.
  const fs::path older = Unpack("older");
  testing::MakeRemovable(older);
  for (const char* file : {"lakeside.race_map", "lakeside.jpg"}) fs::remove(older / "share/dravo/Maps" / file);
  testing::MakeShippedTree(older);
  const fs::path home = Home("ann"), ann = home / ".local/share/dravo";
  ASSERT_NO_FATAL_FAILURE(PlayerStarts(older, home));
  ASSERT_FALSE(fs::exists(ann / "Maps/lakeside.race_map"));

  // Ann plays: a level and a record, saved as the launcher saves them.
  LauncherState state;
  state.progressLevel = 2;
  ASSERT_TRUE(SaveSettings(state, ann));
  const auto stored = ReadRecord(ann, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(SetRecord(ann, stored->time - 300, "Ann"));

  // The newer package is installed (in another place, even) and started.
  testing::MakeRemovable(root_ / "older");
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

// A player who starts the game twice at once (a double click on the menu
// entry while the first start makes their folder): one menu comes up, the
// other start says the game is already running and ends, and the folder is
// whole.
TEST_F(InstalledPackage, TwoStartsAtOnceGiveOneMenuAndAWholeFolder) {
  const fs::path usr = Unpack("tree");
  const fs::path programs = fs::canonical(usr / "lib/dravo");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path home = Home("player" + std::to_string(round)), folder = home / ".local/share/dravo";
    const int readyBefore = Count(ReadText(log_), "dravo: ready");
    const int runningBefore = Count(ReadText(log_), "dravo: already running");
    ASSERT_GT(StartDravo(usr, home), 0);
    ASSERT_GT(StartDravo(usr, home), 0);
    ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: already running") > runningBefore; }, 90s))
        << "the second start did not notice the first";
    ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: ready") > readyBefore; }, 90s)) << "no menu";
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Count(ReadText(log_), "dravo: ready"), readyBefore + 1) << "exactly one menu";
    for (const char* link : {"Cars", "Texture", "Sound"}) EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_EQ(TrackFiles(folder / "Maps"), TrackFiles(usr / "share/dravo/Maps"));
    for (pid_t pid : ProgramsIn(programs)) kill(pid, SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return ProgramsIn(programs).empty(); }, 30s));
  }
}

// A track file someone sent, imported on the command line (as a player types
// `dravo --import FILE`): for a player who has never started the game the
// folder is made first, and beside a running game the track is added without
// waiting for its lock; neither touches anything else. The package also tells
// the desktop which files it opens.
TEST_F(InstalledPackage, TrackImportOnTheCommandLineWorksForANewPlayerAndBesideARunningGame) {
  const fs::path usr = Unpack("tree");
  const std::string desktop = ReadText(usr / "share/applications/org.dravo.Dravo.desktop");
  EXPECT_NE(desktop.find("\nExec=dravo %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nMimeType=application/x-dravo-track;\n"), std::string::npos) << desktop;
  EXPECT_NE(ReadText(usr / "share/mime/packages/org.dravo.Dravo.xml").find("<glob pattern=\"*.dravo-track\"/>"),
            std::string::npos);

  shared::TrackPackage sent;
  sent.name = "shared lakeside";
  sent.track = *platform::ReadFileBytes(usr / "share/dravo/Maps/lakeside.race_map");
  sent.picture = *platform::ReadFileBytes(usr / "share/dravo/Maps/lakeside.jpg");
  const fs::path file = root_ / "shared lakeside.dravo-track";
  ASSERT_TRUE(platform::WriteFileBytes(file, shared::EncodeTrackPackage(sent)));
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto import = [&](const fs::path& home) {
    testing::GiveToPlayer(home, player_);
    const pid_t pid = testing::Spawn({(usr / "games/dravo").string(), "--import", file.string()},
                                     testing::PlayerEnv(display_.Variable(), home), log_, &player_);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  // Bob has never started the game.
  const fs::path bob = Home("bob"), bobs = bob / ".local/share/dravo";
  ASSERT_EQ(import(bob), 0) << ReadText(log_);
  EXPECT_NE(ReadText(log_).find("Imported the track \"shared lakeside\""), std::string::npos) << ReadText(log_);
  std::vector<std::string> expected = TrackFiles(usr / "share/dravo/Maps");
  expected.push_back("shared lakeside.race_map");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TrackFiles(bobs / "Maps"), expected);
  EXPECT_EQ(platform::ReadFileBytes(bobs / "Maps/shared lakeside.race_map"), sent.track);
  EXPECT_TRUE(fs::is_symlink(bobs / "Texture"));

  // Ann's menu is up (holding her folder's lock) while she imports.
  const fs::path ann = Home("ann"), anns = ann / ".local/share/dravo";
  const int readyBefore = Count(ReadText(log_), "dravo: ready");
  ASSERT_GT(StartDravo(usr, ann), 0);
  ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: ready") > readyBefore; }, 90s)) << "no menu";
  const auto before = Snapshot(anns / "Maps");
  ASSERT_EQ(import(ann), 0) << ReadText(log_);
  auto after = Snapshot(anns / "Maps");
  EXPECT_EQ(after.erase("shared lakeside.race_map") + after.erase("shared lakeside.jpg"), 2u);
  EXPECT_EQ(after, before) << "the import touched only its own files";
  EXPECT_EQ(ProgramsIn(fs::canonical(usr / "lib/dravo")).size(), 1u) << "the menu runs on";
}

// Debian's package checker finds nothing to say of the package (a tag that
// does not apply is overridden, with its reason, in the package itself).
TEST_F(InstalledPackage, LintianFindsNoErrorAndNoWarning) {
  if (std::system("command -v lintian >/dev/null") != 0) GTEST_SKIP() << "needs lintian";
  const fs::path out = root_ / "lintian.txt";
  const std::string cmd = "lintian --fail-on error,warning --tag-display-limit 0 '" + deb_.string() + "' > '" +
                          out.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::string said;
  for (const std::string& line : [&] {
         std::vector<std::string> lines;
         std::istringstream in(ReadText(out));
         for (std::string l; std::getline(in, l);) lines.push_back(l);
         return lines;
       }())
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) said += line + "\n";
  EXPECT_EQ(status, 0) << ReadText(out);
  EXPECT_EQ(said, "") << "lintian's errors and warnings";
}

// The window named `name` on `display` as xdotool sees it: its top-left
// corner on the screen, or {-1, -1}.
QPoint WindowPlace(const testing::ScratchDisplay& display, const std::string& name) {
  const std::string ask =
      display.Variable() + " xdotool search --onlyvisible --name '^" + name + "$' getwindowgeometry 2>/dev/null";
  std::string text;
  if (FILE* out = popen(ask.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, out)) text += buffer;
    pclose(out);
  }
  int x = -1, y = -1;
  const size_t at = text.find("Position: ");
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "Position: %d,%d", &x, &y) != 2) return {-1, -1};
  return {x, y};
}

// Pixels of `picture` inside `area` that differ from `colour` (0xRRGGBB).
int PixelsOtherThan(const QImage& picture, const QRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (picture.valid(x, y) && (picture.pixel(x, y) & 0xFFFFFF) != colour) ++n;
  return n;
}

int PixelsThatDiffer(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

// The whole cycle as a player meets it after installing the package: the
// menu with the car turning in its preview, a race that drives, Escape and Y
// back to the menu, a record kept, and every file the programs write in the
// player's folder; the installed tree, checked once every program has ended,
// is byte for byte what the package holds.
TEST_F(InstalledPackage, APlayerRacesFromTheReadOnlyTreeAndOnlyTheirOwnFolderChanges) {
  const fs::path usr = Unpack("tree");
  const auto shipped = Snapshot(usr);
  const fs::path home = Home("ann"), ann = home / ".local/share/dravo";
  const fs::path programs = fs::canonical(usr / "lib/dravo");
  auto hold = [&](const std::string& key, std::chrono::milliseconds how) {
    EXPECT_TRUE(display_.Hold(key, how)) << key;
  };
  // F12 held until the race has seen it (its trace says so).
  auto screenshot = [&] {
    EXPECT_TRUE(testing::HoldUntilSeen(display_, "F12", log_, "race: key F12 down")) << "the race never saw F12";
  };

  // The menu, with the Arrow in the preview.
  ASSERT_GT(StartDravo(usr, home), 0);
  ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: ready") >= 1; }, 90s)) << "no menu";
  const QPoint menu = WindowPlace(display_, "Dravo");
  ASSERT_NE(menu.x(), -1) << "the menu's window is on screen";
  const QRect preview(menu + QPoint(504, 56), QSize(256, 192));  // the preview's place in the menu
  int carPixels = 0;
  WaitFor(
      [&] {
        const fs::path shot = root_ / "menu.png";
        fs::remove(shot);
        if (!testing::GrabScreen(display_.Variable(), shot)) return false;
        carPixels = PixelsOtherThan(QImage(QString::fromStdString(shot.string())), preview, 0x405060);
        return carPixels > 256 * 192 / 20;
      },
      60s);
  EXPECT_GT(carPixels, 256 * 192 / 20) << "the car is in the preview (see " << (root_ / "menu.png") << ")";

  // Enter on the first tile: the free race on alpine. First gear, then the
  // accelerator: the car moves (two screenshots, F12, differ).
  EXPECT_TRUE(display_.Xdo("key Return"));
  ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "race: racing") >= 1; }, 120s)) << "the race did not start";
  std::this_thread::sleep_for(1s);
  screenshot();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(ann / "screen.bmp"); }, 30s)) << "the screenshot is the player's";
  std::this_thread::sleep_for(300ms);
  const QImage atRest(QString::fromStdString((ann / "screen.bmp").string()));
  hold("a", 400ms);
  hold("Up", 3000ms);
  fs::remove(ann / "screen.bmp");
  screenshot();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(ann / "screen.bmp"); }, 30s));
  std::this_thread::sleep_for(300ms);
  const QImage driven(QString::fromStdString((ann / "screen.bmp").string()));
  ASSERT_FALSE(atRest.isNull());
  EXPECT_GT(PixelsThatDiffer(atRest, driven), atRest.width() * atRest.height() / 10) << "the car moved";

  // Escape, then Y, until the race has gone; the menu comes back.
  testing::QuitTheRace(display_, programs);
  ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: ready") >= 2; }, 90s)) << "no menu after the race";
  EXPECT_EQ(Count(ReadText(log_), "failed"), 0) << ReadText(log_);
  EXPECT_TRUE(fs::exists(ann / "Kesh.ini")) << "the settings are the player's";
  for (pid_t pid : ProgramsIn(programs)) kill(pid, SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return ProgramsIn(programs).empty(); }, 30s));

  // A lap record from the race that has just ended (its result, as the race
  // leaves it): the launcher asks for the name and keeps the record in the
  // player's copy of the track.
  const auto record = ReadRecord(ann, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  const auto track = *platform::ReadFileBytes(ann / "Maps/alpine.race_map");
  std::vector<uint8_t> result;
  shared::PutLe16(result, 0);  // normal end
  shared::PutLe16(result, 1);  // the Arrow
  const auto block = shared::EncodeRecordSlot("BestTime", record->time - 256, shared::Le16(track, 18));
  result.insert(result.end(), block.begin(), block.end());
  shared::PutLe32(result, 0xFFFFFFFFu);  // a free race: no race time
  const std::string path = "\\maps\\alpine.race_map";
  result.insert(result.end(), path.begin(), path.end());
  ASSERT_TRUE(platform::WriteFileBytes(ann / "race.ini", result));
  ASSERT_GT(StartDravo(usr, home), 0);
  ASSERT_TRUE(WaitFor([&] { return Count(ReadText(log_), "dravo: dialog name") >= 1; }, 90s));
  ASSERT_TRUE(testing::AnswerDialog(display_, log_, {"key ctrl+a", "type --delay 30 Ann", "key Return"},
                                    "dravo: ready"))
      << "the name was not taken";
  for (pid_t pid : ProgramsIn(programs)) kill(pid, SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return ProgramsIn(programs).empty(); }, 30s));
  const auto kept = ReadRecord(ann, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "Ann");
  EXPECT_EQ(kept->time, record->time - 256);

  EXPECT_TRUE(Snapshot(usr) == shipped) << "the installed tree changed";
}

}  // namespace
}  // namespace dravo::launcher
