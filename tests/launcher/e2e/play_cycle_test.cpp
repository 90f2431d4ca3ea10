// The whole game as a player runs it: the real launcher and the real race,
// installed as the package installs them (programs and shipped data
// read-only and root's), run as an unprivileged player with a home of their
// own, on an X server of their own (a program that starts the next one and
// ends must not take the display with it). Keys go in through the X server's
// test extension (xdotool); what the launcher shows is read from its trace
// lines (DRAVO_TRACE). Afterwards the installed tree is exactly as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/e2e/whole_game.h"
#include "launcher/e2e/window_close.h"
#include "launcher/launcher.h"
#include "launcher/records/records.h"
#include "launcher/shell/settings.h"
#include "platform/system/app_folder.h"
#include "platform/system/files.h"
#include "platform/system/process.h"
#include "shared/le_bytes.h"
#include "shared/race_time.h"
#include "shared/record_slot.h"
#include "support/race_harness.h"
#include "launcher/support/recorded_laps.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Count;
using testing::ProgramsIn;
using testing::ReadText;
using testing::Spawn;
using testing::WaitFor;

class PlayCycle : public testing::WholeGameTest {
 protected:
  void SetUp() override {
    MakeScratch("e2e", {"Xvfb", "xdotool"});
    if (IsSkipped()) return;
    programs_ = InstallGame();
    home_ = Home("home");
    game_ = home_ / ".local/share/dravo";  // the player's folder, made by the launcher
    // A display of our own; the screen has the race's default mode.
    ASSERT_TRUE(display_.Start(root_ / "xvfb.log"));
  }

  void TearDown() override {
    WholeGameTest::TearDown();
    if (dravo_ > 0) waitpid(dravo_, nullptr, WNOHANG);
  }

  // Makes the player's folder as the launcher's first start would, for a
  // test that puts files in it first (they are handed to the player at the
  // launcher's start).
  void MakePlayersFolder() {
    const std::string home = home_.string();
    const auto folders = platform::FindApplicationFolder(
        programs_, [&](const char* name) -> const char* { return std::string(name) == "HOME" ? home.c_str() : nullptr; });
    ASSERT_TRUE(folders.error.empty()) << folders.error;
    ASSERT_EQ(folders.application, game_);
  }

  // The launcher as the player starts it; whatever the test put in the
  // player's home is theirs first.
  void StartLauncher() {
    testing::GiveToPlayer(home_, player_);
    dravo_ = Spawn({(programs_ / platform::ProgramFileName("Dravo")).string()},
                   testing::PlayerEnv(display_.Variable(), home_), log_, &player_);
    ASSERT_GT(dravo_, 0);
  }
  // From a fresh launcher, Enter on the first tile: a free race that has
  // reached its loop (the race's trace says so).
  void StartAFreeRace() {
    StartLauncher();
    ASSERT_TRUE(WaitForLog("dravo: ready"));
    Xdo("key Return");
    ASSERT_TRUE(WaitForLog("dravo: end"));
    ASSERT_TRUE(WaitForLog("race: racing")) << "the race reached its loop";
  }
  // xdotool on our display: keys go to the window that has the focus.
  void Xdo(const std::string& args) { EXPECT_TRUE(display_.Xdo(args)) << "xdotool " << args; }
  bool Answer(const std::vector<std::string>& keys, const std::string& next) {
    return testing::AnswerDialog(display_, log_, keys, next);
  }
  bool RaceRunning() const { return testing::ProgramRunning(programs_, platform::ProgramFileName("race")); }
  std::string LastView() const {
    const std::string text = ReadText(log_);
    const size_t at = text.rfind("dravo: view ");
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
  }

  fs::path programs_, home_, game_;
  pid_t dravo_ = -1;
};

