// The race routine: start-up stages, race loop, quit question, shutdown.
#pragma once
#include "race/core/race.h"
#include "shared/track_rules.h"

namespace dravo::race {

// Runs a whole race on `race.platform`; returns the process exit code
// (0, or 1 when there was no settings file to race with).
int RaceMain(Race& race);

// Sets RaceStage and tells the platform's stage hook (which may throw to
// inject a failure in that stage).
void SetRaceStage(Race& race, int16_t stage);

// The track checks run after loading: 0 when the counts describe a usable
// track, else the number (1..10) of the first check that fails.
using shared::FirstFailedTrackCheck;

}  // namespace dravo::race
