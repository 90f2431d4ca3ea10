// The start hint: a player who holds the accelerator while the race clock
// still waits for the first gear is shown which key engages it. Whole races
// on the headless harness draw onto a recording device; the hint is read back
// from what the last frame drew, cell by cell, as the player reads it.
#include <gtest/gtest.h>

#include "platform/input/gamepad.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../support/race_harness.h"
#include "../render/frame_recording_device.h"
#include "platform/input/virtual_keys.h"
#include "race/dashboard/panel.h"
#include "shared/font_sheet.h"

namespace dravo::race {
namespace {

namespace sheet = shared::font_sheet;
using testing::FrameCall;
using testing::FrameLog;
using testing::FrameRecordingDevice;

constexpr uint8_t kUp = 38, kDown = 40, kEscape = 27;

// Text spelled by quads: each quad's texture rectangle names its letter cell;
// letters stand one advance apart (the least distance between two quads), a
// gap of two advances reads as a space.
struct Spelled {
  std::string text;
  float firstCentre = 0, lastCentre = 0, bottom = 0, top = 0;  // dashboard units
  std::vector<uint32_t> colours;
};

char CellCharacter(float u1, float vTop) {
  for (size_t i = 0; i < sheet::kCellCharacters.size(); ++i) {
    const sheet::UvRect r = sheet::CellUv(static_cast<int>(i));
    if (std::abs(r.u1 - u1) < 1e-5f && std::abs(r.vTop - vTop) < 1e-5f) return sheet::kCellCharacters[i];
  }
  return '?';
}

Spelled Read(const gfx::WorldVertex* v, int quads) {
  Spelled s;
  if (quads == 0) return s;
  struct Glyph {
    float centre;
    char c;
  };
  std::vector<Glyph> glyphs;
  s.bottom = v[0].y;
  s.top = v[2].y;
  for (int q = 0; q < quads; ++q) {
    const gfx::WorldVertex* k = v + q * 6;  // vertex 0 is (x2, y1, u2, v_bottom), 2 is (x1, y2, u1, v_top)
    glyphs.push_back({(k[0].x + k[2].x) / 2, CellCharacter(k[2].u, k[2].v)});
    s.bottom = std::min(s.bottom, k[0].y);
    s.top = std::max(s.top, k[2].y);
    s.colours.push_back(k[0].diffuse);
  }
  std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.centre < b.centre; });
  float advance = 1e9f;
  for (size_t i = 1; i < glyphs.size(); ++i)
    advance = std::min(advance, glyphs[i].centre - glyphs[i - 1].centre);
  s.firstCentre = glyphs.front().centre;
  s.lastCentre = glyphs.back().centre;
  for (const Glyph& g : glyphs) {
    const auto at =
        glyphs.size() < 2 ? 0 : static_cast<size_t>(std::lround((g.centre - s.firstCentre) / advance));
    if (s.text.size() < at) s.text.append(at - s.text.size(), ' ');
    s.text += g.c;
  }
  return s;
}

// A whole free race whose frames are drawn onto a recording device.
struct WatchedRace {
  testing::GameFolder game;
  std::unique_ptr<testing::HeadlessRace> run;
  std::shared_ptr<FrameLog> log;
  size_t frameStart = 0;  // first call of the frame being drawn

  explicit WatchedRace(uint8_t gearUpKey, int autoGear) {
    auto ini = game.DefaultRaceIni();
    ini.lapCount = -1;
    ini.autoGear = autoGear;
    ini.keyCodes[5] = gearUpKey;
    game.WriteRaceIni(ini);
    run = std::make_unique<testing::HeadlessRace>(game);
    run->race->platform.makeDevice = [this](platform::Window&, gfx::DisplayMode, gfx::ScreenPlace) {
      auto device = std::make_unique<FrameRecordingDevice>();
      log = device->log();
      return device;
    };
  }

  // What the player sees of the start hint in the frame drawn last; nullopt
  // when none was drawn.
  std::optional<Spelled> HintInLastFrame() const { return TextInLastFrame(run->race->graphics.StartHintBuffer); }
  std::optional<Spelled> SplitInLastFrame() const { return TextInLastFrame(run->race->graphics.SplitBuffer); }