TEST_F(PlayCycle, EnterOnTheFirstTileRacesAlpineAndEscapeYesComesBackToTheMenu) {
  StartLauncher();
  ASSERT_TRUE(WaitForLog("dravo: ready"));
  EXPECT_NE(LastView().find("track=alpine car=Arrow"), std::string::npos) << LastView();
  EXPECT_FALSE(fs::exists(game_ / "Kesh.ini")) << "a first start has no settings file yet";

  Xdo("key Return");
  ASSERT_TRUE(WaitForLog("dravo: end"));
  // The race takes race.ini and opens its window.
  ASSERT_TRUE(WaitFor([&] { return !fs::exists(game_ / "race.ini"); }, 60s));
  ASSERT_TRUE(WaitFor([&] { return RaceRunning(); }, 30s));
  // Escape, then Y, until the race has gone: a race still loading its track
  // (slow under the sanitizers on a busy machine) does not see the keys yet.
  testing::QuitTheRace(display_, programs_);

  // The race ends, writes its result and starts the launcher again, which
  // takes the result and saves its settings.
  ASSERT_TRUE(WaitForLog("dravo: ready", 2)) << "the launcher did not come back";
  EXPECT_NE(LastView().find("track=alpine car=Arrow"), std::string::npos) << LastView();
  EXPECT_TRUE(fs::exists(game_ / "Kesh.ini"));
  EXPECT_FALSE(fs::exists(game_ / "race.ini")) << "the result is consumed";
  EXPECT_EQ(Count(ReadText(log_), "dravo: dialog"), 0) << "an unfinished free race shows no dialog";

  // The menu answers the keyboard at once after a return.
  Xdo("key Down");
  EXPECT_TRUE(WaitFor([&] { return LastView().find("tile=1") != std::string::npos; }, 10s)) << LastView();
}

// The player's own alpine is a straight road for this test: the car starts
// on the line facing a checkpoint one cell ahead, so a lap is driven by keys
// alone (forward over the checkpoint, then back across the line in reverse).
// The small test loop's buildings and trees stay in a corner (its own start
// and checkpoint made road) for the checks a track must pass. It keeps
// alpine's record area and record key, so alpine's records stand.
void PutStraightRoadAsAlpine(const fs::path& shippedMaps, const fs::path& playersMaps) {
  const auto shipped = *platform::ReadFileBytes(shippedMaps / "alpine.race_map");
  dravo::testing::TrackSpec road = dravo::testing::DefaultTrack();
  road.textureSet = "alpine";
  road.map.resize(64);
  for (std::string& line : road.map) {
    line.resize(64, '.');
    std::replace(line.begin(), line.end(), '6', '2');
    std::replace(line.begin(), line.end(), '3', '2');
  }
  for (size_t line = 20; line < 56; ++line) road.map[line].replace(28, 5, "12221");
  road.map[40][30] = '4';  // the start arrow, heading 0: toward the lines above
  road.map[39][30] = '3';  // the checkpoint right in front of it
  road.trackKey = static_cast<int16_t>(shared::Le16(shipped, 18));
  std::copy(shipped.begin() + 20, shipped.begin() + 68, road.records.begin());
  const auto trees = road.trees;
  while (road.trees.size() < static_cast<size_t>(*road.trackKey)) road.trees.push_back(trees[road.trees.size() % 2]);
  fs::create_directories(playersMaps);
  ASSERT_TRUE(platform::WriteFileBytes(playersMaps / "alpine.race_map", dravo::testing::MakeTrackFile(road)));
}

