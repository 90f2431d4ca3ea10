// Split times: at every checkpoint and at the line the dashboard shows for a
// moment how far the lap is ahead of (-) or behind (+) the lap it is compared
// with, the record's ghost or, without one, the race's fastest lap so far
// (SplitReference). A ghost file from before checkpoints were kept gives the
// line's split only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "race/core/race.h"

namespace dravo::race {

// How long a split stays up, race ticks (1/256 s); the line's (with the lap
// time) a little longer.
inline constexpr int32_t SplitShownTicks = 2 * 256;
inline constexpr int32_t LineSplitShownTicks = 3 * 256;

// "+0.42", "-1.07", "+12.50": a difference of race ticks in seconds and
// hundredths (rounded to the nearest), always signed; a lap as fast as the
// one compared with is "+0.00".
std::string SplitText(int32_t diffTicks);

// The checkpoint `index` (its number in the track's list) was taken in the
// step being run. Call before the lap keeps it (GhostCheckpointPassed).
void SplitAtCheckpoint(Race& race, size_t index);

// The line ended a lap of `lapTime` ticks. Call before the lap's rules
// change the fastest lap the splits may compare with.
void SplitAtLine(Race& race, int32_t lapTime);

}  // namespace dravo::race
