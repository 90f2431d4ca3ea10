/*
 * Plays a sent replay again on the local track file and compares the lap times it measures with
 * the claimed ones. An empty string means the lap is proven; any other text says why it is not.
 * The caller's ghost is assigned only after both comparisons have passed.
 */
#include "launcher/records/lap_proof.h"

#include <algorithm>
#include <exception>

#include "autopilot.h"
#include "race/core/ghost.h"
#include "race/core/replay_player.h"
#include "shared/medals.h"
#include "shared/race_ini.h"

namespace dravo::launcher {

std::string ProveLapHere(const std::filesystem::path& app, const std::string& track,
                         const shared::Replay& replay, shared::GhostLap& ghost) {
  // An empty list has no smallest element: min_element below would give the end iterator, which
  // must not be dereferenced.
  if (replay.lapTimes.empty()) return std::string(race::ReplayMismatchMessage);
  try {
    race::Race race;
    race::autopilot::LoadTrackForDriving(race, app, track);
    race.settings.CarFileName = shared::CarFileNameFor(replay.carName);
    std::string why;
    auto player = race::ReplayPlayer::Open(race, replay, &why);
    if (!player) return why;
    player->PlayToEnd();
    // The ghost keeps the race's fastest lap as it was driven, keyed to
    // this copy of the track.
    const shared::GhostLap& lap = race::BestRecordedLap(race);
    if (player->LapTimesSeen() != replay.lapTimes ||
        lap.lapTime != *std::min_element(replay.lapTimes.begin(), replay.lapTimes.end()))
      return std::string(race::ReplayMismatchMessage);
    ghost = lap;
    return {};
  } catch (const std::exception& e) {
    return "the track \"" + track + "\" cannot be read: " + e.what();
  }
}

}  // namespace dravo::launcher
