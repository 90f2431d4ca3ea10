// The race's sound device and buffers, volume scale, crash alternation.
#pragma once

namespace dravo::race {

struct RaceSoundState {};

}  // namespace dravo::race
