// race.ini: the settings form read at start-up and the result form written at the end.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void ReadRaceSettings(Race& race);   // throws on failure (stage 1)
void WriteRaceResult(Race& race);

}  // namespace dravo::race
