// The race program's developer trace (DRAVO_TRACE): short lines handed to
// RacePlatform::trace as things happen. Tracing only listens: the race runs
// the same with it on or off.
//
// Lines (the program's main adds "race: " and a line end):
//   stage N              a start-up stage is entered (race_types.h numbers)
//   racing / finished    the race loop starts / ended normally
//   quit question        Escape stopped the race and the question is shown
//   quit answer Y|N      the answer the question got
//   key NAME down|up     a polled key changed its held state, as the poll saw it
//   frame N ms           a loop turn (pump to pump) took longer than the limit
//   keyboard focus in|out   the race window got or lost the keyboard focus
//   failed: WHAT         a start-up stage or the race failed, and why
//   result written       race.ini holds the result
//   ghost of N ticks     the track's ghost of the record lap will be shown
//   ghost not shown      a ghost file is there but is not the record's lap
//   ghost candidate written / not written: WHY   the race's best lap beside the track
//   restart              the restart key put the race back to its start
//   checkpoint N         the N-th checkpoint of the lap was taken
//   lap M:SS.HH          the line ended a lap of this time
//   split N +S.SS        the split shown at the N-th checkpoint of the lap (the
//                        line is the one after the last), in seconds
//   launcher started / launcher not started
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "race/core/race.h"

namespace dravo::race {

using TraceSink = std::function<void(std::string_view line)>;

// Hands `line` to the race's trace sink; does nothing when tracing is off.
void Trace(const Race& race, std::string_view line);

// "stage N" for a start-up stage, "racing" and "finished" for the other two.
std::string StageTraceLine(int16_t stage);

// A key's name in trace lines: the options screen's short name ("Esc", "Up",
// "Y"), else its virtual-key code.
std::string TraceKeyName(uint8_t vk);

// The keyboard the race polls, telling `sink` each change of a key's held
// state as the race's own polls see it (so a press that starts and ends
// between two polls shows nothing). Only keys the race asks about appear.
class TracingKeyboard final : public platform::Keyboard {
 public:
  TracingKeyboard(platform::Keyboard& inner, TraceSink sink) : inner_(inner), sink_(std::move(sink)) {}
  bool IsDown(uint8_t vk) override;

 private:
  platform::Keyboard& inner_;
  TraceSink sink_;
  std::array<bool, 256> held_{};  // as last seen; every key starts released
};

// Times the race's turns: told after each message pump, it tells `sink`
// each turn (pump to pump, read from `clock`) longer than `slowMicros`, and,
// when `hasFocus` is given, each change of the keyboard focus after a pump.
class TurnTracer {
 public:
  TurnTracer(platform::Clock& clock, TraceSink sink, std::function<bool()> hasFocus = {},
             int64_t slowMicros = 100'000);
  void Pumped();

 private:
  platform::Clock& clock_;
  TraceSink sink_;
  std::function<bool()> hasFocus_;
  int64_t slowMicros_;
  int64_t lastPump_ = -1;  // clock counts; -1 before the first pump
  int focus_ = -1;         // -1 unknown, 0 out, 1 in
};

}  // namespace dravo::race
