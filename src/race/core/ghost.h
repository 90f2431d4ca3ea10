// The ghost of the record lap: the race records where the car is during every
// lap, keeps the fastest lap as a candidate for the track's ghost file, and
// replays the ghost of the record it was handed, starting it each time the
// player's lap starts. Nothing here changes how the car drives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "race/core/race.h"
#include "shared/ghost_lap.h"

namespace dravo::race {

// Reads the ghost the settings ask for: the record's when it is the lap of
// the record handed in (same lap time, track key and car), the own best or
// the imported lap's when it is of this track key and car; anything else
// (no file, a damaged or foreign one) leaves the race without a ghost,
// silently. Also notes the own best lap's time, which a lap must beat to
// replace it, and the record to beat for the candidate. Needs the track
// loaded and the settings read.
void LoadGhost(Race& race);

// Called before every physics step: starts the player's lap for the
// recorder and the ghost when the clock has just started or the line was
// crossed in the step before, records the car every few steps, counts the step.
void GhostBeforeStep(Race& race);

// The car has crossed the line with all checkpoints taken: the lap of
// `lapTime` ticks is over (the next step starts the new one).
void GhostLapEnded(Race& race, int32_t lapTime);

// The checkpoint `index` (its number in the track's list) was taken in the
// step being run: the lap keeps when, for the splits of later laps and races.
void GhostCheckpointPassed(Race& race, size_t index);

// Steps of the player's lap so far, counting the step being run; -1 before
// the clock has started.
int64_t GhostLapStep(const Race& race);

// The race is put back to its start: a lap that has just ended is still
// kept as the fastest when it is, the lap in progress is dropped, and the
// ghost waits for the clock to start again. `forgetLaps` also forgets the
// laps driven so far (a task race starts over).
void GhostRestart(Race& race, bool forgetLaps);

// The lap the splits compare with: the record's ghost when it is shown,
// otherwise the fastest lap of this race so far; null when there is none.
const shared::GhostLap* SplitReference(const Race& race);

// At the end of a race that ended normally: the fastest lap, when it beats
// the record the race was handed, is written whole as the candidate beside
// the track; otherwise a candidate left from an earlier race is removed, so
// the one on disk always belongs to the result. Failures are ignored (the
// race result matters, the ghost does not).
void KeepGhostCandidate(Race& race);

// At the end of a race that ended normally: the fastest lap, when it is
// faster than the player's own best lap of this track and car (or there is
// none that fits the track as it is now), is written whole as the own best
// ghost. It is no record: nothing waits for the launcher to promote it.
void KeepOwnBestGhost(Race& race);

// Where the ghost stands this frame; nullopt when none is shown (no ghost,
// the option off, the player's lap not started, or the ghost's lap over).
std::optional<shared::GhostPose> GhostPoseNow(const Race& race);

// The fastest lap recorded so far (lapTime 0 when no lap was completed).
const shared::GhostLap& BestRecordedLap(const Race& race);

}  // namespace dravo::race
