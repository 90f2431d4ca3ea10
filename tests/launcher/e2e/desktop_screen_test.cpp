// The race on a 1920 x 1080 desktop with a window manager, as a player meets
// it: it covers the whole screen without ever changing the display's mode
// (xrandr says the same before, during and after the race), Alt+Enter puts it
// in a window of the chosen size and back. Run as the installed game by an
// unprivileged player (whole_game.h). DRAVO_SHOTS_DIR=<folder> also keeps
// pictures of the screen in each state.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "launcher/e2e/whole_game.h"
#include "platform/system/process.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Count;
using testing::ReadText;
using testing::Spawn;
using testing::WaitFor;

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* out = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, out)) text += buffer;
    pclose(out);
  }
  return text;
}

class DesktopScreen : public testing::WholeGameTest {
 protected:
  void SetUp() override {
    MakeScratch("desktop", {"Xvfb", "xdotool", "openbox", "xrandr"});
    if (IsSkipped()) return;
    programs_ = InstallGame();
    home_ = Home("home");
    ASSERT_TRUE(display_.Start(root_ / "xvfb.log", "1920x1080x24"));
    manager_ = Spawn({"openbox", "--sm-disable"}, {display_.Variable()}, root_ / "openbox.log");
    ASSERT_GT(manager_, 0);
    std::this_thread::sleep_for(1500ms);  // time to take over the screen
    ASSERT_EQ(waitpid(manager_, nullptr, WNOHANG), 0) << "openbox ended: " << ReadText(root_ / "openbox.log");
  }

  void TearDown() override {
    WholeGameTest::TearDown();
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
  }

  // The screen's mode as xrandr reports it: the "current" size and the mode
  // line marked in use.
  std::string DisplayMode() const {
    const std::string text = Output(display_.Variable() + " xrandr --current 2>&1");
    std::string mode;
    const size_t current = text.find("current ");
    if (current != std::string::npos) mode = text.substr(current, text.find(',', current) - current);
    const size_t star = text.find('*');
    if (star != std::string::npos) {
      const size_t lineStart = text.rfind('\n', star) + 1;
      mode += " |" + text.substr(lineStart, text.find('\n', star) - lineStart);
    }
    return mode;
  }

  // The race window's frame: "Position: x,y Geometry: wxh", or "".
  std::string RaceWindow() const {
    const std::string text =
        Output(display_.Variable() + " xdotool search --name '^race$' getwindowgeometry 2>/dev/null");
    std::string place;
    for (const char* key : {"Position: ", "Geometry: "}) {
      const size_t at = text.find(key);
      if (at == std::string::npos) return "";
      place += (place.empty() ? "" : " ") + text.substr(at, text.find_first_of(" \n", at + std::string(key).size()) - at);
    }
    return place;
  }

  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("DRAVO_SHOTS_DIR"); dir && *dir)
      testing::GrabScreen(display_.Variable(), fs::path(dir) / (name + ".png"));
  }

  pid_t manager_ = -1;
  fs::path programs_, home_;
};

TEST_F(DesktopScreen, TheRaceCoversTheScreenInItsOwnModeAndAltEnterGivesAWindowAndBack) {
  const std::string before = DisplayMode();
  ASSERT_NE(before.find("current 1920 x 1080"), std::string::npos) << before;

  const pid_t dravo = Spawn({(programs_ / platform::ProgramFileName("Dravo")).string()},
                            testing::PlayerEnv(display_.Variable(), home_), log_, &player_);
  ASSERT_GT(dravo, 0);
  ASSERT_TRUE(WaitForLog("dravo: ready"));
  std::this_thread::sleep_for(300ms);
  display_.Xdo("key Return");  // the free race of the first tile
  ASSERT_TRUE(WaitForLog("race: racing")) << "the race reached its loop";

  // Full screen: the whole screen, in the desktop's own mode.
  std::string place;
  WaitFor([&] { return (place = RaceWindow()) == "Position: 0,0 Geometry: 1920x1080"; }, 15s);
  EXPECT_EQ(place, "Position: 0,0 Geometry: 1920x1080");
  EXPECT_EQ(DisplayMode(), before) << "the display's mode during the race";
  std::this_thread::sleep_for(1s);
  Shot("desktop_full_screen");

  // Alt+Enter: a window of the options' size (1024 x 768 for a new player), inside the screen.
  ASSERT_TRUE(testing::HoldUntilSeen(display_, "alt+Return", log_, "race: screen window"));
  WaitFor([&] { return (place = RaceWindow()).find("Geometry: 1024x768") != std::string::npos; }, 15s);
  EXPECT_NE(place.find("Geometry: 1024x768"), std::string::npos) << place;
  EXPECT_EQ(place.find("Position: 0,0 "), std::string::npos) << "not in the corner: " << place;
  EXPECT_EQ(DisplayMode(), before) << "the display's mode in a window";
  std::this_thread::sleep_for(1s);
  Shot("desktop_window");

  // And back to full screen.
  ASSERT_TRUE(testing::HoldUntilSeen(display_, "alt+Return", log_, "race: screen full"));
  WaitFor([&] { return (place = RaceWindow()) == "Position: 0,0 Geometry: 1920x1080"; }, 15s);
  EXPECT_EQ(place, "Position: 0,0 Geometry: 1920x1080");
  EXPECT_EQ(Count(ReadText(log_), "race: failed"), 0) << "the race went on";

  ASSERT_TRUE(testing::QuitTheRace(display_, programs_));
  ASSERT_TRUE(WaitForLog("dravo: ready", 2)) << "the menu is back";
  EXPECT_EQ(DisplayMode(), before) << "the display's mode after the race";
}

}  // namespace
}  // namespace dravo::launcher
