// Helpers of the whole-game tests: starting the real programs with an
// environment of our own, an X server of our own, reading their trace.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace dravo::launcher::testing {

// Who the programs run as. Players are not root: a test running as root
// (as CI does) runs the programs as the unprivileged `nobody` (uid and gid
// 65534), so a write into a place only root may write fails as it does for
// a player. A test run by an ordinary user runs them as that user.
struct Player {
  uid_t uid = 0;
  gid_t gid = 0;
  bool dropsRoot = false;  // the test runs as root and the programs do not
};
Player ThePlayer();
// Hands `path` and everything below it to the player (when root is dropped).
void GiveToPlayer(const std::filesystem::path& path, const Player& player);
// Makes the tree below `root` read-only for everyone and root's own, as an
// installed package is; its folders stay readable and searchable.
void MakeShippedTree(const std::filesystem::path& root);
// Undoes MakeShippedTree so the test can delete the tree.
void MakeRemovable(const std::filesystem::path& root);

// Starts `args` (looked up on PATH when not a path) with the test's
// environment plus `extraEnv` ("NAME=value" each, replacing an inherited
// value; "NAME=" alone removes it); standard output and error are appended to
// `log`. With `as`, the program runs as that player (its supplementary groups
// dropped). The process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::filesystem::path& log, const Player* as = nullptr);

// The environment a player's programs get on `display` with `home` as their
// home: traces on, silent sound outputs, software GL, no session bus and
// none of root's own folders.
std::vector<std::string> PlayerEnv(const std::string& display, const std::filesystem::path& home);

// Writes a PNG picture of the whole screen of `display` ("DISPLAY=:N" as
// ScratchDisplay::Variable gives it) to `png`; false when that failed.
bool GrabScreen(const std::string& display, const std::filesystem::path& png);

std::string ReadText(const std::filesystem::path& file);
int Count(const std::string& text, const std::string& what);

// Every entry below `root`: bytes of files, targets of links, modes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

// An installed tree made from the build's game folder, as the package lays it
// out: the programs in <root>/usr/lib/dravo, the shipped data in
// <root>/usr/share/dravo (tracks and their pictures, cars, textures, sounds;
// none of a player's files), read-only and root's. The programs' folder.
std::filesystem::path InstallGameFolder(const std::filesystem::path& root);

// Every process whose program lies in `folder`.
std::vector<pid_t> ProgramsIn(const std::filesystem::path& folder);

// Whether a program named `name` from the folder `programs` runs.
bool ProgramRunning(const std::filesystem::path& programs, const std::string& name);

// Polls `done` every 50 ms until it is true or `timeout` has passed.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// An Xvfb of our own at the race's default screen size (or `screen`,
// "WIDTHxHEIGHTxDEPTH"), on a free display number; stopped when destroyed.
class ScratchDisplay {
 public:
  // False when it did not come up; `log` takes its output.
  bool Start(const std::filesystem::path& log, const std::string& screen = "1024x768x24");
  ~ScratchDisplay();
  int number() const { return number_; }
  // "DISPLAY=:N".
  std::string Variable() const { return "DISPLAY=:" + std::to_string(number_); }
  // Runs xdotool with `args` on this display; true when it succeeded.
  bool Xdo(const std::string& args) const;
  // Holds `key` down for `how`: the race reads the keyboard's state once a
  // loop turn, so a tap between two turns is never seen.
  bool Hold(const std::string& key, std::chrono::milliseconds how) const;

 private:
  int number_ = 0;
  pid_t pid_ = -1;
};

// Holds `key` (an xdotool key name) down until `log` shows the line `seen`
// once more than when it was pressed (the program has read the key: on a
// loaded machine a frame can outlast any fixed hold, and a key let go between
// two frames is never seen), then lets it go. False when it was not seen
// within `timeout`.
bool HoldUntilSeen(const ScratchDisplay& display, const std::string& key, const std::filesystem::path& log,
                   const std::string& seen, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Escape, then Y, until the race from `programs` has gone (a race still
// loading its track does not see the keys yet); true when it went.
bool QuitTheRace(const ScratchDisplay& display, const std::filesystem::path& programs);

// Answers the dialog that is up with `keys` (xdotool commands) until another
// `next` shows in `log`: a dialog that has just opened may not have the X
// server's keyboard focus yet (there is no window manager to give it), and
// keys sent before are lost. The keys must be harmless to send again.
bool AnswerDialog(const ScratchDisplay& display, const std::filesystem::path& log,
                  const std::vector<std::string>& keys, const std::string& next);

// The frame every whole-game test stands in: a scratch folder of its own
// (<temporary folder>/dravo_<kind>_<pid>_<test>) that the player may pass
// through, the programs' log in it, the player and a display of its own. At
// the end every program started from a watched folder is ended (SIGTERM, then
// SIGKILL) and waited for, an installed tree is checked to be as installed,
// and the scratch folder is removed; a failed test keeps it and prints the
// programs' output.
class WholeGameTest : public ::testing::Test {
 protected:
  // Skips the test unless every command of `tools` is on PATH (the caller's
  // SetUp returns when IsSkipped()), then makes the empty scratch folder.
  void MakeScratch(const std::string& kind, const std::vector<std::string>& tools);
  // InstallGameFolder in the scratch folder; the programs' folder, watched.
  std::filesystem::path InstallGame();
  // `name` below the scratch folder, made and handed to the player.
  std::filesystem::path Home(const std::string& name);
  // Programs from `programs` are ended at the end of the test.
  void WatchPrograms(const std::filesystem::path& programs);
  void TearDown() override;
  // Waits until the log has `what` at least `count` times.
  bool WaitForLog(const std::string& what, int count = 1,
                  std::chrono::milliseconds timeout = std::chrono::seconds(90)) const;

  std::filesystem::path root_, log_;
  Player player_ = ThePlayer();
  ScratchDisplay display_;

 private:
  std::vector<std::filesystem::path> watched_;
  std::filesystem::path installed_;                // the installed tree's usr/, when there is one
  std::map<std::string, std::string> shipped_;  // and that tree as installed
};

}  // namespace dravo::launcher::testing
