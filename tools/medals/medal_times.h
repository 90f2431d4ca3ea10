// The medal targets of the game data: on a track of a game folder the good
// autopilot drives each car, and its best lap is that car's author time, from
// which the rule of shared/medals.h sets gold, silver and bronze. Deterministic:
// the driver runs on a fixed seed, so the same track gives the same targets.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "autopilot.h"
#include "shared/medals.h"

namespace dravo::medals {

// The author's drive: the good autopilot as it is, laps enough for flying
// laps after the standing start, on a fixed seed.
race::autopilot::Options AuthorDriver();

// One car's drive on a track.
struct AuthorDrive {
  race::autopilot::Result result;
  std::optional<int32_t> bestLap;  // ticks; nullopt when the laps were not all completed
};
// Drives car 1..3 on Maps/<track>.race_map of `gameFolder`. Throws when the
// track cannot be read.
AuthorDrive DriveAuthorLaps(const std::filesystem::path& gameFolder, const std::string& track, int car);

// The targets file contents of a track: the fingerprint of its file and, for
// each car whose author drive completed within the rule's reach, its targets.
// `drives` are the three cars' drives (DriveAuthorLaps).
shared::TrackMedalTargets TargetsFromDrives(const std::filesystem::path& gameFolder, const std::string& track,
                                            const std::array<AuthorDrive, 3>& drives);

}  // namespace dravo::medals
