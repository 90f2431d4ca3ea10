/*
 * Records the player's laps and replays a stored one beside them, both following one step counter,
 * race.ghost.lapStep. LoadGhost fills in the file paths and the replay; GhostBeforeStep then runs
 * before each physics step, while GhostLapEnded and GhostCheckpointPassed report from within it. A
 * finished lap is only flagged at first: the next GhostBeforeStep, a restart or one of the Keep
 * functions closes it through FinishLap, which leaves the fastest lap in best. The Keep functions
 * compare best with the times LoadGhost noted before writing it.
 */
#include "race/core/ghost.h"

#include <string>
#include <system_error>

#include "platform/system/files.h"
#include "race/core/trace.h"
#include "shared/race_ini.h"

namespace dravo::race {

namespace fs = std::filesystem;

namespace {

shared::GhostPose PoseOf(const CarState& car) {
  return {car.PosX, car.PosY,           car.PosZ,          car.Heading, car.Pitch,
          car.Roll, car.WheelSpinFront, car.WheelSpinRear, car.Steer};
}

void StartLap(Race& race) {
  GhostState& g = race.ghost;
  g.lapStep = 0;
  g.current = shared::GhostLap{};
  g.current.trackKey = race.track.TrackKey;
  g.current.carType = race.settings.CarType;
  g.currentUsable = true;
}

// The pose after the lap's last step closes it; the fastest lap is kept.
void FinishLap(Race& race) {
  GhostState& g = race.ghost;
  g.lapEnded = false;
  if (!g.currentUsable || g.lapStep <= 0) return;
  shared::GhostLap& lap = g.current;
  lap.lapSteps = static_cast<uint32_t>(g.lapStep);
  lap.lapTime = g.endedLapTime;
  // The regular poses stop short of the last step; it always gets its own.
  lap.poses.push_back(PoseOf(race.car));
  // As the race's best lap: a lap replaces it only when strictly faster.
  const bool fastest = g.best.lapTime == 0 || lap.lapTime < g.best.lapTime;
  // With a pose every 4 steps, a lap of 10 has poses for steps 0, 4 and 8 plus the closing one,
  // four in all; a lap whose count differs from GhostPoseCount is not kept.
  if (fastest && lap.lapTime > 0 &&
      lap.poses.size() == shared::GhostPoseCount(lap.lapSteps, lap.ticksPerPose))
    std::swap(g.best, lap);
  // After a swap current holds the former best lap, so it must take no more poses or checkpoints
  // until StartLap replaces it.
  g.currentUsable = false;
}

}  // namespace

void LoadGhost(Race& race) {
  GhostState& g = race.ghost;
  g.recordToBeat = race.settings.Record;
  const auto names =
      shared::GhostFileNamesFor(race.settings.MapFileName, shared::CarNameOfFile(race.settings.CarFileName));
  if (!names) return;
  const fs::path& app = race.platform.appFolder;
  if (auto p = platform::ResolveGamePath(app, names->ghost)) g.ghostFile = *p;
  if (auto p = platform::ResolveGamePath(app, names->candidate)) g.candidateFile = *p;
  if (auto p = platform::ResolveGamePath(app, names->bestGhost)) g.ownBestFile = *p;
  // A lap of this track and car, as a ghost file holds it; anything else
  // (no file, a damaged one, one of an older layout of the track) is none.
  auto lapOf = [&](const fs::path& file) -> std::optional<shared::GhostLap> {
    if (file.empty()) return std::nullopt;
    const auto bytes = platform::ReadFileBytes(file, shared::MaxGhostFileSize);
    if (!bytes) return std::nullopt;
    auto lap = shared::DecodeGhostLap(*bytes);
    if (!lap || lap->trackKey != race.track.TrackKey || lap->carType != race.settings.CarType)
      return std::nullopt;
    return lap;
  };
  // Read even when the ghost is off, since KeepOwnBestGhost still compares with this time.
  auto ownBest = lapOf(g.ownBestFile);
  g.ownBestTime = ownBest ? ownBest->lapTime : 0;
  std::optional<shared::GhostLap> shown;
  switch (race.settings.Ghost) {
    case shared::GhostChoice::Off: return;
    case shared::GhostChoice::Record:
      // Only the stored record's own lap: a ghost left from a record since
      // beaten (or set on another copy of the track) is not shown.
      shown = lapOf(g.ghostFile);
      if (shown && shown->lapTime != race.settings.Record) shown.reset();
      break;
    case shared::GhostChoice::OwnBest: shown = std::move(ownBest); break;
    case shared::GhostChoice::Imported:
      if (auto p = platform::ResolveGamePath(app, names->importedGhost)) shown = lapOf(*p);
      break;
  }
  if (!shown) {
    Trace(race, "ghost not shown");
    return;
  }
  g.replay = std::move(*shown);
  Trace(race, "ghost of " + std::to_string(g.replay->lapTime) + " ticks");
}

void GhostBeforeStep(Race& race) {
  GhostState& g = race.ghost;
  // The flag is handled before anything is recorded, so the car's pose here closes the old lap and
  // also opens the new one as its pose for step 0.
  if (g.lapEnded) {
    FinishLap(race);
    StartLap(race);
  } else if (g.lapStep < 0) {
    if (!race.clock.TimingStarted) return;
    StartLap(race);
  }
  if (g.currentUsable) {
    shared::GhostLap& lap = g.current;
    // A lap longer than the clock can show is no record: stop keeping it.
    if (g.lapStep >= kTimeCap) {
      g.currentUsable = false;
      lap.poses = {};
    } else if (g.lapStep % lap.ticksPerPose == 0) {
      lap.poses.push_back(PoseOf(race.car));
    }
  }
  // Counts on even when the lap is no longer recorded, because the replay follows this number too.
  ++g.lapStep;
}

void GhostLapEnded(Race& race, int32_t lapTime) {
  race.ghost.lapEnded = true;
  race.ghost.endedLapTime = lapTime;
}

void GhostCheckpointPassed(Race& race, size_t index) {
  GhostState& g = race.ghost;
  if (!g.currentUsable || g.lapStep < 0 || index >= shared::MaxGhostCheckpoints) return;
  // lapStep already includes the running step, so a checkpoint taken in a lap's first step is
  // stored with 1.
  g.current.checkpoints.push_back({static_cast<uint16_t>(index), static_cast<uint32_t>(g.lapStep)});
}

int64_t GhostLapStep(const Race& race) { return race.ghost.lapStep; }

void GhostRestart(Race& race, bool forgetLaps) {
  GhostState& g = race.ghost;
  // Must come before lapStep is reset, as FinishLap drops a lap without steps; the closing pose is
  // the car's as it stands at this call.
  if (g.lapEnded) FinishLap(race);
  g.lapEnded = false;
  g.lapStep = -1;
  g.current = shared::GhostLap{};
  g.currentUsable = false;
  if (forgetLaps) g.best = shared::GhostLap{};
}

// The pointer leads into race.ghost: a faster lap replaces what best holds, and a restart can
// clear it.
const shared::GhostLap* SplitReference(const Race& race) {
  const GhostState& g = race.ghost;
  if (g.replay && race.settings.Ghost != shared::GhostChoice::Off) return &*g.replay;
  return g.best.lapTime > 0 ? &g.best : nullptr;
}

void KeepGhostCandidate(Race& race) {
  GhostState& g = race.ghost;
  if (g.lapEnded) FinishLap(race);
  if (g.candidateFile.empty()) return;
  // With a record of 5000 and a recorded best of 4900, the clock's best must be 4900 too; were it
  // 4850, the recording would not be the race's best lap and no candidate would be written.
  if (g.best.lapTime > 0 && g.best.lapTime < g.recordToBeat && g.best.lapTime == race.clock.BestLapTime) {
    const auto written = platform::WriteFileAtomically(g.candidateFile, shared::EncodeGhostLap(g.best));
    Trace(race, written ? "ghost candidate written" : "ghost candidate not written: " + written.Reason());
    return;
  }
  std::error_code ec;
  fs::remove(g.candidateFile, ec);
}

void KeepOwnBestGhost(Race& race) {
  GhostState& g = race.ghost;
  if (g.lapEnded) FinishLap(race);
  if (g.ownBestFile.empty() || g.best.lapTime <= 0 || (g.ownBestTime > 0 && g.best.lapTime >= g.ownBestTime))
    return;
  const auto written = platform::WriteFileAtomically(g.ownBestFile, shared::EncodeGhostLap(g.best));
  Trace(race, written ? "own best ghost written" : "own best ghost not written: " + written.Reason());
  // Only a successful write lowers the time to beat, so after a failure the same lap still
  // qualifies.
  if (written) g.ownBestTime = g.best.lapTime;
}

std::optional<shared::GhostPose> GhostPoseNow(const Race& race) {
  const GhostState& g = race.ghost;
  if (!g.replay || race.settings.Ghost == shared::GhostChoice::Off || g.lapStep < 0 ||
      g.replay->poses.empty())
    return std::nullopt;
  // The closing pose still shows: the ghost of a 10-step lap is there at step 10 and gone at 11.
  if (g.lapStep > static_cast<int64_t>(g.replay->lapSteps)) return std::nullopt;
  return shared::GhostPoseAt(*g.replay, static_cast<uint32_t>(g.lapStep));
}

const shared::GhostLap& BestRecordedLap(const Race& race) { return race.ghost.best; }

}  // namespace dravo::race
