// Reading a .race_map track file into the grid, shading, obstacles, checkpoints and counts.
#pragma once
#include <cstdint>

#include "race/core/race.h"

namespace dravo::race {

void LoadTrack(Race& race);  // throws for a stage-3 failure

// The track's pseudo-random generator: the next number in [0, 1) from
// `track.rngState`. LoadTrack draws the ShadeMap from TrackShadeSeed and
// leaves the state at TrackTreeSeed for the tree builder.
double NextTrackRandom(TrackData& track);
inline constexpr uint64_t TrackShadeSeed = 0x44524156u;  // fixed: same shading on every load
inline constexpr uint64_t TrackTreeSeed = 0x54524545u;   // fixed: same trees on every load

// Fence, window-wall and door triangles of a grid by the wall pair rules
// (2 triangles per piece).
void CountWallTriangles(const TrackGrid& grid, LayerCounts& counts);

}  // namespace dravo::race
