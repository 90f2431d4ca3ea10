// Vehicle physics, camera, race clock, checkpoints and laps.
#pragma once
#include "race/core/race.h"
#include "shared/replay.h"

namespace dravo::race {

// Fixed car geometry, cell units.
constexpr float BodyRadius = 0.6324555f;  // sqrt(0.4)

void PhysicsInit(Race& race);   // throws for a stage-4 failure
// The car at rest on the start arrow in neutral, the camera behind it, and the
// physics' per-frame state as at the start (after PhysicsInit: the car's
// handling, the random generator, the clock's reading and the event counts
// are kept).
void PlaceCarAtStart(Race& race);
void PhysicsFrame(Race& race);  // one loop turn: keys, clock wait, 1..32 steps
// The driving keys held now (keyboard or controller), as replay_input bits;
// the restart is not among them (RestartPressed reads it).
uint16_t ReadFrameInput(Race& race);
// One loop turn as a replay keeps it: the keys it read and its steps
// (1..32), without asking the keyboard or the clock. Played on the state a
// frame of PhysicsFrame started from, it leaves the state that frame left.
void ReplayedFrame(Race& race, const shared::ReplayFrame& frame);

// One tick (1/256 s) of the car simulation; returns the forces it applied
// (after obstacle and wall contacts).
TickForces PhysicsStep(Race& race);

// Handling constants for car kinds 1..3; throws std::invalid_argument otherwise.
CarParams CarParamsFor(int16_t carType);

// Track contact: surface under the reference point (runs the checkpoint and
// finish-line rules), obstacle and wall bounces, crash loudness.
bool SurfaceProbe(Race& race, const GridSpot& spot);
// Returns the forces after the contacts; a wall hit also changes the car's velocity.
TickForces CollisionStep(Race& race, const ContactInput& in, TickForces forces);
void CrashTrigger(Race& race, int16_t level);

// Cell code at (column x, row z); anything beyond the border ring counts as solid.
uint8_t CellCodeAt(const TrackGrid& grid, int32_t x, int32_t z);

// Race clock and lap rules.
void ClockInit(Race& race);
void ClockPoll(Race& race);
// The clock moves on by `ticks` (the steps of this frame, 1..32): lap and race
// time, the dashboard's time, speed and split.
void AdvanceClock(Race& race, int32_t ticks);
void CheckpointRule(Race& race, int32_t cellX, int32_t cellZ);
void FinishLineRule(Race& race);

}  // namespace dravo::race
