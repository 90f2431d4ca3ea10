/*
 * Derives medal targets in two steps: one drive per car yields a best lap, then the three drives
 * are combined with a fingerprint of the track file. Keeping the steps apart lets the slow drives
 * run in parallel.
 */
#include "medal_times.h"

#include <algorithm>
#include <stdexcept>

#include "platform/system/files.h"

namespace dravo::medals {

race::autopilot::Options AuthorDriver() {
  race::autopilot::Options options;
  options.laps = 3;
  options.seed = 1;
  return options;
}

AuthorDrive DriveAuthorLaps(const std::filesystem::path& gameFolder, const std::string& track, int car) {
  race::Race race;
  race::autopilot::LoadTrackForDriving(race, gameFolder, track);
  AuthorDrive drive;
  drive.result = race::autopilot::DriveLaps(race, static_cast<int16_t>(car), AuthorDriver());
  // The list must not be empty, since min_element would then return the end, which may not be
  // dereferenced.
  if (drive.result.completed && !drive.result.lapTimes.empty())
    drive.bestLap = *std::min_element(drive.result.lapTimes.begin(), drive.result.lapTimes.end());
  return drive;
}

shared::TrackMedalTargets TargetsFromDrives(const std::filesystem::path& gameFolder, const std::string& track,
                                            const std::array<AuthorDrive, 3>& drives) {
  const auto file = platform::ResolveGamePath(gameFolder, "Maps\\" + track + ".race_map");
  const auto bytes = file ? platform::ReadFileBytes(*file) : std::nullopt;
  if (!bytes) throw std::runtime_error("cannot read the track " + track);
  shared::TrackMedalTargets targets;
  targets.track = shared::TrackFingerprint(*bytes);
  // A car without a best lap keeps its entry empty, which the caller reports as having no medals.
  for (size_t car = 0; car < drives.size(); ++car)
    if (drives[car].bestLap) targets.cars[car] = shared::MedalTimesFor(*drives[car].bestLap);
  return targets;
}

}  // namespace dravo::medals