TEST_F(PlayCycle, TheRestartKeyPutsTheRaceBackAndTheLapDrivenAfterItIsTheResults) {
  ASSERT_NO_FATAL_FAILURE(MakePlayersFolder());
  ASSERT_NO_FATAL_FAILURE(PutStraightRoadAsAlpine(programs_.parent_path().parent_path() / "share/dravo/Maps",
                                                  game_ / "Maps"));
  const auto record = ReadRecord(game_, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  ASSERT_NO_FATAL_FAILURE(StartAFreeRace());

  // Drive off, over the checkpoint; then the restart key (Backspace). Keys
  // whose one press matters are held until the race has seen them; the car
  // is driven until the race says where it is (a loaded machine runs the
  // race slower than the clock on the wall).
  auto press = [&](const std::string& key, const std::string& traced) {
    EXPECT_TRUE(testing::HoldUntilSeen(display_, key, log_, "race: key " + traced + " down")) << key;
    // The race reads the keys once a frame: a release and the next press of
    // the same key between two (slow) frames are never seen, so the next
    // press waits until the race has seen this one end.
    const int downs = Count(ReadText(log_), "race: key " + traced + " down");
    EXPECT_TRUE(WaitFor([&] { return Count(ReadText(log_), "race: key " + traced + " up") >= downs; }, 60s))
        << key << " was never seen let go";
  };
  press("a", "A");
  EXPECT_TRUE(testing::HoldUntilSeen(display_, "Up", log_, "race: checkpoint 1")) << "the car did not move";
  EXPECT_TRUE(testing::HoldUntilSeen(display_, "BackSpace", log_, "race: restart")) << "the restart key was not taken";
  EXPECT_EQ(Count(ReadText(log_), "race: lap "), 0) << "no lap before the restart";

  // A lap from the start: first gear, forward over the checkpoint, stop,
  // reverse (two gears down) slowly (in a quick reverse the car swerves),
  // back across the line.
  press("a", "A");
  EXPECT_TRUE(testing::HoldUntilSeen(display_, "Up", log_, "race: checkpoint 1")) << "the car did not move";
  EXPECT_TRUE(display_.Hold("Down", 2000ms));
  press("z", "Z");
  press("z", "Z");
  for (int i = 0; i < 60 && Count(ReadText(log_), "race: lap ") == 0; ++i) {
    display_.Hold("Up", 400ms);
    std::this_thread::sleep_for(300ms);
  }
  const std::string text = ReadText(log_);
  const size_t lapAt = text.find("race: lap ");
  ASSERT_NE(lapAt, std::string::npos) << "no lap after the restart";
  const std::string lapTime = text.substr(lapAt + 10, text.find('\n', lapAt) - lapAt - 10);
  EXPECT_EQ(Count(text, "race: restart"), 1);

  // Quit; the launcher takes the result: the lap after the restart is the
  // new record of the Arrow.
  testing::QuitTheRace(display_, programs_);
  ASSERT_TRUE(WaitForLog("dravo: dialog name")) << "a lap of " << lapTime << " beats " << record->time;
  ASSERT_TRUE(Answer({"key ctrl+a", "type --delay 30 Restarter", "key Return"}, "dravo: ready"));
  const auto now = ReadRecord(game_, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->name, "Restarter");
  EXPECT_EQ(shared::TimeToText(now->time), lapTime);
}

TEST_F(PlayCycle, ClosingTheRaceWindowQuitsTheRaceAndComesBackToTheMenu) {
  ASSERT_NO_FATAL_FAILURE(StartAFreeRace());
  // The race's window, found by its title.
  const std::string find = display_.Variable() + " xdotool search --name '^race$' 2>/dev/null";
  unsigned long window = 0;
  if (FILE* out = popen(find.c_str(), "r")) {
    if (fscanf(out, "%lu", &window) != 1) window = 0;
    pclose(out);
  }
  ASSERT_NE(window, 0u) << "no race window";
  ASSERT_TRUE(testing::AskWindowToClose(display_.number(), window));
  ASSERT_TRUE(WaitForLog("dravo: ready", 2)) << "the launcher did not come back";
  EXPECT_EQ(Count(ReadText(log_), "race: quit question"), 0) << "a close needs no answer";
  EXPECT_FALSE(fs::exists(game_ / "race.ini")) << "the result was written and consumed";
  Xdo("key Down");
  EXPECT_TRUE(WaitFor([&] { return LastView().find("tile=1") != std::string::npos; }, 10s)) << LastView();
}

TEST_F(PlayCycle, ATerminatedRaceKeepsItsResultButDoesNotStartTheLauncher) {
  ASSERT_NO_FATAL_FAILURE(StartAFreeRace());
  std::this_thread::sleep_for(1s);
  for (pid_t pid : ProgramsIn(programs_)) kill(pid, SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return !RaceRunning(); }, 30s)) << "the race ended";
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(ProgramsIn(programs_).empty()) << "no launcher was started";
  EXPECT_EQ(Count(ReadText(log_), "dravo: ready"), 1);
  auto result = platform::ReadFileBytes(game_ / "race.ini");
  ASSERT_TRUE(result && result->size() > 24) << "a result was written";
  EXPECT_EQ(shared::Le16(*result, 0), 0) << "a normal end";
  EXPECT_EQ(static_cast<int32_t>(shared::Le32(*result, 20)), -1) << "a free race has no race time";
}

