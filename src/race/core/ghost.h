// The ghost of the record lap: the race records where the car is during every
// lap, keeps the fastest lap as a candidate for the track's ghost file, and
// replays the ghost of the record it was handed, starting it each time the
// player's lap starts. Nothing here changes how the car drives.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "race/core/race.h"
#include "shared/ghost_lap.h"

namespace dravo::race {

// Reads the track's ghost when the settings ask for it and it is the lap of
// the record handed in (same lap time, track key and car); anything else
// (no file, a damaged or foreign one) leaves the race without a ghost,
// silently. Also notes the record to beat for the candidate. Needs the track
// loaded and the settings read.
void LoadGhost(Race& race);

// Called before every physics step: starts the player's lap for the
// recorder and the ghost when the clock has just started or the line was
// crossed in the step before, records the car every few steps, counts the step.
void GhostBeforeStep(Race& race);

// The car has crossed the line with all checkpoints taken: the lap of
// `lapTime` ticks is over (the next step starts the new one).
void GhostLapEnded(Race& race, int32_t lapTime);

// At the end of a race that ended normally: the fastest lap, when it beats
// the record the race was handed, is written whole as the candidate beside
// the track; otherwise a candidate left from an earlier race is removed, so
// the one on disk always belongs to the result. Failures are ignored (the
// race result matters, the ghost does not).
void KeepGhostCandidate(Race& race);

// Where the ghost stands this frame; nullopt when none is shown (no ghost,
// the option off, the player's lap not started, or the ghost's lap over).
std::optional<shared::GhostPose> GhostPoseNow(const Race& race);

// The fastest lap recorded so far (lapTime 0 when no lap was completed).
const shared::GhostLap& BestRecordedLap(const Race& race);

}  // namespace dravo::race
