/*
 * Turns race events into short text lines for an optional sink. The keyboard wrapper and the turn
 * timer remember what they last saw, so a held key or steady focus is reported once, at the
 * change. Key polls return the inner keyboard's answer with or without a sink.
 */
#include "race/core/trace.h"

#include "platform/input/virtual_keys.h"

namespace dravo::race {

void Trace(const Race& race, std::string_view line) {
  if (race.platform.trace) race.platform.trace(line);
}

std::string StageTraceLine(int16_t stage) {
  if (stage == stage::Racing) return "racing";
  if (stage == stage::Finished) return "finished";
  return "stage " + std::to_string(stage);
}

std::string TraceKeyName(uint8_t vk) {
  const std::string_view name = platform::VirtualKeyName(vk);
  return name.empty() ? "vk" + std::to_string(vk) : std::string(name);
}

bool TracingKeyboard::IsDown(uint8_t vk) {
  const bool down = inner_.IsDown(vk);
  if (down != held_[vk]) {
    held_[vk] = down;
    if (sink_) sink_("key " + TraceKeyName(vk) + (down ? " down" : " up"));
  }
  return down;
}

TurnTracer::TurnTracer(platform::Clock& clock, TraceSink sink, std::function<bool()> hasFocus,
                       int64_t slowMicros)
    : clock_(clock), sink_(std::move(sink)), hasFocus_(std::move(hasFocus)), slowMicros_(slowMicros) {}

void TurnTracer::Pumped() {
  if (!sink_) return;
  const int64_t now = clock_.Counter();
  const int64_t frequency = clock_.Frequency();
  // The first pump has no earlier one to measure from, and a zero frequency cannot be divided by.
  if (lastPump_ >= 0 && frequency > 0) {
    const int64_t micros = (now - lastPump_) * 1'000'000 / frequency;
    if (micros > slowMicros_) sink_("frame " + std::to_string(micros / 1000) + " ms");
  }
  lastPump_ = now;
  if (!hasFocus_) return;
  const int focus = hasFocus_() ? 1 : 0;
  // As focus_ starts at -1, the first check reports the focus either way.
  if (focus == focus_) return;
  focus_ = focus;
  sink_(focus ? "keyboard focus in" : "keyboard focus out");
}

}  // namespace dravo::race
