// The launcher's picture of a track (Maps/<name>.jpg): written by the
// generator for the shipped tracks and by the track editor on every save.
#pragma once
#include "common.h"
#include "track.h"

namespace dravo::datagen {

// A top view, 256 x 192: the open field fills the picture, rows run up the
// picture; road, grass in the texture set's colour, checkpoints, the start
// cell as a chequered square, houses and trees. Uses the name, texture set,
// grid and trees of `t`.
Image TrackPicture(const TrackSource& t);

}  // namespace dravo::datagen
