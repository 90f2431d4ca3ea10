// The ghost car: the player's car model driving the record lap, see-through.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

// Share of the ghost's colour in each pixel it covers.
inline constexpr float GhostOpacity = 0.4f;
// A ghost this near the eye (world units along the ground) would fill much
// of the view, hiding the road and the player's car, and is the dearest to
// draw on a software rasteriser: it fades out from GhostFadeFar and is not
// drawn from GhostFadeNear on. Seen from the chase camera (1.5 behind the
// player's car) a ghost thus fades while it is alongside the car.
inline constexpr float GhostFadeFar = 3.0f;
inline constexpr float GhostFadeNear = 2.0f;

// The ghost's opacity at `eyeDistance` from the eye: GhostOpacity from
// GhostFadeFar on, falling evenly to 0 at GhostFadeNear.
float GhostOpacityAt(float eyeDistance);
// Light 0 of the car view as it falls in the world: the ghost is lit as the
// player's car would be in its place.
inline constexpr gfx::Vec3 GhostLightDirection = {1.0f, -0.5f, 0.0f};

// Draws the ghost where GhostPoseNow puts it, with the world's view, after
// the opaque world and the player's car: blended at GhostOpacityAt, depth
// tested against what is there (so it never covers the nearer player's
// car), without shadow or reflection. Nothing when no ghost is shown. Leaves
// lighting off, full opacity and the identity world matrix.
void DrawGhost(Race& race);

}  // namespace dravo::race
