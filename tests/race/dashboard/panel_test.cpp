/*
 * Checks the dashboard by calling its functions on a Race and reading the result back from the
 * vertices they leave in race.panel. Each text slot is one quad of six vertices, and the helpers
 * turn its texture rectangle back into a glyph. PanelInit has to run first with the layout already
 * chosen, since it places the slots; the Show functions then rewrite single slots. Several of them
 * skip the work when the shown value has not changed, which the tests follow through the
 * QuadWrites counter. The last test adds a recording device to compare its buffers with the
 * vertices in memory.
 */
#include "race/dashboard/panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../render/car_recording_device.h"

namespace dravo::race {
namespace {

// y1 is the lower edge and goes with vBottom, y2 the upper edge with vTop.
struct Quad {
  float x1, x2, y1, y2, u1, u2, vTop, vBottom;
  uint32_t colour;
};
// Two opposite corners are enough to recover the rectangle. The colour is taken from vertex 0
// alone; the first test below checks that all six carry the same one.
Quad SlotQuad(const Race& race, int slot) {
  const auto* v = race.panel.TextQuads.data() + slot * 6;
  // Vertex 0 is (x2, y1, u2, v_bottom), vertex 2 is (x1, y2, u1, v_top).
  return {v[2].x, v[0].x, v[0].y, v[2].y, v[2].u, v[0].u, v[2].v, v[0].v, v[0].diffuse};
}
// Which glyph a slot shows, from its texture rectangle: 0..9, 10 colon, 11 reverse, 32 blank, -1 other.
int SlotGlyph(const Race& race, int slot) {
  const Quad q = SlotQuad(race, slot);
  // Digits share one texture row and stand 0.1017 apart, so a left edge near 0.4068 is a 4.
  // Rounding absorbs the float error.
  if (std::abs(q.vTop - 0.01f) < 1e-5f) return static_cast<int>(std::lround(q.u1 / 0.1017f));
  if (std::abs(q.vTop - 0.42f) < 1e-5f) return glyph::Colon;
  if (std::abs(q.vTop - 0.27f) < 1e-5f) return glyph::Reverse;
  if (std::abs(q.vTop - 0.25f) < 1e-5f) return glyph::Blank;
  return -1;
}
void ExpectX(const Race& race, int slot, float x1, float x2) {
  const Quad q = SlotQuad(race, slot);
  EXPECT_NEAR(q.x1, x1, 1e-5) << "slot " << slot;
  EXPECT_NEAR(q.x2, x2, 1e-5) << "slot " << slot;
}

// SetupPanel must be set before PanelInit, which picks the slot positions by it.
Race MakeRace(bool compact) {
  Race race;
  race.settings.SetupPanel = compact;
  PanelInit(race);
  return race;
}

TEST(Panel, QuadHasTheSixVerticesInDrawingOrderAtDepthOne) {
  Race race = MakeRace(false);
  WriteQuad(race, 7, {-0.5f, 0.5f, -0.25f, 0.25f, 0.1f, 0.2f, 0.3f, 0.4f, 0x123456});
  // Slot 7 starts at vertex 7 * 6 = 42. The two triangles share the diagonal from (x2, y1) to (x1,
  // y2), so those two corners appear twice.
  const auto* v = race.panel.TextQuads.data() + 42;
  const float expected[6][4] = {{0.5f, -0.25f, 0.2f, 0.4f}, {-0.5f, -0.25f, 0.1f, 0.4f},
                                {-0.5f, 0.25f, 0.1f, 0.3f}, {0.5f, -0.25f, 0.2f, 0.4f},
                                {-0.5f, 0.25f, 0.1f, 0.3f}, {0.5f, 0.25f, 0.2f, 0.3f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].z, 1.0f);
    EXPECT_EQ(v[i].u, expected[i][2]);
    EXPECT_EQ(v[i].v, expected[i][3]);
    EXPECT_EQ(v[i].diffuse, 0x123456u);
  }
}

TEST(Panel, InitBlanksEverySlotAndPlacesColonsLabelsAndDialByLayout) {
  for (bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "full");
    Race race;
    race.settings.SetupPanel = compact;
    // A needle angle other than zero beforehand, so that the zero expected below can only come
    // from PanelInit.
    race.physics.NeedleAngle = 2.0f;
    PanelInit(race);
    // The slots left out are the colons 2 and 6 and the labels 13 to 15, which are filled from the
    // start.
    for (int s : {0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 16, 17, 18}) EXPECT_EQ(SlotGlyph(race, s), glyph::Blank) << s;
    EXPECT_EQ(SlotGlyph(race, 2), glyph::Colon);
    EXPECT_EQ(SlotGlyph(race, 6), glyph::Colon);
    ExpectX(race, 2, compact ? -0.71f : 0.0f, compact ? -0.685f : 0.025f);
    ExpectX(race, 6, 0.61f, 0.635f);
    ExpectX(race, 13, compact ? -0.755f : -0.045f, compact ? -0.555f : 0.155f);
    ExpectX(race, 14, 0.54f, 0.8f);
    EXPECT_EQ(SlotQuad(race, 15).colour, 0x6666FFu);
    EXPECT_EQ(SlotQuad(race, 13).colour, 0xAAAA44u);
    EXPECT_EQ(race.physics.NeedleAngle, 0.0f);
    // No clock time gives -1, so the first ShowTime counts as a change even at second 0.
    EXPECT_EQ(race.panel.LastSeconds, -1);
    EXPECT_EQ(race.panel.LastSpeed, 1);
    // Vertices 0 to 5 are the dial's quad and 6 to 8 the needle's triangle, modelled around its
    // own pivot and moved onto the dial only when drawn.
    const auto& a = race.panel.AnalogVertices;
    if (compact) {
      EXPECT_EQ(a[0].x, 0.0f);  // no dial in the compact panel
    } else {
      EXPECT_EQ(a[0].x, -1.0f);
      EXPECT_EQ(a[2].y, -0.75f);
      EXPECT_EQ(a[8].y, -0.25f);
      EXPECT_EQ(a[8].u, 1.0f);
      EXPECT_EQ(a[5].diffuse, 0xFFFFFFu);
    }
  }
}

