// Surface under the car, obstacle and wall bounces, crash loudness.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace dravo::race::testing {
namespace {

TEST(Surface, HalfCellsAreRoadOnlyStrictlyInsideTheirHalf) {
  struct Case {
    uint8_t code;
    float fx, fz;
    bool road;
  };
  const Case cases[] = {
      {8, 0.25f, 0.75f, true},   {8, 0.75f, 0.25f, false},  {8, 0.5f, 0.5f, false},
      {9, 0.75f, 0.75f, true},   {9, 0.25f, 0.25f, false},  {9, 0.25f, 0.75f, false},
      {10, 0.75f, 0.25f, true},  {10, 0.25f, 0.75f, false}, {10, 0.25f, 0.25f, false},
      {11, 0.25f, 0.25f, true},  {11, 0.75f, 0.75f, false}, {11, 0.75f, 0.25f, false},
      {1, 0.5f, 0.5f, false},    {2, 0.5f, 0.5f, true},     {12, 0.5f, 0.5f, false},
      {16, 0.5f, 0.5f, false},   {0, 0.5f, 0.5f, false},
  };
  for (const Case& c : cases) {
    TestRace t;
    t.SetCell(20, 20, c.code);
    t.StandAt(20, 20, c.fx, c.fz);
    EXPECT_EQ(SurfaceProbe(t.race, t.at.Spot), c.road)
        << "code " << int(c.code) << " at " << c.fx << "," << c.fz;
  }
}

TEST(Surface, BeyondTheBorderRingCountsAsSolid) {
  TrackGrid grid;
  grid.At(-1, -1) = cell::Road;
  EXPECT_EQ(CellCodeAt(grid, -1, -1), cell::Road);
  EXPECT_EQ(CellCodeAt(grid, -2, 5), cell::Outside);
  EXPECT_EQ(CellCodeAt(grid, 5, 65), cell::Outside);
}

// A car at cell coordinates (cx, cz), heading 0 unless given, moving at (velX, velZ).
TestRace AtWall(float cx, float cz, float velX, float velZ, float heading = 0) {
  TestRace t;
  t.Init();
  t.race.physics.CrashLevel = -9000;
  const int x = static_cast<int>(cx), z = static_cast<int>(cz);
  t.StandAt(x, z, cx - x, cz - z);
  t.race.car.VelX = velX;
  t.race.car.VelZ = velZ;
  t.race.car.Speed = std::sqrt(velX * velX + velZ * velZ);
  t.race.car.Heading = heading;
  t.at.sinH = std::sin(heading);
  t.at.cosH = std::cos(heading);
  return t;
}

TEST(Walls, BounceAFifthOfTheSpeedAndPushOffTheSideWall) {
  struct Case {
    float cx, cz, velX, velZ;
    float expVelX, expVelZ, expYawAcc;
  };
  // The open square ends at row and column 62 (solid).
  const Case cases[] = {
      // Straight into the north wall: heading exactly 0 puts the front left corner on
      // the west side too, so the car is also pushed off toward +x.
      {30.5f, 61.7f, 0.0f, 0.01f, 0.2f * 0.002f, -0.002f, -0.2f * -0.002f},
      // Into the north-east corner, mainly along z: bounce, then pushed off the east wall.
      {61.85f, 61.7f, 0.004f, 0.01f, 0.2f * (-0.002f - 0.004f), -0.002f,
       -0.4f * 0.004f + 0.2f * -0.002f},
      // Straight into the east wall along x.
      {61.85f, 30.5f, 0.01f, 0.0f, -0.002f, 0.0f, 0.0f},
      // Moving away from the wall: nothing.
      {30.5f, 61.5f, 0.0f, -0.01f, 0.0f, -0.01f, 0.0f},
      // Open road: nothing.
      {30.5f, 30.5f, 0.003f, 0.01f, 0.003f, 0.01f, 0.0f},
  };
  for (const Case& c : cases) {
    TestRace t = AtWall(c.cx, c.cz, c.velX, c.velZ);
    const TickForces f = CollisionStep(t.race, t.at, {});
    EXPECT_FLOAT_EQ(t.race.car.VelX, c.expVelX) << c.cx << "," << c.cz;
    EXPECT_FLOAT_EQ(t.race.car.VelZ, c.expVelZ) << c.cx << "," << c.cz;
    EXPECT_NEAR(f.YawAcc, c.expYawAcc, 1e-9f) << c.cx << "," << c.cz;
  }
}

TEST(Walls, AHitIsHeardAtItsImpactLoudness) {
  TestRace t = AtWall(30.5f, 61.7f, 0.0f, 0.01f, 0.1f);
  CollisionStep(t.race, t.at, {});
  EXPECT_EQ(t.race.physics.Events.CrashSounds, 1);
  EXPECT_EQ(t.race.physics.CrashLevel, -196);  // -2 / (0.01 + 0.0002)
}

// Obstacle straight ahead of (or beside) a car at the centre of cell (30, 30), heading 0.
TestRace NearTree(float side, float ahead, float v, float w) {
  TestRace t;
  t.Init();
  t.race.physics.CrashLevel = -9000;
  t.StandAt(30, 30);
  t.race.track.obstacles.push_back({0, 30.5f + side, 30.5f + ahead});
  t.at.sinH = 0;
  t.at.cosH = 1;
  t.at.v = v;
  t.at.w = w;
  return t;
}

TEST(Obstacles, ContactCountsOnlyWhenMovingIntoTheObstacle) {
  struct Case {
    float side, ahead, v, w;
    bool hit;
    float expFLon, expFLat;
  };
  const Case cases[] = {
      {0.0f, 0.3f, 0.01f, 0.0f, true, -0.011f, 0.0f},   // front, driving into it
      {0.0f, 0.3f, -0.01f, 0.0f, false, 0.0f, 0.0f},    // front, reversing away
      {0.0f, -0.3f, -0.01f, 0.0f, true, 0.011f, 0.0f},  // rear, reversing into it
      {0.15f, 0.0f, 0.0f, -0.01f, true, 0.0f, 0.011f},  // right side, sliding right
      {0.15f, 0.0f, 0.0f, 0.01f, false, 0.0f, 0.0f},    // right side, sliding left
      {0.0f, 0.45f, 0.01f, 0.0f, false, 0.0f, 0.0f},    // beyond the front end
  };
  for (const Case& c : cases) {
    TestRace t = NearTree(c.side, c.ahead, c.v, c.w);
    const TickForces f = CollisionStep(t.race, t.at, {});
    EXPECT_EQ(t.race.physics.Events.CrashSounds, c.hit ? 1 : 0) << c.side << "," << c.ahead;
    EXPECT_NEAR(f.Lon, c.expFLon, 1e-7f) << c.side << "," << c.ahead;
    EXPECT_NEAR(f.Lat, c.expFLat, 1e-7f) << c.side << "," << c.ahead;
  }
}

TEST(Obstacles, AContactSkipsTheWallTest) {
  TestRace t = AtWall(30.5f, 61.7f, 0.0f, 0.01f);
  t.race.track.obstacles.push_back({2, 30.5f, 61.9f});
  t.at.v = 0.01f;
  const TickForces f = CollisionStep(t.race, t.at, {});
  EXPECT_EQ(t.race.car.VelZ, 0.01f);
  EXPECT_NEAR(f.Lon, -0.011f, 1e-7f);
}

TEST(Crash, SoundStartsOnlyWhenAtLeastAsLoudAsTheDecayedLevel) {
  TestRace t;
  t.Init();
  auto& ph = t.race.physics;
  CrashTrigger(t.race, -200);  // the race starts at level 0: not heard
  EXPECT_EQ(ph.Events.CrashSounds, 0);
  ph.CrashLevel = -9000;
  CrashTrigger(t.race, -1000);
  CrashTrigger(t.race, -1050);  // the same scrape, quieter
  EXPECT_EQ(ph.Events.CrashSounds, 1);
  PhysicsStep(t.race);  // decays to -1090
  CrashTrigger(t.race, -1100);
  EXPECT_EQ(ph.Events.CrashSounds, 1);
  PhysicsStep(t.race);  // -1180
  CrashTrigger(t.race, -1100);
  EXPECT_EQ(ph.Events.CrashSounds, 2);
  EXPECT_EQ(ph.Events.LastCrashLevel, -1100);
  // The decay stops near -9000.
  for (int i = 0; i < 200; ++i) PhysicsStep(t.race);
  EXPECT_EQ(ph.CrashLevel, -9020);
}

TEST(Crash, DrivingIntoAWallIsHeardOnceAndTheCarComesBack) {
  TestRace t = AtWall(30.5f, 60.5f, 0.0f, 0.02f, 0.1f);
  const float start = t.race.car.PosZ;
  for (int i = 0; i < 200; ++i) PhysicsStep(t.race);
  EXPECT_EQ(t.race.physics.Events.CrashSounds, 1);
  EXPECT_LT(t.race.car.VelZ, 0.0f);
  EXPECT_LT(t.race.car.PosZ, start + 2.0f);
}

}  // namespace
}  // namespace dravo::race::testing
