// The race on screens wider than 4:3: the vertical view as designed, more to
// see at the sides, the dashboard's side elements at their edges; at 4:3 the
// designed picture. Full screen or a window: race.ini's choice and Alt+Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/screen_fit.h"
#include "race/core/keys.h"
#include "race/render/frame.h"
#include "shared/launch_stamp.h"
#include "shared/race_ini.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

using testing::GameFolder;
using testing::HeadlessRace;

constexpr double Pi = 3.14159265358979323846;
constexpr double DegreesPerRadian = 180.0 / Pi;

// Where a view-space point lands across the picture: -1 left edge, +1 right.
double ScreenX(const gfx::Matrix& projection, double x, double z) {
  return (x * projection.m[0][0] + z * projection.m[2][0]) / z;
}

TEST(WideView, KeepsTheVerticalViewAndWidensTheHorizontalOneWithTheScreen) {
  const double tanHalfHeight = std::tan(0.65);
  const struct {
    const char* screen;
    int width, height;     // the render size
    double degreesAcross;  // the horizontal field of view
  } cases[] = {
      {"4:3", 800, 600, 90.8},    {"5:4 (shown as 4:3)", 800, 600, 90.8}, {"16:10", 960, 600, 101.2},
      {"16:9", 1067, 600, 107.0}, {"21:9", 1422, 600, 121.9},             {"32:9", 2133, 600, 139.4},
  };
  const gfx::Matrix designed = RaceProjection();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    const gfx::Matrix p = RaceProjection(c.width, c.height);
    EXPECT_EQ(p.m[1][1], designed.m[1][1]) << "the vertical view is the designed one";
    EXPECT_EQ(p.m[2][2], designed.m[2][2]) << "near and far planes unchanged";
    EXPECT_EQ(p.m[3][2], designed.m[3][2]);
    // The screen's edges lie where the picture's aspect puts them.
    const double aspect = static_cast<double>(c.width) / c.height;
    const double edge = aspect * tanHalfHeight;  // x / z at the right edge
    EXPECT_NEAR(ScreenX(p, edge * 50, 50), 1.0, 1e-5);
    EXPECT_NEAR(ScreenX(p, -edge * 150, 150), -1.0, 1e-5);
    EXPECT_NEAR(2 * std::atan(1 / p.m[0][0]) * DegreesPerRadian, c.degreesAcross, 0.1);
    // Whatever the 4:3 view showed is still in view.
    EXPECT_LE(std::fabs(ScreenX(p, 4.0 / 3.0 * tanHalfHeight * 10, 10)), 1.0 + 1e-6);
  }
  // At 4:3 the designed matrix, bit for bit.
  const gfx::Matrix four3 = RaceProjection(1024, 768);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(four3.m[r][c], designed.m[r][c]) << r << "," << c;
  EXPECT_EQ(DashboardSideShift(800, 600), 0.0f);
  EXPECT_EQ(DashboardSideShift(640, 512), 0.0f) << "narrower pictures are never drawn";
}

// Where each dashboard element sits on the picture, in pixels from the edge
// it keeps to (left or right), or from the middle.
enum class Keeps { Left, Middle, Right };
struct Element {
  const char* name;
  int firstVertex, vertices;  // in the text quads, or the dial (analog = true)
  bool analog;
  Keeps keeps;
};

double PixelsFromItsPlace(const Element& e, const std::vector<gfx::WorldVertex>& text,
                          const std::vector<gfx::WorldVertex>& analog, const gfx::Matrix& projection, int width) {
  const auto& v = e.analog ? analog : text;
  double left = 1e9, right = -1e9;
  for (int i = e.firstVertex; i < e.firstVertex + e.vertices; ++i) {
    const double px = (v[static_cast<size_t>(i)].x * projection.m[0][0] + 1) / 2 * width;
    left = std::min(left, px);
    right = std::max(right, px);
  }
  switch (e.keeps) {
    case Keeps::Left: return left;
    case Keeps::Right: return width - right;
    case Keeps::Middle: return (left + right) / 2 - width / 2.0;
  }
  return 0;
}

struct Layout {
  std::map<std::string, double> places;  // element -> pixels from its place
  double needlePivot = 0;                // pixels from the left edge
  std::vector<float> needleShape;         // x of the needle's vertices about its pivot
  int width = 0;
};

