// The graphics device of the race and the per-frame drawing.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void InitDirect3D(Race& race, int width, int height, int bpp);  // also runs LoadTrack
void BuildHudBuffers(Race& race);
void RenderFrame(Race& race);
void ReleaseGraphics(Race& race);  // every step attempted

}  // namespace dravo::race
