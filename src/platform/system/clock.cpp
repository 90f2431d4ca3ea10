/*
 * Counts microseconds of the steady clock from the object's construction, so readings start near
 * zero and setting the system time does not move them.
 */
#include "platform/system/clock.h"

#include <chrono>

namespace dravo::platform {

namespace {
int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SystemClock::SystemClock() : start_(SteadyMicroseconds()) {}

int64_t SystemClock::Counter() { return SteadyMicroseconds() - start_; }

int64_t SystemClock::Frequency() { return 1'000'000; }

}  // namespace dravo::platform