// The gear number is used as a glyph number: 0 to 9 are digits and 11 is the reverse sign.
TEST(Panel, GearShowsDigitOrReverseSignBesideTheDialOrAtTheFarLeft) {
  struct Case {
    bool compact;
    int gear;
    int glyph;
    float x1;
  } cases[] = {{false, 0, 0, -0.39f}, {false, 11, glyph::Reverse, -0.39f}, {true, 3, 3, -0.98f},
               {true, 11, glyph::Reverse, -0.98f}};
  for (const auto& c : cases) {
    Race race = MakeRace(c.compact);
    ShowGear(race, c.gear);
    EXPECT_EQ(SlotGlyph(race, 0), c.glyph) << c.gear;
    EXPECT_NEAR(SlotQuad(race, 0).x1, c.x1, 1e-5);
    EXPECT_EQ(SlotQuad(race, 0).colour, 0x25DD22u);
  }
}

// Times are in 1/256 second and are cut down to whole seconds, not rounded. With LapsLeft at -1
// the lap time 61 * 256 + 255 shows as 1:01 and the total of 5000 seconds is ignored; with
// LapsLeft at 0 or more the total counts, so 125 seconds show as 2:05.
TEST(Panel, TimeShowsMinutesTensAndSecondsOfRaceOrLapTime) {
  struct Case {
    bool compact;
    int16_t lapsLeft;
    int32_t lapTime, totalTime;
    int minutes, tens, seconds;
  } cases[] = {
      {false, 2, 0, kTimeCap, 9, 5, 9},               // 9:59, the cap
      {false, -1, 61 * 256 + 255, 5000 * 256, 1, 0, 1},  // open-ended race: lap time
      {true, 0, 99 * 256, 125 * 256, 2, 0, 5},
  };
  for (const auto& c : cases) {
    Race race = MakeRace(c.compact);
    race.clock.TimingStarted = true;
    race.clock.LapsLeft = c.lapsLeft;
    race.clock.LapTime = c.lapTime;
    race.clock.TotalTime = c.totalTime;
    ShowTime(race);
    EXPECT_EQ(SlotGlyph(race, 1), c.minutes);
    EXPECT_EQ(SlotGlyph(race, 3), c.tens);
    EXPECT_EQ(SlotGlyph(race, 4), c.seconds);
    // A digit is 0.09 wide. The tens start 0.12 from the left edge, which leaves 0.03 after the
    // minutes for the colon, itself 0.025 wide.
    const float left = c.compact ? -0.8f : -0.09f;
    ExpectX(race, 1, left, left + 0.09f);
    ExpectX(race, 3, left + 0.12f, left + 0.21f);
    ExpectX(race, 4, left + 0.21f, left + 0.30f);
  }
}