  std::optional<Spelled> TextInLastFrame(gfx::BufferId hint) const {
    if (!log) return std::nullopt;
    const std::vector<FrameCall>& calls = log->calls;
    size_t begin = calls.size();
    while (begin > 0 && calls[begin - 1].what != "BeginScene") --begin;
    if (begin == 0) return std::nullopt;
    for (size_t i = begin; i < calls.size(); ++i) {
      const FrameCall& c = calls[i];
      if (c.what != "Draw" || c.buffer != hint) continue;
      EXPECT_EQ(c.primitive, gfx::Primitive::TriangleList);
      EXPECT_EQ(c.start, 0);
      EXPECT_EQ(c.state.texture0, run->race->graphics.FontTexture);
      EXPECT_TRUE(c.state.alphaBlend);
      EXPECT_FALSE(c.state.depthTest);
      // Over everything else of the frame: the last draw.
      size_t later = 0;
      for (size_t j = i + 1; j < calls.size(); ++j) later += calls[j].what == "Draw";
      EXPECT_EQ(later, 0u);
      return Read(log->buffers.at(hint).data(), c.count / 2);
    }
    return std::nullopt;
  }
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(StartHint, HoldingAccelerateBeforeTheClockStartsShowsTheBoundGearUpKeyUntilFirstGear) {
  struct Case {
    uint8_t gearUp;
    int autoGear;
    const char* seen;
  } cases[] = {{65, 1, "A: FIRST GEAR"},     // the default key, automatic gearbox
               {33, 0, "PGUP: FIRST GEAR"},  // rebound, manual gearbox (neutral at the start)
               {81, 1, "Q: FIRST GEAR"},
               {107, 0, "NUM+: FIRST GEAR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    WatchedRace w(c.gearUp, c.autoGear);
    std::optional<Spelled> beforeGear, afterGear;
    bool clockRanAfterGear = false;
    w.run->everyTurn = [&](testing::HeadlessRace& r, long turn) {
      if (turn == 3) r.keyboard.Press(kUp);
      if (turn == 10) beforeGear = w.HintInLastFrame();
      if (turn == 11) r.keyboard.Press(c.gearUp);
      if (turn == 13) r.keyboard.Release(c.gearUp);
      if (turn == 16) {
        afterGear = w.HintInLastFrame();
        clockRanAfterGear = r.race->clock.TimingStarted;
      }
      if (turn == 20) r.keyboard.Press(kEscape);
      if (turn == 21) r.keyboard.Release(kEscape);
      if (turn >= 22) r.keyboard.Press('Y');
    };
    w.run->Run();
    ASSERT_TRUE(beforeGear);
    EXPECT_EQ(beforeGear->text, c.seen);
    // Centred across the upper middle: above the quit question (the centre,
    // |y| <= 0.06) and the dial (y <= -0.22), below the screen's top edge (0.76).
    EXPECT_NEAR(beforeGear->firstCentre + beforeGear->lastCentre, 0.0f, 1e-4f);
    EXPECT_GT(beforeGear->bottom, 0.2f);
    EXPECT_LT(beforeGear->top, 0.6f);
    EXPECT_LT(beforeGear->lastCentre, 0.9f);
    for (uint32_t colour : beforeGear->colours) EXPECT_EQ(colour, 0x25DD22u);  // the gear digit's green
    // Accelerate is still held; first gear has started the clock and the hint is gone.
    EXPECT_TRUE(clockRanAfterGear);
    EXPECT_FALSE(afterGear) << afterGear->text;
  }
}

// The hint names the button of the hand on the accelerator: the controller's
// gear-up button when the controller alone holds the accelerator, the key
// as soon as the keyboard holds it too.
TEST(StartHint, TheAcceleratorHeldOnTheControllerNamesTheControllersGearUpButton) {
  WatchedRace w(65, 1);
  platform::ScriptedGamepad pad;
  w.run->race->platform.gamepad = &pad;
  std::optional<Spelled> padOnly, both, padAgain;
  w.run->everyTurn = [&](testing::HeadlessRace& r, long turn) {
    if (turn == 3) pad.Set(shared::PadInput::RightTrigger, true);
    if (turn == 8) padOnly = w.HintInLastFrame();
    if (turn == 9) r.keyboard.Press(kUp);
    if (turn == 12) both = w.HintInLastFrame();
    if (turn == 13) r.keyboard.Release(kUp);
    if (turn == 16) padAgain = w.HintInLastFrame();
    if (turn == 20) r.keyboard.Press(kEscape);
    if (turn == 21) r.keyboard.Release(kEscape);
    if (turn >= 22) r.keyboard.Press('Y');
  };
  w.run->Run();
  ASSERT_TRUE(padOnly && both && padAgain);
  EXPECT_EQ(padOnly->text, "RB: FIRST GEAR");
  EXPECT_EQ(both->text, "A: FIRST GEAR");
  EXPECT_EQ(padAgain->text, "RB: FIRST GEAR");
}

TEST(StartHint, NoHintWithoutAccelerateHeld) {
  // Nothing held, then the brake held: the clock waits, but the player has
  // not tried to drive off.
  WatchedRace w(65, 1);
  std::vector<std::string> seen;
  long framesLookedAt = 0;
  w.run->everyTurn = [&](testing::HeadlessRace& r, long turn) {
    if (turn >= 2 && turn < 20) {
      ++framesLookedAt;
      if (auto hint = w.HintInLastFrame()) seen.push_back(hint->text);
    }
    if (turn == 8) r.keyboard.Press(kDown);
    if (turn == 20) r.keyboard.Press(kEscape);
    if (turn == 21) r.keyboard.Release(kEscape);
    if (turn >= 22) r.keyboard.Press('Y');
  };
  w.run->Run();
  EXPECT_EQ(framesLookedAt, 18);
  EXPECT_FALSE(w.run->race->clock.TimingStarted);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST(StartHint, NoHintWhileTheQuitQuestionIsOpen) {
  // Accelerate held before the start, then Escape: the question is all the
  // player is asked; the gear-up key does nothing there.
  WatchedRace w(65, 1);
  std::optional<Spelled> beforeQuestion, duringQuestion;
  w.run->everyTurn = [&](testing::HeadlessRace& r, long turn) {
    if (turn == 2) r.keyboard.Press(kUp);
    if (turn == 6) beforeQuestion = w.HintInLastFrame();
    if (turn == 7) r.keyboard.Press(kEscape);
    if (turn == 8) r.keyboard.Release(kEscape);
    if (turn == 12) duringQuestion = w.HintInLastFrame();
    if (turn >= 13) r.keyboard.Press('Y');
  };
  w.run->Run();
  ASSERT_TRUE(beforeQuestion);
  EXPECT_EQ(beforeQuestion->text, "A: FIRST GEAR");
  EXPECT_FALSE(duringQuestion) << duringQuestion->text;
}

TEST(StartHint, EveryBindableKeyIsNamedInFullAndAnUnnamedOneGetsNoHint) {
  for (const platform::NamedVirtualKey& key : platform::kNamedVirtualKeys) {
    Race race;
    race.settings.KeyGearUp = key.code;
    PanelInit(race);
    EXPECT_EQ(Read(race.panel.StartHintQuads.data(), race.panel.StartHintGlyphs).text,
              Upper(key.name) + ": FIRST GEAR")
        << int{key.code};
  }
  for (uint8_t unnamed : {0, 1, 200, 255}) {
    Race race;
    race.settings.KeyGearUp = unnamed;
    PanelInit(race);
    EXPECT_EQ(race.panel.StartHintGlyphs, 0) << int{unnamed};
  }
}

// The split after a checkpoint or the line, drawn as the start hint is, a
// line lower; ahead and behind differ by the sign and by blue against orange
// (a pair colour-blind players tell apart), the lap time in a light colour.
TEST(SplitOnTheDashboard, ShowsTheSignedDifferenceInTheColourOfAheadOrBehindAndGoesAwayAfterItsTime) {
  WatchedRace w(65, 1);
  std::optional<Spelled> ahead, behind, gone;
  int32_t ticksSinceBehind = -1;
  w.run->everyTurn = [&](testing::HeadlessRace& r, long turn) {
    Race& race = *r.race;
    if (turn == 3) r.keyboard.Press(65);
    if (turn == 5) ShowSplit(race, "", "-0.42", true, 512);
    if (turn == 6) ahead = w.SplitInLastFrame();
    if (turn == 7) {
      ShowSplit(race, "1:23.45", "+1.07", false, 512);
      ticksSinceBehind = 0;
    }
    if (turn == 8) behind = w.SplitInLastFrame();
    if (ticksSinceBehind >= 0) ticksSinceBehind += race.clock.Ticks;
    if (ticksSinceBehind > 512 + 32 && !gone) {
      gone = w.SplitInLastFrame();
      if (!gone) gone = Spelled{"(none)"};
    }
    if (gone) r.keyboard.Press(kEscape);
    if (gone && !race.clock.RaceRunning) r.keyboard.Press('Y');
  };
  w.run->Run();
  ASSERT_TRUE(ahead && behind && gone);
  EXPECT_EQ(ahead->text, "-0.42");
  for (uint32_t colour : ahead->colours) EXPECT_EQ(colour, 0x3399FFu);
  EXPECT_EQ(behind->text, "1:23.45  +1.07");
  ASSERT_EQ(behind->colours.size(), 12u);
  // Quads are written in text order: seven of the lap time, then five of the difference.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(behind->colours[i], 0xEEEEDDu) << i;
  for (size_t i = 7; i < 12; ++i) EXPECT_EQ(behind->colours[i], 0xFF9922u) << i;
  // Centred, below the start hint's line and above the quit question.
  EXPECT_NEAR(behind->firstCentre + behind->lastCentre, 0.0f, 1e-4f);
  EXPECT_GT(behind->bottom, 0.1f);
  EXPECT_LT(behind->top, 0.34f);
  EXPECT_EQ(gone->text, "(none)") << "about two seconds later the split is gone";
}

}  // namespace
}  // namespace dravo::race