// Runs a race at 800 x 600 and, frame by frame, on screens of other shapes
// (the window resized to each), reading the dashboard as uploaded to the device.
std::vector<Layout> DashboardOnScreens(bool compact, const std::vector<gfx::ScreenFit>& screens,
                                       const std::vector<Element>& elements) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  ini.setupPanel = compact ? 1 : 0;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  std::vector<Layout> layouts;
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    Race& race = *r.race;
    if (!race.graphics.device || race.RaceStage != stage::Racing || turn < 4) return;
    const size_t index = static_cast<size_t>(turn - 4) / 2;
    if (index > screens.size()) {
      r.keyboard.Press(vk::Escape);
      return;
    }
    gfx::Device& device = *race.graphics.device;
    if ((turn - 4) % 2 == 0) {
      // The frame drawn since the last size: read it.
      Layout l;
      l.width = device.Mode().width;
      const auto text = device.BufferVertices(race.graphics.HudTextBuffer);
      const auto analog = compact ? std::vector<gfx::WorldVertex>{} : device.BufferVertices(race.graphics.AnalogBuffer);
      for (const Element& e : elements)
        l.places[e.name] = PixelsFromItsPlace(e, text, analog, race.graphics.Projection, l.width);
      // The needle turns about its pivot, which its draw's world transform
      // places; its own vertices stay about the pivot.
      for (const gfx::DrawRecord& d : device.SceneDraws())
        if (!compact && d.buffer == race.graphics.AnalogBuffer && d.startVertex == 6)
          l.needlePivot = (d.state.transforms[0].m[3][0] * race.graphics.Projection.m[0][0] + 1) / 2 * l.width;
      for (size_t v = 6; v < analog.size(); ++v) l.needleShape.push_back(analog[v].x);
      layouts.push_back(l);
      if (index < screens.size()) {
        const gfx::ScreenFit& s = screens[index];
        gfx::SimulateWindowResize(device, {s.renderWidth, s.renderHeight, 32});
      }
    }
  };
  run.Run();
  return layouts;
}

TEST(WideView, TheDashboardKeepsItsElementsAtTheirEdgesOnEveryScreen) {
  const std::vector<gfx::ScreenFit> screens = {
      gfx::FitToScreen(1280, 800, 600),   // 16:10: 960 x 600
      gfx::FitToScreen(1920, 1080, 600),  // 16:9: 1067 x 600
      gfx::FitToScreen(2560, 1080, 600),  // 21:9: 1422 x 600
      gfx::FitToScreen(1280, 1024, 600),  // 5:4: the 4:3 picture
      gfx::FitToScreen(800, 600, 600),    // and back to 4:3
  };
  const struct {
    const char* panel;
    bool compact;
    std::vector<Element> elements;
  } panels[] = {
      {"full panel",
       false,
       {{"dial", 0, 6, true, Keeps::Left},
        {"gear", 0, 6, false, Keeps::Left},
        {"speed", 16 * 6, 18, false, Keeps::Left},
        {"race time", 1 * 6, 24, false, Keeps::Middle},
        {"race time label", 13 * 6, 6, false, Keeps::Middle},
        {"target time", 5 * 6, 24, false, Keeps::Right},
        {"target label", 14 * 6, 6, false, Keeps::Right},
        {"frame rate", 10 * 6, 18, false, Keeps::Right},
        {"frame rate label", 15 * 6, 6, false, Keeps::Right}}},
      {"compact panel",
       true,
       {{"gear", 0, 6, false, Keeps::Left},
        {"race time", 1 * 6, 24, false, Keeps::Left},
        {"race time label", 13 * 6, 6, false, Keeps::Left},
        {"target time", 5 * 6, 24, false, Keeps::Right},
        {"frame rate", 10 * 6, 18, false, Keeps::Right}}},
  };
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.panel);
    const std::vector<Layout> layouts = DashboardOnScreens(panel.compact, screens, panel.elements);
    ASSERT_EQ(layouts.size(), screens.size() + 1) << "a frame at 4:3 and one on every screen";
    const Layout& designed = layouts.front();
    EXPECT_EQ(designed.width, 800);
    for (size_t i = 1; i < layouts.size(); ++i) {
      const Layout& l = layouts[i];
      SCOPED_TRACE("render width " + std::to_string(l.width));
      EXPECT_EQ(l.width, screens[i - 1].renderWidth);
      for (const Element& e : panel.elements)
        EXPECT_NEAR(l.places.at(e.name), designed.places.at(e.name), 0.05) << e.name;
      if (!panel.compact) {
        EXPECT_NEAR(l.needlePivot, designed.needlePivot, 0.05) << "the needle stays on the dial";
        EXPECT_EQ(l.needleShape, designed.needleShape) << "moved once, by its pivot";
      }
    }
  }
}