TEST(Panel, TimeWritesOnlyWhenTheSecondChangesAndKeepsDigitsBeforeTheRace) {
  Race race = MakeRace(false);
  race.clock.TotalTime = 3 * 256;
  race.clock.FrameCount = 42;
  ShowTime(race);  // timing not started: frame rate shown, digits untouched
  EXPECT_EQ(SlotGlyph(race, 1), glyph::Blank);
  EXPECT_EQ(SlotGlyph(race, 12), 2);
  EXPECT_EQ(race.clock.FrameCount, 0);
  EXPECT_EQ(race.panel.LastSeconds, 3);

  // LastSeconds was already set to 3 while the digits were held back. Starting the clock within
  // that same second therefore writes nothing, and the digits appear at the next second.
  race.clock.TimingStarted = true;
  const auto writes = race.panel.QuadWrites;
  race.clock.TotalTime = 3 * 256 + 200;  // same second
  ShowTime(race);
  EXPECT_EQ(race.panel.QuadWrites, writes);
  race.clock.TotalTime = 4 * 256;
  ShowTime(race);
  EXPECT_EQ(race.panel.QuadWrites, writes + 6);  // three frame-rate digits, three time digits
  EXPECT_EQ(SlotGlyph(race, 4), 4);
}

TEST(Panel, TargetSwitchesFromControlTimeToRecordWhenNoCheckpointIsLeft) {
  Race race = MakeRace(false);
  // The extra 100 is less than a second and is dropped: 125 seconds are 2:05.
  race.settings.ControlTime = 125 * 256 + 100;  // 2:05
  race.settings.Record = 73 * 256;               // 1:13
  race.track.checkpoints.ChecksLeft = 3;
  ShowTarget(race);
  EXPECT_EQ(SlotGlyph(race, 5), 2);
  EXPECT_EQ(SlotGlyph(race, 7), 0);
  EXPECT_EQ(SlotGlyph(race, 8), 5);
  ExpectX(race, 7, 0.64f, 0.73f);
  race.track.checkpoints.ChecksLeft = 0;
  ShowTarget(race);
  EXPECT_EQ(SlotGlyph(race, 5), 1);
  EXPECT_EQ(SlotGlyph(race, 7), 1);
  EXPECT_EQ(SlotGlyph(race, 8), 3);
}

// The hundreds are not limited to one digit: 1034 / 100 = 10 picks the colon, the glyph after 9,
// and 1234 / 100 = 12 shows a blank. Tens and units are taken modulo 10 and stay digits. Showing
// the rate also sets FrameCount back to zero, so the next count starts afresh.
TEST(Panel, FrameRateDigitsAndTheGlyphOfOversizedValues) {
  struct Case {
    int32_t frames;
    int hundreds, tens, units;
  } cases[] = {{7, 0, 0, 7}, {285, 2, 8, 5}, {1034, glyph::Colon, 3, 4}, {1234, glyph::Blank, 3, 4}};
  for (const auto& c : cases) {
    Race race = MakeRace(false);
    race.clock.FrameCount = c.frames;
    ShowFrameRate(race);
    EXPECT_EQ(SlotGlyph(race, 10), c.hundreds) << c.frames;
    EXPECT_EQ(SlotGlyph(race, 11), c.tens) << c.frames;
    EXPECT_EQ(SlotGlyph(race, 12), c.units) << c.frames;
    EXPECT_EQ(race.clock.FrameCount, 0);
  }
}

