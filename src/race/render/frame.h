// The graphics device of the race and the per-frame drawing.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

// Creates the full-screen device in the chosen mode (16 or 32 bits per pixel).
void InitDirect3D(Race& race, int width, int height, int bpp);
// Once the track is loaded: its fog, the fixed matrices and the states every
// frame starts from.
void SetUpFrameStates(Race& race);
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
