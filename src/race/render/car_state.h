// The car's mesh, textures, matrices, shadow buffer.
#pragma once

namespace dravo::race {

struct CarModel {};

}  // namespace dravo::race
