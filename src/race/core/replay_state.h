// The replay recorder's state, one per race.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/replay.h"

namespace dravo::race {

struct ReplayState {
  // Record this race. RaceMain sets it for every race; tools that drive the
  // physics alone may set it too.
  bool recording = false;
  // The race since its start or its last restart; started at its first frame.
  bool started = false;
  // It outgrew a replay's limits: nothing more is kept, none is written.
  bool overflowed = false;
  shared::Replay race;
  uint64_t steps = 0;            // steps of the frames kept
  uint64_t stepsAtSnapshot = 0;  // when the last timed snapshot was taken
  std::vector<uint8_t> frameStart;  // the state before the frame being run
  // Lap times as the line was crossed, since the start, the last restart or
  // (playback) the last jump; kept whether recording or not.
  std::vector<int32_t> lapsEnded;
  size_t lapsBeforeFrame = 0;
  // The lap being driven: its first frame (the one whose steps ended the lap
  // before, or the first) and the lap time index of that frame's lap.
  uint32_t lapFrame = 0;
  size_t lapFirstTime = 0;
  // The race's fastest lap as a replay of its own.
  std::optional<shared::Replay> fastest;
};

}  // namespace dravo::race
