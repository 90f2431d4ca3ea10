// The race clock in 1/256-second ticks, checkpoints, laps and records.
#include <algorithm>
#include <cmath>

#include "race/core/ghost.h"
#include "race/core/replay_recorder.h"
#include "race/core/splits.h"
#include "race/dashboard/panel.h"
#include "race/physics/physics.h"
#include "race/sound/race_sound.h"

namespace dravo::race {
namespace {

// A difference taken under this mask stays right across one wrap: from 0x0FFFFFF0 to 0x00000010 it
// is 0x20, or 32 counts.
constexpr uint32_t CounterMask = 0x0FFFFFFF;  // the counter is used modulo 2^28
constexpr int32_t MaxTicksPerReading = 32;

// The sum is formed in 64 bits, so it cannot overflow before the cap is applied.
int32_t AddCapped(int32_t time, int32_t ticks) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{time} + ticks, kTimeCap));
}

}  // namespace

void ClockInit(Race& race) {
  PhysicsState& ph = race.physics;
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(race.platform.clock->Frequency()));
  auto perTick = static_cast<int64_t>(std::nearbyint(static_cast<double>(low) / 256.0));
  // Frequencies from 2^31 up turn negative in the 32-bit cast; adding 2^32 / 256 undoes that.
  // 3,000,000,000 becomes -5,058,466 and then 11,718,750 counts per tick.
  if (perTick < 0) perTick += 16777216;
  // A clock slower than 128 counts a second would give no counts per tick at all.
  ph.CountsPerTick = static_cast<int32_t>(std::max<int64_t>(perTick, 1));
  ph.LastCounter = 0;
}

void ClockPoll(Race& race) {
  PhysicsState& ph = race.physics;
  const uint32_t now = static_cast<uint32_t>(race.platform.clock->Counter()) & CounterMask;
  const uint32_t elapsed = (now - ph.LastCounter) & CounterMask;
  const auto perTick = static_cast<uint32_t>(ph.CountsPerTick);
  uint32_t ticks = elapsed / perTick;
  // Moves on by whole ticks only, so the remainder counts toward the next poll: at 100 counts per
  // tick, 250 elapsed give 2 ticks and leave 50. Ticks above the cap are consumed here too, so a
  // long stall is dropped, not caught up later.
  ph.LastCounter = (ph.LastCounter + ticks * perTick) & CounterMask;
  AdvanceClock(race, static_cast<int32_t>(std::min<uint32_t>(ticks, MaxTicksPerReading)));
}

void AdvanceClock(Race& race, int32_t ticks) {
  RaceClock& clock = race.clock;
  clock.Ticks = ticks;
  clock.LapTime = AddCapped(clock.LapTime, clock.Ticks);
  clock.TotalTime = AddCapped(clock.TotalTime, clock.Ticks);
  ShowTime(race);
  ShowSpeed(race);
  AgeSplit(race);
}

void CheckpointRule(Race& race, int32_t cellX, int32_t cellZ) {
  CheckpointList& list = race.track.checkpoints;
  for (size_t i = 0; i < list.items.size(); ++i) {
    Checkpoint& cp = list.items[i];
    if (cp.CellX == cellX && cp.CellZ == cellZ && cp.Active) {
      ++race.physics.Events.CheckpointSounds;
      CheckpointSound(race);
      // Counts once per lap: the cell stays inactive until FinishLineRule arms the list again.
      cp.Active = false;
      --list.ChecksLeft;
      SplitAtCheckpoint(race, i);
      GhostCheckpointPassed(race, i);
    }
  }
}

void FinishLineRule(Race& race) {
  CheckpointList& list = race.track.checkpoints;
  if (list.ChecksLeft >= 1) return;
  RaceClock& clock = race.clock;
  PhysicsEvents& events = race.physics.Events;

  SplitAtLine(race, clock.LapTime);
  if (clock.LapTime < clock.BestLapTime) clock.BestLapTime = clock.LapTime;
  ++events.LapSounds;
  LapSound(race);
  if (clock.LapTime < race.settings.Record) {
    // Only a negative lap count stores the new record; the sound below plays either way.
    if (clock.LapsLeft < 0) {
      race.settings.Record = clock.LapTime;
      ShowTarget(race);
    }
    ++events.RecordSounds;
    RecordSound(race);
  }
  GhostLapEnded(race, clock.LapTime);
  ReplayLapEnded(race, clock.LapTime);
  clock.LapsLeft = static_cast<int16_t>(clock.LapsLeft - 1);
  if (clock.LapsLeft == 0) clock.RaceRunning = false;

  // Cleared only now, since the split, best lap, record, ghost and replay above all use the
  // finished lap's time.
  clock.LapTime = 0;
  list.ChecksLeft = list.CheckCount;
  for (Checkpoint& cp : list.items) cp.Active = true;
}

}  // namespace dravo::race
