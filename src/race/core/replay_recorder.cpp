/*
 * Turns the frames of a running race into a replay and writes it, and its fastest lap, to files.
 * ReplayBeforeFrame saves the state, ReplayLapEnded notes laps while the steps run, and
 * ReplayAfterFrame adds the frame and cuts out a finished lap. They have to run in that order,
 * since a lap is recognised by lapsEnded having grown in between. The state lives in race.replay,
 * where overflowed stops the recording until ReplayRestart clears it.
 */
#include "race/core/replay_recorder.h"

#include <string>
#include <system_error>

#include "platform/system/files.h"
#include "race/core/trace.h"
#include "race/physics/physics.h"
#include "race/physics/snapshot.h"
#include "shared/ghost_lap.h"
#include "shared/race_ini.h"
#include "shared/settings_line.h"

namespace dravo::race {

namespace fs = std::filesystem;

namespace {

// The car as ghost files name it; empty for a name a replay cannot hold.
std::string CarName(const Race& race) {
  std::string name = shared::LowerAscii(shared::CarNameOfFile(race.settings.CarFileName));
  if (name.size() > shared::MaxReplayCarName) return {};
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return {};
  return name;
}

void Start(Race& race) {
  ReplayState& r = race.replay;
  r.started = true;
  r.overflowed = false;
  shared::Replay& rep = r.race;
  rep = shared::Replay{};
  rep.physicsVersion = PhysicsVersion;
  rep.trackFingerprint = race.track.Fingerprint;
  rep.carName = CarName(race);
  rep.carType = race.settings.CarType;
  rep.autoGear = race.settings.AutoGear;
  rep.sens = race.settings.Sens;
  rep.lapCount = race.settings.LapCount;
  r.steps = 0;
  r.stepsAtSnapshot = 0;
  r.lapsEnded.clear();
  r.lapFrame = 0;
  r.lapFirstTime = 0;
}

// The race's replay from `frame` (which has a snapshot) on, its laps from
// `firstTime` on: the lap just ended, with the end of the one before it.
shared::Replay Cut(const shared::Replay& whole, uint32_t frame, size_t firstTime) {
  // Snapshot frames count from the cut: with frame 700, snapshots at 700 and 950 become 0 and 250.
  // The first kept frame ends the previous lap again in playback, so that lap's time stays too:
  // times 9000, 8800, 8700 with firstTime 1 leave 8800, 8700, and back() is the lap's own.
  shared::Replay lap = whole;
  lap.kind = shared::ReplayKind::FastestLap;
  lap.frames.assign(whole.frames.begin() + frame, whole.frames.end());
  lap.lapTimes.assign(whole.lapTimes.begin() + static_cast<std::ptrdiff_t>(firstTime), whole.lapTimes.end());
  lap.snapshots.clear();
  for (const shared::ReplaySnapshot& s : whole.snapshots)
    if (s.frame >= frame) lap.snapshots.push_back({s.frame - frame, s.state});
  return lap;
}

bool Usable(const std::optional<shared::Replay>& r) {
  return r && !r->frames.empty() && !r->snapshots.empty() && r->snapshots.front().frame == 0;
}

}  // namespace

void ReplayBeforeFrame(Race& race) {
  ReplayState& r = race.replay;
  r.lapsBeforeFrame = r.lapsEnded.size();
  if (!r.recording || r.overflowed) return;
  if (!r.started) Start(race);
  r.frameStart = SaveSnapshot(race);
  shared::Replay& rep = r.race;
  // Frames of 5 steps bring a timed snapshot after 205 of them, at 1025 steps. The lap snapshots
  // in ReplayAfterFrame leave stepsAtSnapshot as it is, so they don't delay the timed ones.
  if (rep.frames.empty() || r.steps - r.stepsAtSnapshot >= ReplaySnapshotSteps) {
    if (rep.snapshots.size() >= shared::MaxReplaySnapshots || r.frameStart.size() > shared::MaxReplaySnapshotSize) {
      r.overflowed = true;
      return;
    }
    rep.snapshots.push_back({static_cast<uint32_t>(rep.frames.size()), r.frameStart});
    r.stepsAtSnapshot = r.steps;
  }
}

void ReplayAfterFrame(Race& race, uint16_t input) {
  ReplayState& r = race.replay;
  if (!r.recording || !r.started || r.overflowed) return;
  shared::Replay& rep = r.race;
  // The frame is still to be added but its lap is already in lapsEnded, hence >= for one limit and
  // > for the other.
  if (rep.frames.size() >= shared::MaxReplayFrames || r.lapsEnded.size() > shared::MaxReplayLaps) {
    r.overflowed = true;
    return;
  }
  const int32_t steps = race.clock.Ticks;
  rep.frames.push_back({input, static_cast<uint8_t>(steps)});
  r.steps += static_cast<uint64_t>(steps);
  rep.lapTimes = r.lapsEnded;
  if (r.lapsEnded.size() == r.lapsBeforeFrame) return;

  // A lap ended in this frame; the next one started in it.
  const int32_t lapTime = r.lapsEnded.back();
  // As the ghost keeps it: a lap replaces the fastest only when strictly faster.
  if (!r.fastest || lapTime < r.fastest->lapTimes.back()) r.fastest = Cut(rep, r.lapFrame, r.lapFirstTime);
  const auto frame = static_cast<uint32_t>(rep.frames.size() - 1);
  // Cut needs a snapshot at the lap's first frame, and frameStart is the state from before that
  // frame. If a timed snapshot was taken there, it serves and no second one is added.
  if (rep.snapshots.back().frame != frame) {
    if (rep.snapshots.size() >= shared::MaxReplaySnapshots) {
      r.overflowed = true;
      return;
    }
    rep.snapshots.push_back({frame, r.frameStart});
  }
  r.lapFrame = frame;
  r.lapFirstTime = r.lapsEnded.size() - 1;
}

void ReplayLapEnded(Race& race, int32_t lapTime) { race.replay.lapsEnded.push_back(lapTime); }

void ReplayRestart(Race& race, bool forgetLaps) {
  ReplayState& r = race.replay;
  // With started false, the next ReplayBeforeFrame calls Start; recording keeps its value.
  r.started = false;
  r.overflowed = false;
  r.race = shared::Replay{};
  r.lapsEnded.clear();
  r.lapsBeforeFrame = 0;
  if (forgetLaps) r.fastest.reset();
}

std::optional<shared::Replay> RecordedRace(const Race& race) {
  const ReplayState& r = race.replay;
  if (!r.started || r.overflowed || r.race.frames.empty()) return std::nullopt;
  return r.race;
}

const std::optional<shared::Replay>& FastestLapReplay(const Race& race) { return race.replay.fastest; }

void KeepLastReplay(Race& race) {
  const auto replay = RecordedRace(race);
  if (!Usable(replay)) return;
  const fs::path folder = race.platform.appFolder / ReplayFolder;
  // An error here is left to the write below, which then fails and is traced.
  std::error_code ec;
  fs::create_directories(folder, ec);
  const auto written = platform::WriteFileAtomically(race.platform.appFolder / LastReplayFile, shared::EncodeReplay(*replay));
  Trace(race, written ? "last replay written" : "last replay not written: " + written.Reason());
}

void KeepReplayCandidate(Race& race) {
  const auto names =
      shared::GhostFileNamesFor(race.settings.MapFileName, shared::CarNameOfFile(race.settings.CarFileName));
  if (!names) return;
  const fs::path& app = race.platform.appFolder;
  const auto candidate = platform::ResolveGamePath(app, names->replayCandidate);
  if (!candidate) return;
  const std::optional<shared::Replay>& fastest = race.replay.fastest;
  const int32_t lap = Usable(fastest) && !fastest->lapTimes.empty() ? fastest->lapTimes.back() : 0;
  // After an overflow, fastest may be older than the race's best lap; the comparison with
  // BestLapTime keeps such a slower lap from becoming the candidate. Against a record of 9000, a
  // best lap of 8900 is written and one of 9000 is not.
  if (lap > 0 && lap < race.ghost.recordToBeat && lap == race.clock.BestLapTime) {
    const auto written = platform::WriteFileAtomically(*candidate, shared::EncodeReplay(*fastest));
    Trace(race, written ? "replay candidate written" : "replay candidate not written: " + written.Reason());
    return;
  }
  std::error_code ec;
  // A candidate that isn't there is no error, and ec keeps a failed removal from throwing.
  fs::remove(*candidate, ec);
}

}  // namespace dravo::race
