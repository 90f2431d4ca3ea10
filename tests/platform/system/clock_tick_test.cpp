#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/system/clock.h"

namespace dravo::platform {
namespace {

TEST(SystemClockTest, MonotonicWithAFixedFrequency) {
  SystemClock clock;
  const int64_t frequency = clock.Frequency();
  EXPECT_EQ(frequency, 1'000'000);
  int64_t last = clock.Counter();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = clock.Counter();
    ASSERT_GE(now, last);
    last = now;
  }
  const int64_t before = clock.Counter();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(clock.Counter(), before);
  EXPECT_EQ(clock.Frequency(), frequency);
}

TEST(SystemClockTest, StartsNearZeroAndKeeps28BitsForMinutes) {
  SystemClock clock;
  EXPECT_LT(clock.Counter(), clock.Frequency());  // well under a second since it was made
  EXPECT_GE((int64_t{1} << 28) / clock.Frequency(), 240);  // seconds before the race's counter wraps
}

TEST(ManualClockTest, MovesOnlyWhenTold) {
  ManualClock clock(256);
  EXPECT_EQ(clock.Frequency(), 256);
  EXPECT_EQ(clock.Counter(), 0);
  EXPECT_EQ(clock.Counter(), 0);
  clock.Advance(10);
  EXPECT_EQ(clock.Counter(), 10);
  clock.Set(100);
  clock.SetAdvancePerRead(3);
  EXPECT_EQ(clock.Counter(), 100);  // each read returns the time, then moves on
  EXPECT_EQ(clock.Counter(), 103);
  EXPECT_EQ(clock.Now(), 106);
}

}  // namespace
}  // namespace dravo::platform