// The race's window as xdotool sees it: "Position: x,y" and "Geometry: wxh",
// or "" when there is none.
std::string RaceWindowPlace(const testing::ScratchDisplay& display) {
  const std::string ask =
      display.Variable() + " xdotool search --name '^race$' getwindowgeometry 2>/dev/null";
  std::string text;
  if (FILE* out = popen(ask.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, out)) text += buffer;
    pclose(out);
  }
  std::string place;
  for (const char* key : {"Position: ", "Geometry: "}) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    place += (place.empty() ? "" : " ") + text.substr(at, text.find_first_of(" \n", at + std::strlen(key)) - at);
  }
  return place;
}

// A race at the screen's own mode covers the whole screen, on a bare X
// server (nobody resizes a full-screen window there) as on a desktop whose
// window manager does.
TEST_F(PlayCycle, TheRaceCoversTheWholeScreenWithOrWithoutAWindowManager) {
  if (std::system("command -v openbox >/dev/null") != 0) GTEST_SKIP() << "needs openbox";
  pid_t manager = -1;
  for (bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "under a window manager" : "on a bare X server");
    if (withManager) {
      manager = Spawn({"openbox", "--sm-disable"}, {display_.Variable()}, root_ / "openbox.log");
      ASSERT_GT(manager, 0);
      std::this_thread::sleep_for(1500ms);  // time to take over the screen
      ASSERT_EQ(waitpid(manager, nullptr, WNOHANG), 0) << "openbox ended: " << ReadText(root_ / "openbox.log");
    }
    const int ready = Count(ReadText(log_), "dravo: ready");
    StartLauncher();
    ASSERT_TRUE(WaitForLog("dravo: ready", ready + 1));
    std::this_thread::sleep_for(300ms);
    Xdo("key Return");
    ASSERT_TRUE(WaitForLog("race: racing", withManager ? 2 : 1)) << "the race reached its loop";
    std::string place;
    WaitFor([&] { return (place = RaceWindowPlace(display_)) == "Position: 0,0 Geometry: 1024x768"; }, 10s);
    EXPECT_EQ(place, "Position: 0,0 Geometry: 1024x768");
    for (pid_t pid : ProgramsIn(programs_)) kill(pid, SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return ProgramsIn(programs_).empty(); }, 30s));
  }
  if (manager > 0) {
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
  }
}

TEST_F(PlayCycle, AWonFirstTaskWithALapRecordUnlocksTheDesert) {
  // The player is at level 0; the race has just ended a won task with a lap
  // faster than the Arrow's record on alpine.
  ASSERT_NO_FATAL_FAILURE(MakePlayersFolder());
  LauncherState state;
  ASSERT_TRUE(SaveSettings(state, game_));
  const fs::path track = game_ / "Maps" / "alpine.race_map";
  const auto before = *platform::ReadFileBytes(track);
  const auto record = ReadRecord(game_, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  std::vector<uint8_t> result;
  shared::PutLe16(result, 0);  // normal end
  shared::PutLe16(result, 1);  // the Arrow
  const auto block = shared::EncodeRecordSlot("BestTime", record->time - 256, shared::Le16(before, 18));
  result.insert(result.end(), block.begin(), block.end());
  shared::PutLe32(result, 30000);  // 1:57.18, under 2:00.00
  const std::string path = "\\maps\\alpine.race_map";
  result.insert(result.end(), path.begin(), path.end());
  ASSERT_TRUE(platform::WriteFileBytes(game_ / "race.ini", result));

  StartLauncher();
  ASSERT_TRUE(WaitForLog("dravo: dialog name"));
  ASSERT_TRUE(Answer({"key ctrl+a", "type --delay 30 Tester", "key Return"}, "dravo: dialog result 1:57.18 / 2:00.00"));
  ASSERT_TRUE(Answer({"key Return"}, "dravo: dialog message Good race, / new track available"));
  ASSERT_TRUE(Answer({"key Return"}, "dravo: ready"));

  LauncherState saved;
  LoadSettings(saved, game_);
  EXPECT_EQ(saved.progressLevel, 1);
  const auto after = *platform::ReadFileBytes(track);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    if (i < 20 || i >= 36) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside the Arrow's record";
    }
  const auto now = ReadRecord(game_, "\\Maps\\alpine.race_map", 1);
  EXPECT_EQ(now->name, "Tester");
  EXPECT_EQ(now->time, record->time - 256);

  // Right six times from the first tile reaches the next-track arrow; the
  // desert is three tracks on from alpine (autumn lanes and the track of the
  // day, "day <date>", lie between).
  for (int i = 0; i < 6; ++i) Xdo("key Right");
  Xdo("key Return");
  ASSERT_TRUE(WaitFor([&] { return LastView().find("track=autumn lanes") != std::string::npos; }, 20s)) << LastView();
  EXPECT_NE(LastView().find("trackLocked=1"), std::string::npos) << "autumn lanes waits for the last level";
  Xdo("key Return");
  ASSERT_TRUE(WaitFor([&] { return LastView().find("track=day ") != std::string::npos; }, 20s)) << LastView();
  EXPECT_NE(LastView().find("trackLocked=0"), std::string::npos) << "the track of the day is everyone's";
  Xdo("key Return");
  ASSERT_TRUE(WaitFor([&] { return LastView().find("track=desert") != std::string::npos; }, 20s)) << LastView();
  EXPECT_NE(LastView().find("level=1 trackLocked=0"), std::string::npos) << LastView();
}