// The place the race's device is in at each loop turn's pump (before that
// pump's keys are seen); Escape at turn `turns`.
std::map<long, gfx::ScreenPlace> PlacesDuring(HeadlessRace& run, long turns) {
  std::map<long, gfx::ScreenPlace> places;
  auto script = run.everyTurn;
  run.everyTurn = [&, script](HeadlessRace& r, long turn) {
    if (r.race->graphics.device) places[turn] = r.race->graphics.device->GetScreenPlace();
    if (script) script(r, turn);
    if (turn == turns) r.keyboard.Press(vk::Escape);
  };
  run.Run();
  return places;
}

TEST(ScreenPlace, RaceIniChoosesFullScreenOrAWindowAndAnOlderFileIsFullScreen) {
  const struct {
    const char* line;
    gfx::ScreenPlace place;
  } cases[] = {
      {"", gfx::ScreenPlace::FullScreen},
      {"Window, 1\r\n", gfx::ScreenPlace::Window},
      {"window,1\r\n", gfx::ScreenPlace::Window},
      {"Window, 0\r\n", gfx::ScreenPlace::FullScreen},
      {"Window, on\r\n", gfx::ScreenPlace::FullScreen},  // no number: 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    GameFolder game;
    auto ini = game.DefaultRaceIni();
    ini.lapCount = 0;
    std::vector<std::string> lines = shared::RaceIniLinesWithoutStamp(ini);
    if (*c.line) lines.push_back(std::string(c.line, std::string(c.line).size() - 2));
    game.WriteRaceIniText(shared::FormatStampedSettings(lines, shared::SecondsOfDay(std::chrono::system_clock::now())));
    HeadlessRace run(game);
    PlacesDuring(run, 3);
    EXPECT_EQ(run.askedPlace, c.place);
    EXPECT_EQ(run.askedMode.height, 600) << "the render size as the options chose it";
    ASSERT_TRUE(game.ReadResult());
    EXPECT_EQ(game.ReadResult()->stage, stage::Finished);
  }
}

TEST(ScreenPlace, TheLauncherWritesTheWindowLineOnlyForAWindow) {
  shared::RaceIniValues v;
  const auto full = shared::RaceIniLinesWithoutStamp(v);
  v.window = 1;
  const auto window = shared::RaceIniLinesWithoutStamp(v);
  ASSERT_EQ(window.size(), full.size() + 1);
  EXPECT_EQ(window.back(), "Window, 1");
  EXPECT_TRUE(std::equal(full.begin(), full.end(), window.begin())) << "the other lines as before";
}

TEST(ScreenPlace, AltEnterSwitchesOncePerPressAndEnterAloneDoesNothing) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  // Turn by turn: which keys are down.
  const std::map<long, std::pair<bool, bool>> keys = {
      // {Alt, Enter}
      {5, {true, true}},    // Alt+Enter: a window
      {9, {true, false}},   // held until here: switched once
      {11, {true, true}},   // again: full screen
      {13, {false, false}},
      {15, {false, true}},  // Enter alone
      {17, {false, false}},
  };
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    if (auto k = keys.find(turn); k != keys.end()) {
      r.keyboard.Set(vk::Alt, k->second.first);
      r.keyboard.Set(vk::Return, k->second.second);
    }
  };
  const auto places = PlacesDuring(run, 20);
  using P = gfx::ScreenPlace;
  // Keys pressed at a pump are seen right after it.
  for (long turn = 1; turn <= 20; ++turn) {
    ASSERT_TRUE(places.count(turn)) << turn;
    EXPECT_EQ(places.at(turn), turn <= 5 ? P::FullScreen : turn <= 11 ? P::Window : P::FullScreen) << "turn " << turn;
  }
  EXPECT_EQ(game.ReadResult()->stage, stage::Finished) << "the race went on as before";
}

TEST(ScreenPlace, DesktopDrawsAtTheScreensOwnSizeWithTheWidenedView) {
  GameFolder game;
  auto ini = game.DefaultRaceIni();
  ini.lapCount = 0;
  ini.screenWidth = ini.screenHeight = 0;  // "Desktop"
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  gfx::Matrix projection{};
  run.everyTurn = [&](HeadlessRace& r, long turn) {
    if (turn == 3) projection = r.race->graphics.Projection;
  };
  PlacesDuring(run, 4);
  EXPECT_EQ(run.askedMode.width, 0);
  EXPECT_EQ(run.askedMode.height, 0);
  EXPECT_FLOAT_EQ(projection.m[0][0], RaceProjection(HeadlessRace::DesktopWidth, HeadlessRace::DesktopHeight).m[0][0]);
  EXPECT_LT(projection.m[0][0], RaceProjection().m[0][0]) << "wider than 4:3";
}

}  // namespace
}  // namespace dravo::race