TEST(Panel, CompactEngineBarIsMirroredBeforeTheFirstStepAndGrowsWithEngineSpeed) {
  struct Case {
    float engineSpeed;
    int n;
  } cases[] = {{0.0f, -2}, {0.2f, 3}, {1.2f, 27}};
  for (const auto& c : cases) {
    Race race = MakeRace(true);
    race.car.EngineSpeed = c.engineSpeed;
    ShowSpeed(race);
    const Quad q = SlotQuad(race, 9);
    // In the compact panel LastSpeed holds the bar's step, not a speed.
    EXPECT_EQ(race.panel.LastSpeed, c.n);
    EXPECT_NEAR(q.x1, -0.45f, 1e-6);
    // The bar grows from a fixed left edge by 1/25 a step: step 3 ends at 0.12 - 0.45 = -0.33,
    // while step -2 ends at -0.53, left of its start. The texture's right edge moves along by 1/32
    // a step, so the picture is uncovered rather than stretched.
    EXPECT_NEAR(q.x2, c.n / 25.0f - 0.45f, 1e-6);
    EXPECT_NEAR(q.u2, c.n / 32.0f + 0.25f, 1e-6);
    EXPECT_NEAR(q.vTop, 0.35f, 1e-6);
    EXPECT_EQ(q.colour, 0x25DD22u);
    // Mirrored quad (x2 < x1) faces away and is culled.
    EXPECT_EQ(q.x2 < q.x1, c.n < 0);
    EXPECT_EQ(SlotGlyph(race, 16), glyph::Blank);  // no speed digits in the compact panel
  }
}

TEST(Panel, FullPanelSpeedDigitsWithLeadingZerosWrittenOnlyOnChange) {
  Race race = MakeRace(false);
  // The panel shows Speed times 3600, rounded to a whole number, so this reads as 005. The change
  // test compares the rounded number, which is why 5.2 below causes no write.
  race.car.Speed = 5.0f / 3600.0f;
  ShowSpeed(race);
  EXPECT_EQ(SlotGlyph(race, 16), 0);
  EXPECT_EQ(SlotGlyph(race, 17), 0);
  EXPECT_EQ(SlotGlyph(race, 18), 5);
  ExpectX(race, 17, -0.60f, -0.54f);
  EXPECT_EQ(SlotQuad(race, 16).colour, 0x254422u);
  const auto writes = race.panel.QuadWrites;
  race.car.Speed = 5.2f / 3600.0f;  // still rounds to 5
  ShowSpeed(race);
  EXPECT_EQ(race.panel.QuadWrites, writes);
  race.car.Speed = 123.4f / 3600.0f;
  ShowSpeed(race);
  EXPECT_EQ(SlotGlyph(race, 16), 1);
  EXPECT_EQ(SlotGlyph(race, 17), 2);
  EXPECT_EQ(SlotGlyph(race, 18), 3);
  EXPECT_EQ(SlotGlyph(race, 9), glyph::Blank);  // no engine bar in the full panel
}

