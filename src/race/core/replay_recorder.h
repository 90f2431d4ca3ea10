// Every race records itself as a replay (shared/replay.h): the keys each
// frame read and the steps it ran, and a snapshot of the state every few
// seconds and at each lap's start. At the end the race keeps it as
// Replays/last.replay in the application folder, and its fastest lap as a
// candidate beside the ghost candidate, which the launcher promotes with the
// record exactly as it promotes the ghost.
#pragma once
#include <cstdint>

#include "race/core/race.h"

namespace dravo::race {

// A snapshot at least every this many steps (4 s), so that a seek plays at
// most this much again.
inline constexpr uint64_t ReplaySnapshotSteps = 1024;

// Called by the physics at the start of every frame, before it reads its
// inputs into the car, and after the frame's steps with the inputs it read.
void ReplayBeforeFrame(Race& race);
void ReplayAfterFrame(Race& race, uint16_t input);
// The line was crossed with all checkpoints taken: a lap of `lapTime` ticks.
void ReplayLapEnded(Race& race, int32_t lapTime);
// The race was put back to its start: a new recording begins with the next
// frame; `forgetLaps` (a task race) also forgets the fastest lap.
void ReplayRestart(Race& race, bool forgetLaps);

// The race recorded so far; nullopt before the first frame or after it
// outgrew a replay.
std::optional<shared::Replay> RecordedRace(const Race& race);
// The fastest lap of the race as a replay of its own; nullopt before a lap.
const std::optional<shared::Replay>& FastestLapReplay(const Race& race);

// The folder and file of the last race's replay, relative to the application folder.
inline constexpr const char* ReplayFolder = "Replays";
inline constexpr const char* LastReplayFile = "Replays/last.replay";

// At the end of a race: writes the race's replay as Replays/last.replay
// (making the folder), safely. Failures are traced and otherwise ignored.
void KeepLastReplay(Race& race);
// Beside KeepGhostCandidate and with the same rule: the fastest lap's replay
// is written as the replay candidate when it beats the record the race was
// handed (and is the race's best lap), otherwise a candidate left from an
// earlier race is removed.
void KeepReplayCandidate(Race& race);

}  // namespace dravo::race
