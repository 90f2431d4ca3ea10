// The instant restart: the player's key (or a held controller button) puts
// the race back to its start without loading anything again.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

// A free race: the car back on the start line at rest in neutral, the clock
// waiting for first gear again, the lap in progress dropped (it never counts
// as a best lap; laps finished before stay), the ghost waiting to start
// with the player. A task race starts over as a whole: every lap, the race
// time and its best lap. Track, world, car, sounds and the record to beat
// stay as they are. Traces "restart".
void RestartRace(Race& race);

}  // namespace dravo::race
