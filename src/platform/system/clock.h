// Tick source for the race: a monotonic performance counter and its frequency.
#pragma once
#include <cstdint>

namespace dravo::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t Counter() = 0;    // monotonic, high resolution
  virtual int64_t Frequency() = 0;  // counts per second, constant
};

// The machine's steady clock in microseconds since this object was made.
// The race works on 28 bits of the counter: at 1 MHz they last four and a
// half minutes, so a long stall still reads as a long stall, and the first
// reading after start-up is the time since start-up.
class SystemClock final : public Clock {
 public:
  SystemClock();
  int64_t Counter() override;
  int64_t Frequency() override;

 private:
  int64_t start_;  // steady-clock microseconds at construction
};

// A clock that only moves when told to. `advancePerRead` lets code that waits
// for time to pass (the physics' tick wait) make progress in a headless run.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t frequency = 1'000'000, int64_t advancePerRead = 0)
      : frequency_(frequency), advancePerRead_(advancePerRead) {}
  int64_t Counter() override {
    int64_t now = now_;
    now_ += advancePerRead_;
    return now;
  }
  int64_t Frequency() override { return frequency_; }
  void Advance(int64_t counts) { now_ += counts; }
  void Set(int64_t counts) { now_ = counts; }
  void SetAdvancePerRead(int64_t counts) { advancePerRead_ = counts; }
  int64_t Now() const { return now_; }

 private:
  int64_t now_ = 0;
  int64_t frequency_;
  int64_t advancePerRead_;
};

}  // namespace dravo::platform
