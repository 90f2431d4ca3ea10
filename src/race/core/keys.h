#pragma once
#include <cstdint>

#include "race/core/race.h"

namespace dravo::race {

namespace vk {
constexpr uint8_t Escape = 27, Y = 89, N = 78;
}

// True while the key is held at the moment of the call.
bool KeyIsDown(Race& race, uint8_t code);

}  // namespace dravo::race
