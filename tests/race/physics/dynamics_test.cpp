// One tick of the car: gearbox, hand brake, heading, chase camera, determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace dravo::race::testing {
namespace {

// A car in the middle of the open field rolling straight ahead (heading 0) at v.
TestRace Rolling(float v, int16_t gear, bool autoGear) {
  TestRace t(1, autoGear);
  t.Init();
  CarState& c = t.race.car;
  c.Gear = gear;
  c.Clutch = 1;
  c.Throttle = 0.6f;
  c.VelZ = v;
  c.Speed = v;
  return t;
}

TEST(AutomaticGearbox, ShiftsAtQuarterAndNearHalfOfThrottlePlusOne) {
  // Throttle 0.6: down below 0.4, up above 0.72.
  struct Case {
    int16_t gear;
    float engine;
    bool autoGear;
    int16_t after;
  };
  const Case cases[] = {
      {2, 0.73f, true, 3}, {2, 0.71f, true, 2}, {2, 0.39f, true, 1}, {2, 0.41f, true, 2},
      {5, 1.00f, true, 5}, {1, 0.20f, true, 1}, {2, 0.73f, false, 2}, {3, 0.30f, false, 3},
  };
  const float ratios[] = {-0.25f, 0.25f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
  for (const Case& c : cases) {
    const float v = c.engine * ratios[c.gear + 1] * 0.05f;
    TestRace t = Rolling(v, c.gear, c.autoGear);
    PhysicsStep(t.race);
    EXPECT_EQ(t.race.car.Gear, c.after) << c.gear << " at " << c.engine;
    if (c.after != c.gear) {
      EXPECT_FLOAT_EQ(t.race.car.Throttle, 0.6f * 0.666f);
      EXPECT_EQ(t.race.physics.Events.GearSounds, 1);
    }
  }
}

TEST(Engine, OverRevvingAndRollingBackBrakeTheCar) {
  // First gear tops out at v = 1.2 * 0.25 * 0.05; beyond it F_lon = -v slows the car.
  TestRace fast = Rolling(0.03f, 1, false);
  fast.race.car.Throttle = 1;
  PhysicsStep(fast.race);
  EXPECT_LT(fast.race.car.VelZ, 0.03f);
  // Rolling backwards in first gear is braked too.
  TestRace back = Rolling(-0.005f, 1, false);
  back.race.car.Heading = 0;
  PhysicsStep(back.race);
  EXPECT_GT(back.race.car.VelZ, -0.005f);
}

TEST(HandBrake, AddsTheSlideTermToTheYawAndLocksTheRearWheels) {
  // Sliding sideways at 0.001 (to +x, the car's right): F_lat is cut to the grip.
  auto slide = [](float brake, float speed) {
    TestRace t(1, false);
    t.Init();
    t.race.car.VelX = speed;
    t.race.car.Speed = speed;
    t.race.car.Brake = brake;
    t.Step();
    return t;
  };
  const float grip = (0.25f - 0.19f) * 0.002f;
  TestRace free = slide(0, 0.001f);
  TestRace locked = slide(1, 0.001f);
  const float fLat = locked.lastForces.Lat;
  EXPECT_NEAR(fLat, grip, 1e-9f);
  EXPECT_NEAR(locked.race.car.YawRate - free.race.car.YawRate, -fLat * 0.001f * 300.0f, 1e-8f);
  EXPECT_EQ(locked.race.car.WheelSpinRear, 6.283f);  // did not turn, only kept in range
  // A fast hand-brake slide is still limited by the grip.
  TestRace fast = slide(1, 0.05f);
  EXPECT_NEAR(std::fabs(fast.race.car.YawRate), fast.race.physics.Grip, 1e-9f);
}

TEST(Grip, ABodyAboveTheGripLimitWithNoForceStaysFinite) {
  // Above PosY 0.25 the grip limit turns negative; with no force and no yaw
  // change at all the slide ratio and the yaw grip share would divide by zero.
  TestRace t;
  t.Init();
  t.race.car.Throttle = 0.2f;
  t.race.car.PosY = 0.3f;
  PhysicsStep(t.race);
  PhysicsStep(t.race);
  EXPECT_LT(t.race.physics.Grip, 0.0f);
  EXPECT_EQ(t.race.physics.Traction, 1.0f);
  for (uint32_t b : Bits(t.race.car)) EXPECT_NE(b & 0x7F800000u, 0x7F800000u);  // no inf or NaN
}

TEST(Heading, WrapsIntoPlusMinusPi) {
  struct Case {
    float heading, yawRate, expected;
  };
  const Case cases[] = {{3.14f, 0.01f, 3.15f - 6.2832f}, {-3.14f, -0.01f, -3.15f + 6.2832f},
                        {1.0f, 0.01f, 1.01f}};
  for (const Case& c : cases) {
    TestRace t;
    t.Init();
    t.race.car.Heading = c.heading;
    t.race.car.YawRate = c.yawRate;
    PhysicsStep(t.race);
    // The yaw rate itself changes by at most the grip during the step.
    EXPECT_NEAR(t.race.car.Heading, c.expected, 2e-4f) << c.heading;
  }
  // Circling at full lock for a long time never leaves the range.
  TestRace t(2, true);
  t.Init();
  t.keys.Press(key::GearUp);
  t.Frame();
  t.keys.Press(key::Accelerate);
  t.keys.Press(key::Left);
  for (int i = 0; i < 1500; ++i) {
    t.Frame();
    ASSERT_LE(std::fabs(t.race.car.Heading), 3.1416f);
  }
}

TEST(ChaseCamera, TurnsTheShortWayAcrossTheBackOfTheCircle) {
  struct Case {
    float cameraYaw, velX, velZ;
    float sign;  // direction the camera must turn
  };
  // Travel at about -3.0 rad seen from a camera at +3.0: the short way is up through pi.
  const Case cases[] = {{3.0f, -0.0141f, -0.1f, +1}, {-3.0f, 0.0141f, -0.1f, -1},
                        {0.5f, 0.0f, 0.1f, -1},      {-0.5f, 0.0f, 0.1f, +1}};
  for (const Case& c : cases) {
    TestRace t;
    t.race.settings.CameraPos = 1;
    t.Init();
    t.race.camera.CameraYaw = c.cameraYaw;
    t.race.car.VelX = c.velX;
    t.race.car.VelZ = c.velZ;
    t.race.car.Speed = std::sqrt(c.velX * c.velX + c.velZ * c.velZ);
    PhysicsStep(t.race);
    float moved = t.race.camera.CameraYaw - c.cameraYaw;
    if (moved > 3.14159f) moved -= 6.2832f;
    if (moved < -3.14159f) moved += 6.2832f;
    EXPECT_GT(moved * c.sign, 0.0f) << c.cameraYaw;
    EXPECT_LT(std::fabs(moved), 0.1f) << c.cameraYaw;
    EXPECT_LE(std::fabs(t.race.camera.CameraYaw), 3.14159f);
    // The eye trails the car, placed by the yaw the step started with.
    EXPECT_EQ(t.race.camera.Eye[0], t.race.car.PosX - 1.5f * std::sin(c.cameraYaw));
  }
}

TEST(InCarCamera, SitsOnTheBodyAndLooksAlongTheHeading) {
  TestRace t;
  t.Init();
  t.race.car.Heading = 0.7f;
  t.race.car.Roll = 0.02f;
  PhysicsStep(t.race);
  const CarState& c = t.race.car;
  const CameraRig& cam = t.race.camera;
  const float s = std::sin(0.7f), k = std::cos(0.7f);  // the heading the step started with
  EXPECT_EQ(cam.Target[0], c.PosX + s);
  EXPECT_EQ(cam.Target[1], c.PosY + c.Pitch);
  EXPECT_EQ(cam.Target[2], c.PosZ + k);
  EXPECT_EQ(cam.Eye[0], c.PosX + BodyRadius * s);
  EXPECT_EQ(cam.Eye[1], c.PosY + BodyRadius * c.Pitch);
  EXPECT_EQ(cam.Up[0], c.Roll * k);
  EXPECT_EQ(cam.Up[1], 1.0f);
  EXPECT_EQ(cam.Up[2], -c.Roll * s);
  // The needle follows the engine speed: 0.98 * 0 - 0.094 * EngineSpeed + 0.008.
  EXPECT_FLOAT_EQ(t.race.physics.NeedleAngle, -0.094f * c.EngineSpeed + 0.008f);
}

TEST(SurfaceSounds, ScreechOnTarmacRumbleOffTheRoad) {
  struct Case {
    uint8_t code;
    int16_t skid, ground;  // after one step at rest from 0, 0
    bool onTarmac;
  };
  // Idling at rest the tyres hold (Traction 1); off the road the rumble term is
  // -0.1 / (0 + 0 + 0.0001) = -1000.
  const Case cases[] = {{cell::Road, -1000, -1000, true}, {cell::Grass, -1000, -1000, false}};
  for (const Case& c : cases) {
    TestRace t;
    t.SetCell(32, 32, c.code);
    t.Init();
    t.race.car.Throttle = 0.2f;  // idling, as after the first frame
    PhysicsStep(t.race);
    EXPECT_EQ(t.race.physics.SkidLevel, c.skid);
    EXPECT_EQ(t.race.physics.GroundLevel, c.ground);
    EXPECT_EQ(t.race.car.OnTarmac, c.onTarmac);
  }
  // Rolling on grass the rumble grows quieter with speed; it never goes above 0.
  TestRace t;
  t.SetCell(32, 32, cell::Grass);
  t.Init();
  t.race.car.VelZ = t.race.car.Speed = 0.02f;
  t.race.physics.GroundLevel = -500;
  PhysicsStep(t.race);
  EXPECT_EQ(t.race.physics.GroundLevel, static_cast<int16_t>(std::lrint(0.9f * -500.0f - 0.1f / 0.0201f)));
}

void DriveScripted(TestRace& t, int frames) {
  t.Init();
  for (int i = 0; i < frames; ++i) {
    t.keys.ReleaseAll();
    if (i == 1) t.keys.Press(key::GearUp);
    t.keys.Press(key::Accelerate);
    if ((i / 150) % 3 == 1) t.keys.Press(key::Left);
    if ((i / 150) % 3 == 2) t.keys.Press(key::Right);
    if (i % 400 > 380) t.keys.Press(key::HandBrake);
    if (i % 500 > 450) t.keys.Press(key::Brake);
    t.Frame();
  }
}

TEST(Determinism, SameKeysClockAndSeedGiveBitIdenticalCars) {
  TestRace a(2, true), b(2, true), other(2, true);
  other.race.physics.FixedSeed = 999;
  DriveScripted(a, 2500);  // 10,000 ticks
  DriveScripted(b, 2500);
  DriveScripted(other, 2500);
  EXPECT_EQ(Bits(a.race.car), Bits(b.race.car));
  EXPECT_NE(Bits(a.race.car), Bits(other.race.car));
  EXPECT_GT(a.race.car.Gear, 1);  // it really drove
}

}  // namespace
}  // namespace dravo::race::testing
