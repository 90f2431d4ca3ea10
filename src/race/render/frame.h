// The graphics device of the race and the per-frame drawing.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void InitDirect3D(Race& race, int width, int height, int bpp);  // also runs LoadTrack
void BuildHudBuffers(Race& race);
void RenderFrame(Race& race);
void ReleaseGraphics(Race& race);  // every step attempted

// The states that stay fixed for the whole race (set again after a device reset).
void ApplyFixedStates(Race& race);
// Exponential fog density of a track's fog level (above 0).
float FogDensityFor(int level);
// The race's projection: fixed scales, near 0.05, far 192.
gfx::Matrix RaceProjection();

}  // namespace dravo::race
