// Reading a .race_map track file into the grid, shading, obstacles, checkpoints and counts.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void LoadTrack(Race& race);  // throws for a stage-3 failure

}  // namespace dravo::race
