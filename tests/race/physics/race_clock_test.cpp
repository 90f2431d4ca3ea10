// Ticks from the counter, lap and race timers, checkpoints, laps and records.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "physics_fixture.h"

namespace dravo::race::testing {
namespace {

TEST(Clock, CountsPerTickFromTheLow32BitsOfTheFrequency) {
  struct Case {
    int64_t frequency;
    int32_t perTick;
  };
  const Case cases[] = {
      {256000, 1000},       {1'000'000'000, 3906250},      {3'579'545, 13983},
      {(1ll << 32) + 256000, 1000}, {1ll << 31, 8388608}, {100, 1},
  };
  for (const Case& c : cases) {
    TestRace t;
    platform::ManualClock clock(c.frequency);
    t.race.platform.clock = &clock;
    ClockInit(t.race);
    EXPECT_EQ(t.race.physics.CountsPerTick, c.perTick) << c.frequency;
  }
}

TEST(Clock, CarriesTheRemainderCapsAt32AndAbsorbsThe28BitWrap) {
  TestRace t;
  t.Init();
  auto poll = [&](int64_t counts) {
    t.clock.Advance(counts);
    ClockPoll(t.race);
    return t.race.clock.Ticks;
  };
  // The first reading after start-up sees the time since counter 0.
  EXPECT_EQ(poll(2500), 2);
  EXPECT_EQ(poll(2500), 3);  // 500 carried
  EXPECT_EQ(poll(2500), 2);
  EXPECT_EQ(poll(100 * 1000), 32);  // the excess is dropped...
  EXPECT_EQ(poll(1000), 1);         // ...not carried
  EXPECT_EQ(t.race.clock.LapTime, 40);
  // Across the wrap of the 28-bit counter.
  t.clock.Set((int64_t{1} << 28) - 1500);
  ClockPoll(t.race);
  EXPECT_EQ(poll(3000), 3);
}

// The machine's clock: a long stall is a long stall, not a short one after a wrap.
TEST(Clock, AThirdOfASecondOnTheSystemClockIsTheFull32Ticks) {
  TestRace t;
  platform::SystemClock clock;
  t.race.platform.clock = &clock;
  ClockInit(t.race);
  ClockPoll(t.race);  // the first reading after start-up
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ClockPoll(t.race);
  EXPECT_EQ(t.race.clock.Ticks, 32);
}

TEST(Frame, RunsOneStepPerTickAndAtMost32) {
  // Each step lowers the crash level by 90 from its start value 0.
  for (int ticks : {1, 5, 32, 100}) {
    TestRace t;
    t.Init();
    t.Frame(ticks);
    const int steps = std::min(ticks, 32);
    EXPECT_EQ(t.race.clock.Ticks, steps);
    EXPECT_EQ(t.race.physics.CrashLevel, -90 * steps) << ticks;
  }
}

TEST(Frame, WaitsOnTheClockForAWholeTick) {
  TestRace t;
  t.clock.SetAdvancePerRead(400);  // time passes only while the clock is read
  t.Init();
  PhysicsFrame(t.race);
  EXPECT_EQ(t.race.clock.Ticks, 1);
  EXPECT_EQ(t.race.physics.CrashLevel, -90);
  EXPECT_EQ(t.clock.Now(), 4 * 400);  // read at 0, 400, 800 and 1200
}

TEST(Clock, TimersStopAt959) {
  TestRace t;
  t.Init();
  t.race.clock.LapTime = kTimeCap - 3;
  t.race.clock.TotalTime = kTimeCap - 40;
  t.clock.Advance(32 * 1000);
  ClockPoll(t.race);
  EXPECT_EQ(t.race.clock.LapTime, kTimeCap);
  EXPECT_EQ(t.race.clock.TotalTime, kTimeCap - 8);
  t.clock.Advance(32 * 1000);
  ClockPoll(t.race);
  EXPECT_EQ(t.race.clock.TotalTime, kTimeCap);
}

TEST(Checkpoints, CountOnceEachInAnyOrder) {
  TestRace t;
  t.AddCheckpoint(10, 10);
  t.AddCheckpoint(20, 30);
  t.Init();
  auto& list = t.race.track.checkpoints;
  t.StandAt(20, 30);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(SurfaceProbe(t.race, t.at.Spot));
  EXPECT_EQ(list.ChecksLeft, 1);
  EXPECT_FALSE(list.items[1].Active);
  EXPECT_TRUE(list.items[0].Active);
  t.StandAt(10, 10);
  SurfaceProbe(t.race, t.at.Spot);
  EXPECT_EQ(list.ChecksLeft, 0);
  EXPECT_EQ(t.race.physics.Events.CheckpointSounds, 2);
}

TEST(FinishLine, IgnoredWhileACheckpointRemains) {
  TestRace t;
  t.AddCheckpoint(10, 10);
  t.AddCheckpoint(20, 30);
  t.SetCell(15, 15, 6);
  t.Init();
  t.race.clock.LapTime = 777;
  t.StandAt(10, 10);
  SurfaceProbe(t.race, t.at.Spot);
  t.StandAt(15, 15);
  EXPECT_TRUE(SurfaceProbe(t.race, t.at.Spot));
  EXPECT_EQ(t.race.clock.LapsLeft, 3);
  EXPECT_EQ(t.race.clock.LapTime, 777);
  EXPECT_EQ(t.race.physics.Events.LapSounds, 0);
  t.StandAt(20, 30);
  SurfaceProbe(t.race, t.at.Spot);
  t.StandAt(15, 15);
  SurfaceProbe(t.race, t.at.Spot);
  EXPECT_EQ(t.race.clock.LapsLeft, 2);
  EXPECT_EQ(t.race.clock.LapTime, 0);
  EXPECT_EQ(t.race.clock.BestLapTime, 777);
  EXPECT_EQ(t.race.track.checkpoints.ChecksLeft, 2);
  for (const auto& cp : t.race.track.checkpoints.items) EXPECT_TRUE(cp.Active);
  // Standing on the line afterwards does nothing more.
  SurfaceProbe(t.race, t.at.Spot);
  EXPECT_EQ(t.race.clock.LapsLeft, 2);
}

TEST(FinishLine, RecordsOnlyWhenStrictlyFasterAndReplacesThemOnlyInPractice) {
  struct Case {
    int16_t lapsLeft;
    int32_t lap, record, best;
    int32_t expRecord, expRecordSounds, expBest;
    int16_t expLapsLeft;
    bool expRunning;
  };
  const Case cases[] = {
      {3, 1000, 2000, kTimeCap, 2000, 1, 1000, 2, true},   // race: sound, record kept
      {-1, 1000, 2000, kTimeCap, 1000, 1, 1000, -2, true},  // practice: new record
      {-1, 2000, 2000, 2000, 2000, 0, 2000, -2, true},     // equal is no record
      {1, 1500, 1000, 1500, 1000, 0, 1500, 0, false},            // last lap ends the race
      {0, 1000, 2000, kTimeCap, 2000, 1, 1000, -1, true},   // no lap count: on to practice
  };
  for (const Case& c : cases) {
    TestRace t;
    t.AddCheckpoint(10, 10);
    t.SetCell(15, 15, 4);
    t.Init();
    t.race.clock.LapsLeft = c.lapsLeft;
    t.race.clock.LapTime = c.lap;
    t.race.clock.BestLapTime = c.best;
    t.race.settings.Record = c.record;
    t.race.track.checkpoints.ChecksLeft = 0;
    t.race.track.checkpoints.items[0].Active = false;
    t.StandAt(15, 15);
    SurfaceProbe(t.race, t.at.Spot);
    EXPECT_EQ(t.race.settings.Record, c.expRecord) << c.lapsLeft << " " << c.lap;
    EXPECT_EQ(t.race.physics.Events.RecordSounds, c.expRecordSounds) << c.lapsLeft << " " << c.lap;
    EXPECT_EQ(t.race.clock.BestLapTime, c.expBest) << c.lapsLeft << " " << c.lap;
    EXPECT_EQ(t.race.clock.LapsLeft, c.expLapsLeft) << c.lapsLeft << " " << c.lap;
    EXPECT_EQ(t.race.clock.RaceRunning, c.expRunning) << c.lapsLeft << " " << c.lap;
    EXPECT_EQ(t.race.physics.Events.LapSounds, 1);
  }
}

}  // namespace
}  // namespace dravo::race::testing
