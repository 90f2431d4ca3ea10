// Race times as both programs keep them: 1/256-second ticks.
#pragma once
#include <cstdint>
#include <string>

namespace dravo::shared {

// The largest race time (9:59.00), also "no time yet".
inline constexpr int32_t kTimeCap = 153344;

// minutes ":" two-digit seconds "." two-digit hundredths (rounded down):
// 30720 -> "2:00.00", 31000 -> "2:01.09", 153600 -> "10:00.00".
std::string TimeToText(int32_t time);

}  // namespace dravo::shared
