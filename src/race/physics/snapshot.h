// Everything the physics needs to go on from a frame exactly as the race
// did: the car, the camera, the physics' state between frames, the race
// clock and the checkpoints. A replay keeps one every few seconds so that
// playback can start there.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "race/core/race.h"

namespace dravo::race {

// The state between two frames, in a few hundred bytes (at most
// shared::MaxReplaySnapshotSize for a track with every cell a checkpoint).
std::vector<uint8_t> SaveSnapshot(const Race& race);

// Puts the race in the state `bytes` holds; the race must have the same
// track loaded and the car's handling set (physics.Params). False, with the
// race unchanged, for bytes that are not a whole snapshot of this track
// (another checkpoint count) or hold values the physics cannot run on (a
// gear that is none, a number that is none or far out of range, a car off
// the field, a lap count of a finished race).
bool RestoreSnapshot(Race& race, std::span<const uint8_t> bytes);

}  // namespace dravo::race
