// The proof of a sent lap with the race's own physics: the lap's replay
// played again, frame by frame, on the player's copy of the track.
#pragma once
#include <filesystem>
#include <string>

#include "shared/ghost_lap.h"
#include "shared/replay.h"

namespace dravo::launcher {

// A LapProver (shared_laps.h): empty when playing `replay` on Maps/<track>
// of `app` measures the lap times it claims, with `ghost` its fastest lap as
// driven here (keyed to this copy of the track); otherwise why not.
std::string ProveLapHere(const std::filesystem::path& app, const std::string& track,
                         const shared::Replay& replay, shared::GhostLap& ghost);

}  // namespace dravo::launcher
