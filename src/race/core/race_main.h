// The race routine: start-up stages, race loop, quit question, shutdown.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

// Runs a whole race on `race.platform`; returns the process exit code.
int RaceMain(Race& race);

}  // namespace dravo::race
