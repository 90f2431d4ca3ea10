// Race times as both programs keep them: 1/256-second ticks.
#pragma once
#include <cstdint>

namespace dravo::shared {

// The largest race time (9:59.00), also "no time yet".
inline constexpr int32_t kTimeCap = 153344;

}  // namespace dravo::shared
