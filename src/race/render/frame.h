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
// The race's projection: near 0.05, far 192, the designed vertical view
// (scale 1 / tan 0.65) and, at 4:3, the designed horizontal scale (0.75 of
// the vertical). A wider picture of renderWidth x renderHeight sees more at
// the sides: its horizontal scale shrinks by 4:3 over its aspect.
gfx::Matrix RaceProjection();  // the 4:3 one
gfx::Matrix RaceProjection(int renderWidth, int renderHeight);
// How far (dashboard units) a picture wider than 4:3 moves the dashboard's
// side elements outwards, so they keep their distance from the screen's
// edges; 0 up to 4:3.
float DashboardSideShift(int renderWidth, int renderHeight);
// Once a frame, before drawing: follows the window's size (full screen,
// a window the player resized, Alt+Enter), and when the render size
// changed sets the projection and the dashboard's sides for it.
void FollowTheWindow(Race& race);

}  // namespace dravo::race
