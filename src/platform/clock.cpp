/*
 * Gives monotonic time in nanoseconds; the difference of two counters divided by the frequency is
 * in seconds.
 */
#include "platform/clock.h"

#include <chrono>

namespace dravo::platform {

int64_t SystemClock::Counter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t SystemClock::Frequency() { return 1'000'000'000; }

}  // namespace dravo::platform
