// The ghost's recorder and replay state, one per race.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "shared/ghost_lap.h"
#include "shared/race_time.h"

namespace dravo::race {

struct GhostState {
  // The record lap shown as the ghost; nullopt when there is none to show.
  std::optional<shared::GhostLap> replay;
  // Ghost files of this track and car (empty when the track is not in Maps).
  std::filesystem::path ghostFile, candidateFile, ownBestFile;
  // The own best lap on the disk when the race started (0: none that fits).
  int32_t ownBestTime = 0;
  // The record the race was handed: a candidate must beat it.
  int32_t recordToBeat = shared::kTimeCap;

  // Steps since the player's current lap started; -1 until the clock starts.
  int64_t lapStep = -1;
  // The line was crossed in the last step with this lap time.
  bool lapEnded = false;
  int32_t endedLapTime = 0;

  // The lap being driven (false once it grew past what a lap can be).
  shared::GhostLap current;
  bool currentUsable = false;
  // The fastest completed lap (lapTime 0: none yet).
  shared::GhostLap best;
};

}  // namespace dravo::race
