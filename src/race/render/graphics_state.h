// Device, world buffers and textures, matrices, screenshot latch.
#pragma once

namespace dravo::race {

struct GraphicsState {};

}  // namespace dravo::race
