// Keys to controls: steering, pedals, gears, camera, timing start, start values.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "physics_fixture.h"

namespace dravo::race::testing {
namespace {

// After Init the first frame still sees Ticks 0 (no control change); every
// later frame of 4 ticks steers by s = Sens * 4 = 0.008 and moves pedals by r = 0.01.
TestRace ReadyRace(bool autoGear = false) {
  TestRace t(1, autoGear);
  t.Init();
  // Uses up that first frame with no key down, so a key pressed afterwards counts as a new press
  // and the next frame moves the controls by a full step.
  t.Frame();
  return t;
}

TEST(Start, LastArrowCellInScanOrderPlacesTheCar) {
  TestRace t;
  t.SetCell(40, 5, 4);
  // Row 7 is scanned after row 5, so this arrow wins although its x is smaller.
  t.SetCell(20, 7, 7);
  t.Init();
  // Cells are 2 units wide and the grid is centred on the origin, so the centre of column 20 is 20
  // * 2 - 64 + 1 = -23, and row 7 gives -49.
  EXPECT_EQ(t.race.car.PosX, -23.0f);
  EXPECT_EQ(t.race.car.PosZ, -49.0f);
  // Arrow codes count quarter turns from 4, which is heading 0 along +z, so 7 gives three. The
  // start heading is not wrapped into plus or minus pi.
  EXPECT_FLOAT_EQ(t.race.car.Heading, 3 * 1.5708f);
  EXPECT_FLOAT_EQ(t.race.camera.CameraYaw, t.race.car.Heading);
  EXPECT_FLOAT_EQ(t.race.car.PosY, 0.19f);
  EXPECT_EQ(t.race.car.Gear, 0);
  EXPECT_EQ(t.race.clock.LapTime, 0);
  EXPECT_EQ(t.race.clock.TotalTime, 0);
}

TEST(Start, WithoutArrowTheCarStaysAtTheOrigin) {
  TestRace t;
  t.Init();
  EXPECT_EQ(t.race.car.PosX, 0.0f);
  EXPECT_EQ(t.race.car.PosZ, 0.0f);
  EXPECT_EQ(t.race.car.Heading, 0.0f);
}

TEST(Start, UnknownCarTypeRefusesTheRace) {
  for (int16_t type : {0, 4, -1}) {
    TestRace t(type);
    EXPECT_THROW(t.Init(), std::invalid_argument) << type;
  }
  for (int16_t type : {1, 2, 3}) {
    TestRace t(type);
    EXPECT_NO_THROW(t.Init()) << type;
  }
}

TEST(Steering, ReturnsToExactlyZeroAndCounterSteersNineTimesFaster) {
  struct Case {
    float start;
    uint8_t key;  // 0 = none
    float after;  // after one frame
  };
  // With no key the wheel moves 0.008 towards 0 and stops there when less than a step remains, as
  // from 0.005. Steering against the current side moves it 9 * 0.008 = 0.072, so -0.5 becomes
  // -0.428. Close to the centre the fast rate does not apply: 0.004 with Left takes one plain step
  // to -0.004, not to -0.068. Full lock is clamped at 1 either way.
  const Case cases[] = {
      {0.5f, 0, 0.492f},          {-0.5f, 0, -0.492f},       {0.005f, 0, 0.0f},
      {-0.008f, 0, 0.0f},         {-0.5f, key::Right, -0.428f}, {0.5f, key::Left, 0.428f},
      {0.2f, key::Right, 0.208f}, {0.995f, key::Right, 1.0f}, {-0.995f, key::Left, -1.0f},
      {0.004f, key::Left, -0.004f},
  };
  for (const Case& c : cases) {
    TestRace t = ReadyRace();
    t.race.car.Steer = c.start;
    if (c.key) t.keys.Press(c.key);
    t.Frame();
    EXPECT_NEAR(t.race.car.Steer, c.after, 1e-6f) << c.start << " key " << int(c.key);
  }
  // Released from full lock the wheel comes back to exactly 0 in 1 / 0.008 frames.
  TestRace t = ReadyRace();
  t.race.car.Steer = -1;
  // The count is 125 steps plus one to absorb any rounding remainder.
  for (int i = 0; i < 126; ++i) t.Frame();
  EXPECT_EQ(t.race.car.Steer, 0.0f);
}

TEST(Pedals, AcceleratorAndBrakesFollowTheControlRate) {
  TestRace t = ReadyRace();
  // Idle throttle is already there although the first frame moved no pedal by rate.
  EXPECT_FLOAT_EQ(t.race.car.Throttle, 0.2f);
  t.keys.Press(key::Accelerate);
  t.Frame();
  EXPECT_FLOAT_EQ(t.race.car.Throttle, 0.21f);
  t.keys.Press(key::Brake);
  t.Frame();
  EXPECT_FLOAT_EQ(t.race.car.Brake, 0.01f);
  EXPECT_TRUE(t.race.car.BrakeLights);
  // The hand brake locks at exactly 1 and leaves the foot-brake accumulator alone.
  t.keys.Press(key::HandBrake);
  t.Frame();
  EXPECT_EQ(t.race.car.Brake, 1.0f);
  EXPECT_TRUE(t.race.car.BrakeLights);
  t.keys.Release(key::HandBrake);
  t.keys.Release(key::Brake);
  t.Frame();  // the accumulator (0.01) falls by 2r
  // 0.01 - 0.02 would be negative, so the brake stops at 0 and the lights go out with it.
  EXPECT_EQ(t.race.car.Brake, 0.0f);
  EXPECT_FALSE(t.race.car.BrakeLights);
}

TEST(ManualGears, EachPressShiftsOnceAndTheClutchWaitsForTheKey) {
  TestRace t = ReadyRace();
  t.race.car.Throttle = 0.9f;
  t.keys.Press(key::GearUp);
  for (int i = 0; i < 5; ++i) t.Frame();
  EXPECT_EQ(t.race.car.Gear, 1);
  EXPECT_EQ(t.race.physics.Events.GearSounds, 1);
  // Released pedal first (-r), divided by 1.5 by the shift, then four more frames of -r.
  EXPECT_NEAR(t.race.car.Throttle, 0.89f / 1.5f - 4 * 0.01f, 1e-6f);
  EXPECT_EQ(t.race.car.Clutch, 0.0f);                      // held: no clutch movement
  t.keys.Release(key::GearUp);
  t.Frame();
  EXPECT_FLOAT_EQ(t.race.car.Clutch, 0.01f);  // |Gear| * r
  t.keys.Press(key::GearUp);
  t.Frame();
  t.keys.Release(key::GearUp);
  t.Frame();
  t.Frame();
  EXPECT_EQ(t.race.car.Gear, 2);
  // Two frames with the key up give 2 * 0.02. The shift to second must have dropped the earlier
  // 0.01 to 0, or this would be 0.05.
  EXPECT_FLOAT_EQ(t.race.car.Clutch, 0.04f);  // 2 * r per frame
}

TEST(ManualGears, RunFromReverseToFifthInSingleSteps) {
  TestRace t = ReadyRace();
  // The frame after the release is needed: a key that stays down shifts only once.
  auto press = [&](uint8_t k) {
    t.keys.Press(k);
    t.Frame();
    t.keys.Release(k);
    t.Frame();
  };
  press(key::GearDown);
  EXPECT_EQ(t.race.car.Gear, -1);
  press(key::GearDown);
  EXPECT_EQ(t.race.car.Gear, -1);
  for (int i = 0; i < 8; ++i) press(key::GearUp);
  EXPECT_EQ(t.race.car.Gear, 5);
  // One shift down to reverse and six up to fifth; presses at either end of the range make no
  // sound.
  EXPECT_EQ(t.race.physics.Events.GearSounds, 7);
}

TEST(ManualGears, AKeyHeldAtTheStartDoesNothingUntilReleased) {
  TestRace t;
  t.keys.Press(key::GearUp);
  t.Init();
  t.Frame();
  // The second frame has ticks to act on, so the gear staying at 0 is due to the held key and not
  // to the idle first frame.
  t.Frame();
  EXPECT_EQ(t.race.car.Gear, 0);
  t.keys.Release(key::GearUp);
  t.Frame();
  t.keys.Press(key::GearUp);
  t.Frame();
  EXPECT_EQ(t.race.car.Gear, 1);
}

TEST(AutomaticGears, KeysOnlySelectReverseNeutralAndFirst) {
  TestRace t = ReadyRace(true);
  auto press = [&](uint8_t k) {
    t.keys.Press(k);
    t.Frame();
    t.keys.Release(k);
    t.Frame();
  };
  press(key::GearUp);
  EXPECT_EQ(t.race.car.Gear, 1);
  press(key::GearUp);
  EXPECT_EQ(t.race.car.Gear, 1);
  press(key::GearDown);
  EXPECT_EQ(t.race.car.Gear, 0);
  EXPECT_EQ(t.race.car.Clutch, 0.0f);  // neutral opens the clutch
  press(key::GearDown);
  EXPECT_EQ(t.race.car.Gear, -1);
  press(key::GearDown);
  EXPECT_EQ(t.race.car.Gear, -1);
  // Neutral to first, back to neutral, then reverse. The repeated presses in first and reverse
  // change nothing and stay silent.
  EXPECT_EQ(t.race.physics.Events.GearSounds, 3);
}

TEST(Camera, HoldingTheKeyTogglesOnce) {
  TestRace t = ReadyRace();
  t.keys.Press(key::Camera);
  for (int i = 0; i < 3; ++i) t.Frame();
  EXPECT_EQ(t.race.settings.CameraPos, 1);
  t.keys.Release(key::Camera);
  t.Frame();
  t.keys.Press(key::Camera);
  t.Frame();
  EXPECT_EQ(t.race.settings.CameraPos, 0);
}

TEST(Timing, StartsWithTheFirstGearAndNotInNeutral) {
  TestRace t = ReadyRace();
  for (int i = 0; i < 10; ++i) t.Frame();
  EXPECT_FALSE(t.race.clock.TimingStarted);
  EXPECT_GT(t.race.clock.LapTime, 0);
  t.keys.Press(key::GearUp);
  t.Frame();
  EXPECT_TRUE(t.race.clock.TimingStarted);
  // Lap time already ran in neutral, so the shift has to clear it; the shifting frame itself adds
  // nothing.
  EXPECT_EQ(t.race.clock.LapTime, 0);
  EXPECT_EQ(t.race.clock.TotalTime, 0);
  t.Frame();
  EXPECT_EQ(t.race.clock.LapTime, 4);
  EXPECT_EQ(t.race.clock.TotalTime, 4);
}

TEST(Escape, InARaceWithoutLapCountStopsBeforeTheFirstLapWithTheTimeKept) {
  TestRace t = ReadyRace();
  t.race.clock.LapsLeft = 0;
  t.keys.Press(key::GearUp);
  t.Frame();
  t.keys.Release(key::GearUp);
  for (int i = 0; i < 5; ++i) t.Frame();
  t.keys.Press(key::Escape);
  t.Frame();
  EXPECT_FALSE(t.race.clock.RaceRunning);
  EXPECT_EQ(t.race.clock.LapsLeft, 0);  // the main loop ends without the question
  // The shift frame leaves 0, five frames add 20, and the Escape frame still counts its own 4.
  EXPECT_EQ(t.race.clock.TotalTime, 24);
}

}  // namespace
}  // namespace dravo::race::testing