// The controller a test holds for the programs: the inputs held are written
// into a file that the preloaded stand-in for SDL's controller update reads
// (pad_preload.cpp); the programs' lines "pad: A down" say when they saw it.
class TestPad {
 public:
  TestPad(fs::path file, fs::path log) : file_(std::move(file)), log_(std::move(log)) { Write(); }
  void Hold(const std::string& input) { Set(input, true); }
  void LetGo(const std::string& input) { Set(input, false); }
  // Held until a program has seen it down, then let go until seen up: one
  // press, whatever the program's pace.
  bool Press(const std::string& input) {
    const int downs = Count(ReadText(log_), "pad: " + input + " down");
    const int ups = Count(ReadText(log_), "pad: " + input + " up");
    Hold(input);
    const bool down = WaitFor([&] { return Count(ReadText(log_), "pad: " + input + " down") > downs; }, 60s);
    LetGo(input);
    const bool up = WaitFor([&] { return Count(ReadText(log_), "pad: " + input + " up") > ups; }, 60s);
    return down && up;
  }
  // Held until `seen` shows in the log `count` times (or a minute passed).
  bool HoldUntil(const std::string& input, const std::string& seen, int count = 1) {
    Hold(input);
    const bool ok = WaitFor([&] { return Count(ReadText(log_), seen) >= count; }, 60s);
    LetGo(input);
    return ok;
  }

 private:
  void Set(const std::string& input, bool down) {
    if (down) held_.insert(input);
    else held_.erase(input);
    Write();
  }
  void Write() {
    std::string text;
    for (const std::string& h : held_) text += h + " ";
    const fs::path fresh = file_.string() + ".new";
    std::ofstream(fresh) << text;
    fs::rename(fresh, file_);
  }
  fs::path file_, log_;
  std::set<std::string> held_;
};

