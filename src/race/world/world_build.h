// Building the static world from the loaded track.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void BuildWorld(Race& race);  // throws for a stage-3 failure

}  // namespace dravo::race
