// The player's car: loading, drawing, shadow.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void LoadCar(Race& race);  // throws for a stage-5 failure
void DrawCar(Race& race);
void DrawCarShadow(Race& race);
void ReleaseCar(Race& race);
// The car's light and materials, set again after a device reset.
void ApplyCarFixedState(Race& race);

}  // namespace dravo::race