// A player with only a controller: from the menu to a won first task on the
// straight-road alpine, its lap a new record, the name typed on the name
// dialog's letter grid, the result and the progress message closed with A.
TEST_F(PlayCycle, AControllerAloneWinsTheFirstTaskAndNamesTheRecordOnTheLetterGrid) {
  ASSERT_NO_FATAL_FAILURE(MakePlayersFolder());
  ASSERT_NO_FATAL_FAILURE(PutStraightRoadAsAlpine(programs_.parent_path().parent_path() / "share/dravo/Maps",
                                                  game_ / "Maps"));
  const auto record = ReadRecord(game_, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(record);
  const fs::path preload = root_ / "pad_preload.so";
  fs::copy_file(DRAVO_PAD_PRELOAD, preload);
  TestPad pad(root_ / "pad", log_);
  testing::GiveToPlayer(home_, player_);
  std::vector<std::string> env = testing::PlayerEnv(display_.Variable(), home_);
  env.push_back("LD_PRELOAD=" + preload.string());
  env.push_back("DRAVO_TEST_PAD=" + (root_ / "pad").string());
  // A sanitizer build's runtime would refuse to come after the preloaded library.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");
  dravo_ = Spawn({(programs_ / platform::ProgramFileName("Dravo")).string()}, env, log_, &player_);
  ASSERT_GT(dravo_, 0);
  ASSERT_TRUE(WaitForLog("dravo: ready"));
  ASSERT_TRUE(WaitForLog("pad: attached")) << "the launcher looks for a controller once it is up";

  // The task tile, A; the task dialog's Start has the focus: A.
  ASSERT_TRUE(pad.Press("Down"));
  ASSERT_TRUE(WaitFor([&] { return LastView().find("tile=1") != std::string::npos; }, 20s)) << LastView();
  ASSERT_TRUE(pad.Press("A"));
  ASSERT_TRUE(WaitForLog("dravo: dialog task alpine / Arrow / Laps: 2"));
  std::this_thread::sleep_for(1s);  // the dialog is up a moment after its trace line
  ASSERT_TRUE(pad.Press("A"));
  ASSERT_TRUE(WaitForLog("race: racing")) << "Start on the task dialog starts the race";
  ASSERT_TRUE(WaitForLog("pad: attached", 2)) << "the race has the controller too";

  // Two laps as the keyboard test drives them: first gear (RB), forward
  // over the checkpoint (RT), stop (LT), reverse (LB twice) slowly back
  // across the line; then first gear again for the second lap.
  for (int lap = 1; lap <= 2; ++lap) {
    if (lap == 2) {  // stopped, then out of reverse
      pad.Hold("LT");
      std::this_thread::sleep_for(2s);
      pad.LetGo("LT");
      ASSERT_TRUE(pad.Press("RB"));
    }
    ASSERT_TRUE(pad.Press("RB"));
    ASSERT_TRUE(pad.HoldUntil("RT", "race: checkpoint", lap)) << "the car did not reach the checkpoint, lap " << lap;
    pad.Hold("LT");
    std::this_thread::sleep_for(2s);
    pad.LetGo("LT");
    ASSERT_TRUE(pad.Press("LB"));
    ASSERT_TRUE(pad.Press("LB"));
    for (int i = 0; i < 60 && Count(ReadText(log_), "race: lap ") < lap; ++i) {
      pad.Hold("RT");
      std::this_thread::sleep_for(400ms);
      pad.LetGo("RT");
      std::this_thread::sleep_for(300ms);
    }
    ASSERT_EQ(Count(ReadText(log_), "race: lap "), lap) << "lap " << lap << " was not driven";
  }

  // Back in the menu: the name dialog with its letter grid. The box is
  // blank, so the grid starts on "A": P is a row down, two on; a two rows
  // down from there, two back; d three on; then down to the last row and
  // left round to "OK".
  ASSERT_TRUE(WaitForLog("dravo: dialog name")) << "the laps beat " << record->time;
  std::this_thread::sleep_for(1s);
  for (const char* input : {"Down", "Right", "Right", "A", "Down", "Left", "Left", "A", "Right", "Right", "Right", "A",
                            "Down", "Down", "Left", "Left", "Left", "Left", "A"})
    ASSERT_TRUE(pad.Press(input)) << input;
  ASSERT_TRUE(WaitForLog("dravo: dialog result "));
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(pad.Press("A"));
  ASSERT_TRUE(WaitForLog("dravo: dialog message Good race, / new track available"));
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(pad.Press("A"));
  ASSERT_TRUE(WaitForLog("dravo: ready", 2));

  const auto now = ReadRecord(game_, "\\Maps\\alpine.race_map", 1);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->name, "Pad");
  EXPECT_LT(now->time, record->time);
  LauncherState saved;
  LoadSettings(saved, game_);
  EXPECT_EQ(saved.progressLevel, 1) << "the won task raised the level";
}

