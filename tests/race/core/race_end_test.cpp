// How a race ends when it is not quit from its own question: the window's
// close button, a termination signal, and a disk that cannot take the result.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "race/core/race_main.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;
using testing::GameFolder;
using testing::HeadlessRace;

constexpr uint8_t Accelerate = 38, GearUp = 65;

TEST(RaceEnd, ClosingTheWindowOrASignalEndsTheRaceAsQuitWithAResult) {
  struct Case {
    const char* name;
    bool signal;           // else the window's close
    bool duringQuestion;   // asked while the quit question is up
    bool launcherStarted;  // a signal may come from a desktop logging out
  };
  for (const Case& c : {Case{"window closed while driving", false, false, true},
                        Case{"window closed at the quit question", false, true, true},
                        Case{"terminated while driving", true, false, false},
                        Case{"terminated at the quit question", true, true, false}}) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteRaceIniWithLaps(3);
    HeadlessRace run(game);
    run.everyTurn = [&](HeadlessRace& r, long turn) {
      if (turn == 1) r.keyboard.Press(GearUp), r.keyboard.Press(Accelerate);
      if (turn == 30 && c.duringQuestion) r.keyboard.Press(27);  // Escape: the question
      if (turn == 40) {
        if (c.signal) r.terminate = true;
        else r.window.closeRequested = true;
      }
    };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_LT(run.window.pumps, 60) << "the race ended soon after";
    auto result = game.ReadResult();
    ASSERT_TRUE(result) << "the result is kept";
    EXPECT_EQ(result->stage, 0);
    EXPECT_EQ(result->totalTime, -1) << "laps remained";
    EXPECT_TRUE(run.window.closed);
    EXPECT_EQ(run.starter.started.size(), c.launcherStarted ? 1u : 0u);
    EXPECT_TRUE(run.told.empty());
  }
}

// ---- a full disk ------------------------------------------------------------

// Fills the file system of `folder` until it takes no more bytes.
void FillDisk(const fs::path& folder, int n) {
  std::ofstream out(folder / ("filler" + std::to_string(n)), std::ios::binary);
  const std::string block(4096, 'f');
  while (out.write(block.data(), block.size())) {
  }
}

// Runs `body` in a child process that has a small RAM disk of its own
// mounted at `where` (a mount namespace of its own: nothing outside sees
// it). The child's exit code is the body's: 0 passed, 77 could not mount
// (the test is then skipped), anything else failed and `report` says why.
int WithSmallDisk(const fs::path& where, const fs::path& report, int (*body)(const fs::path&, const fs::path&)) {
  fs::create_directories(where);
  const pid_t child = fork();
  if (child == 0) {
    bool ns = false;
    if (geteuid() == 0) {
      ns = unshare(CLONE_NEWNS) == 0;
    } else if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
      const std::string uid = "0 " + std::to_string(getuid()) + " 1", gid = "0 " + std::to_string(getgid()) + " 1";
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << uid;
      std::ofstream("/proc/self/gid_map") << gid;
      ns = true;
    }
    if (!ns || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", where.c_str(), "tmpfs", 0, "size=2m") != 0)
      _exit(77);
    _exit(body(where, report));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The harness's game folder copied onto the small disk; the race runs there.
fs::path GameOnDisk(const GameFolder& game, const fs::path& disk) {
  const fs::path app = disk / "game";
  fs::copy(game.Root(), app, fs::copy_options::recursive);
  return app;
}

struct Outcome {
  int code;
  std::string why;
};

// WithSmallDisk beside `game`'s folder, cleaned up afterwards.
Outcome OnSmallDisk(const GameFolder& game, int (*body)(const fs::path&, const fs::path&)) {
  const fs::path disk = game.Root().parent_path() / (game.Root().filename().string() + "_disk");
  const fs::path report = disk.string() + ".txt";
  const int code = WithSmallDisk(disk, report, body);
  std::error_code ec;
  fs::remove_all(disk, ec);
  std::ifstream in(report);
  std::string why((std::istreambuf_iterator<char>(in)), {});
  fs::remove(report, ec);
  return {code, why};
}

// The game folder the child copies onto its disk (a plain function pointer
// runs there, so it cannot capture).
const GameFolder* source = nullptr;

int Fail(const fs::path& report, const std::string& why) {
  std::ofstream(report) << why;
  return 1;
}

TEST(RaceEnd, ADiskThatFillsUpDuringTheRaceStillTakesTheResult) {
  GameFolder game;
  game.WriteRaceIniWithLaps(0);
  source = &game;
  const auto outcome = OnSmallDisk(game, [](const fs::path& where, const fs::path& why) {
    const fs::path app = GameOnDisk(*source, where);
    HeadlessRace run(*source);
    run.race->platform.appFolder = app;
    run.everyTurn = [&](HeadlessRace& r, long turn) {
      if (turn == 2) FillDisk(app, 1);  // something else takes every byte left
      if (turn == 5) r.keyboard.Press(27);
    };
    run.Run();
    std::ofstream probe(app / "probe", std::ios::binary);
    if (probe.write("x", 1).flush()) return Fail(why, "the disk was not full");
    if (!run.told.empty()) return Fail(why, "the player was told: " + run.told[0].text);
    auto bytes = platform::ReadFileBytes(app / "race.ini");
    const std::string tail = bytes && bytes->size() > 24 ? std::string(bytes->begin() + 24, bytes->end()) : "";
    if (!bytes || (*bytes)[0] != 0 || (*bytes)[1] != 0 || !tail.ends_with("test.race_map"))
      return Fail(why, "no whole result in race.ini");
    return 0;
  });
  if (outcome.code == 77) GTEST_SKIP() << "this machine cannot mount a small RAM disk";
  EXPECT_EQ(outcome.code, 0) << outcome.why;
}

TEST(RaceEnd, WithoutRoomForItsResultTheRaceDoesNotStartAndSaysWhy) {
  GameFolder game;
  game.WriteRaceIni(game.DefaultRaceIni());
  source = &game;
  const auto outcome = OnSmallDisk(game, [](const fs::path& where, const fs::path& why) {
    const fs::path app = GameOnDisk(*source, where);
    // A second name keeps the settings' bytes on the disk when the race
    // deletes race.ini, so the disk stays full.
    fs::create_hard_link(app / "race.ini", where / "race.ini.keep");
    FillDisk(where, 1);
    HeadlessRace run(*source);
    run.race->platform.appFolder = app;
    run.Run();
    if (run.told.size() != 1) return Fail(why, "the player was told " + std::to_string(run.told.size()) + " things");
    if (run.told[0].title != "The race cannot start" ||
        run.told[0].text.find("No space left on device") == std::string::npos)
      return Fail(why, "the player was told: " + run.told[0].title + " / " + run.told[0].text);
    if (run.told[0].launchersStartedBefore != 0 || run.starter.started.size() != 1)
      return Fail(why, "the launcher did not come back after the message");
    if (run.window.pumps != 0) return Fail(why, "the race started");
    if (fs::exists(app / "race.ini") || fs::exists(app / "race.ini.new"))
      return Fail(why, "a file was left in the game folder");
    return 0;
  });
  if (outcome.code == 77) GTEST_SKIP() << "this machine cannot mount a small RAM disk";
  EXPECT_EQ(outcome.code, 0) << outcome.why;
}

}  // namespace
}  // namespace dravo::race