// The question borrows the three frame rate slots: slot 10 becomes one wide quad, and 11 and 12
// are blanked. ShowFrameRate must therefore restore the positions as well as the digits, and doing
// so also lets the question be written again.
TEST(Panel, QuitQuestionReplacesTheFrameRateUntilItIsShownAgain) {
  Race race = MakeRace(false);
  race.clock.FrameCount = 123;
  ShowFrameRate(race);
  ShowQuitQuestion(race);
  const Quad message = SlotQuad(race, 10);
  EXPECT_NEAR(message.x1, -0.3f, 1e-6);
  EXPECT_NEAR(message.y2, 0.06f, 1e-6);
  EXPECT_NEAR(message.u1, 0.25f, 1e-6);
  EXPECT_NEAR(message.vBottom, 0.98f, 1e-6);
  EXPECT_EQ(message.colour, 0xFF7766u);
  for (int s : {11, 12}) {
    EXPECT_EQ(SlotGlyph(race, s), glyph::Blank);
    ExpectX(race, s, -0.3f, 0.3f);
  }
  const auto writes = race.panel.QuadWrites;
  ShowQuitQuestion(race);  // every frame while open: nothing new to write
  EXPECT_EQ(race.panel.QuadWrites, writes);

  race.clock.FrameCount = 45;
  ShowFrameRate(race);
  EXPECT_EQ(SlotGlyph(race, 10), 0);
  EXPECT_EQ(SlotGlyph(race, 11), 4);
  EXPECT_EQ(SlotGlyph(race, 12), 5);
  ExpectX(race, 10, 0.835f, 0.88f);
  ShowQuitQuestion(race);  // a second question is shown again
  EXPECT_NEAR(SlotQuad(race, 10).x1, -0.3f, 1e-6);
}

TEST(Panel, WritesReachTheDeviceBuffersAndTheNeedleTurnsAboutItsPivot) {
  Race race;
  auto device = std::make_unique<testing::RecordingGfxDevice>();
  // The plain pointer stays usable after the move because the Race now owns the same device
  // object.
  auto* rec = device.get();
  race.graphics.device = std::move(device);
  // The buffers must exist before PanelInit, or its first writes would not reach the device. 114
  // vertices are 19 slots of six.
  race.graphics.HudTextBuffer = rec->CreateVertexBuffer(std::vector<gfx::WorldVertex>(114));
  race.graphics.AnalogBuffer = rec->CreateVertexBuffer(std::vector<gfx::WorldVertex>(9));
  PanelInit(race);
  race.clock.TimingStarted = true;
  race.clock.TotalTime = 100 * 256;
  ShowTime(race);
  ShowGear(race, 11);
  const auto& text = rec->buffers[race.graphics.HudTextBuffer];
  ASSERT_EQ(text.size(), 114u);
  // Comparing the whole buffer also catches a slot that was changed in memory but not sent on.
  EXPECT_EQ(0, std::memcmp(text.data(), race.panel.TextQuads.data(), sizeof(gfx::WorldVertex) * 114));
  EXPECT_EQ(0, std::memcmp(rec->buffers[race.graphics.AnalogBuffer].data(), race.panel.AnalogVertices.data(),
                           sizeof(gfx::WorldVertex) * 9));

  race.physics.NeedleAngle = static_cast<float>(M_PI / 2);
  rec->calls.clear();
  DrawNeedle(race);
  const auto draws = rec->CallsNamed("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].a, static_cast<int>(gfx::Primitive::TriangleList));
  EXPECT_EQ(draws[0].b, race.graphics.AnalogBuffer);
  // Drawing one triangle from vertex 6 picks the needle alone and leaves out the dial's quad in
  // the same buffer.
  EXPECT_EQ(draws[0].c, 6);
  EXPECT_EQ(draws[0].d, 1);
  // The tip (0, -0.25) turned by a quarter turn lies at (0.25, 0), then moves onto the dial.
  const gfx::Vec3 tip = gfx::TransformCoord(draws[0].matrix, {0.0f, -0.25f, 1.0f});
  // The turn has to come before the shift. In the other order the needle would swing about the
  // screen's centre instead of its pivot at (-0.732, -0.483).
  EXPECT_NEAR(tip.x, 0.25f - 0.732f, 1e-5);
  EXPECT_NEAR(tip.y, -0.483f, 1e-5);
}

}  // namespace
}  // namespace dravo::race