TEST_F(PlayCycle, F5InTheEditorTestDrivesTheTrackWithTheMenuOpenAndTheEditorComesBack) {
  // The menu is up and holds the folder's lock, as when it started the editor.
  ASSERT_NO_FATAL_FAILURE(StartLauncher());
  ASSERT_TRUE(WaitForLog("dravo: ready"));
  const pid_t editor = Spawn({(programs_ / platform::ProgramFileName("te")).string(), "alpine"},
                             testing::PlayerEnv(display_.Variable(), home_), log_, &player_);
  ASSERT_GT(editor, 0);
  // F5 once the editor's window has the keys (there is no window manager to give it them).
  const bool raced = WaitFor(
      [&] {
        display_.Xdo("search --name 'alpine - Track editor' windowfocus --sync key F5");
        return WaitForLog("race: stage 1", 1, 3s);
      },
      60s);
  ASSERT_TRUE(raced) << "the race did not start";
  ASSERT_TRUE(WaitFor([&] { return waitpid(editor, nullptr, WNOHANG) == editor; }, 30s))
      << "the editor closes when the race starts";
  ASSERT_TRUE(WaitForLog("race: racing")) << "the race reached its loop beside the open menu";
  ASSERT_TRUE(testing::QuitTheRace(display_, programs_));
  ASSERT_TRUE(WaitForLog("race: editor started"));
  EXPECT_EQ(Count(ReadText(log_), "race: launcher started"), 0);
  EXPECT_TRUE(WaitFor([&] { return testing::ProgramRunning(programs_, platform::ProgramFileName("te")); }, 30s))
      << "the editor is back";
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(game_ / "race.ini"); }, 30s))
      << "the editor took the test drive's result: the menu will find none";
  EXPECT_EQ(waitpid(dravo_, nullptr, WNOHANG), 0) << "the menu is still open";
}

}  // namespace
}  // namespace dravo::launcher

namespace dravo::launcher {
namespace {

// The replays of the shown track and car are watched from the menu by key:
// R the record lap, L the last race. The race plays each (it says how many
// steps), Escape ends it and the menu comes back with nothing changed: no
// dialog, the same record.
TEST_F(PlayCycle, TheRecordLapAndTheLastRaceReplaysAreWatchedFromTheMenuAndEscapeComesBack) {
  ASSERT_NO_FATAL_FAILURE(MakePlayersFolder());
  const testing::DrivenLap lap = testing::DriveALap(game_, "alpine", 1);
  ASSERT_NO_FATAL_FAILURE(testing::KeepAsLastRace(game_, lap));
  ASSERT_NO_FATAL_FAILURE(testing::KeepAsRecord(game_, "alpine", 1, lap, "Anna"));
  const auto trackBefore = platform::ReadFileBytes(game_ / "Maps/alpine.race_map");
  StartLauncher();
  ASSERT_TRUE(WaitForLog("dravo: ready"));
  EXPECT_NE(LastView().find("track=alpine car=Arrow"), std::string::npos) << LastView();
  EXPECT_NE(LastView().find("watch=RL"), std::string::npos) << LastView();

  int round = 0;
  for (const char* key : {"r", "l"}) {
    SCOPED_TRACE(key);
    ++round;
    Xdo(std::string("key ") + key);
    ASSERT_TRUE(WaitForLog("dravo: end", round));
    ASSERT_TRUE(WaitForLog("race: replay of ", round)) << "the race plays the replay";
    EXPECT_EQ(Count(ReadText(log_), "replay refused"), 0);
    // Escape ends the playback: no question first.
    EXPECT_TRUE(testing::HoldUntilSeen(display_, "Escape", log_, "race: result written")) << "Escape ended nothing";
    ASSERT_TRUE(WaitForLog("dravo: ready", round + 1)) << "the menu did not come back";
  }
  EXPECT_EQ(Count(ReadText(log_), "dravo: dialog"), 0) << "watching shows no dialog";
  EXPECT_EQ(platform::ReadFileBytes(game_ / "Maps/alpine.race_map"), trackBefore) << "the record stands";
  EXPECT_NE(LastView().find("watch=RL"), std::string::npos) << "both replays are still there: " << LastView();
}

}  // namespace
}  // namespace dravo::launcher
