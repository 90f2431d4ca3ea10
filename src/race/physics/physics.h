// Vehicle physics, camera, race clock, checkpoints and laps.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void PhysicsInit(Race& race);   // throws for a stage-4 failure
void PhysicsFrame(Race& race);  // one loop turn: keys, clock wait, 1..32 steps

}  // namespace dravo::race
