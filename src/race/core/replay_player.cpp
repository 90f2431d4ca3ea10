/*
 * Drives a race again from its recorded inputs by putting saved snapshots into the Race and
 * running the recorded frames through ReplayedFrame. Open checks the replay against the loaded
 * track and car, takes its handling settings over and stands at frame 0. From there PlayFrame
 * moves frame_ and step_ on together, and jumps go through Restore. Lap times gather in the race's
 * replay.lapsEnded, which Restore empties, so Prove can compare a run from the start with the
 * recorded times.
 */
#include "race/core/replay_player.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "race/core/restart.h"
#include "race/physics/physics.h"
#include "race/physics/physics_state.h"
#include "race/physics/snapshot.h"
#include "shared/race_ini.h"
#include "shared/settings_line.h"

namespace dravo::race {

ReplayPlayer::ReplayPlayer(Race& race, shared::Replay replay)
    : race_(&race), replay_(std::move(replay)), lapStarts_{0} {
  // frameStep_ holds the running sum before each frame's own steps: frames of 4, 5 and 3 steps
  // give 0, 4, 9, and steps_ ends at 12.
  frameStep_.reserve(replay_.frames.size());
  for (const shared::ReplayFrame& f : replay_.frames) {
    frameStep_.push_back(steps_);
    steps_ += f.steps;
  }
}

std::optional<ReplayPlayer> ReplayPlayer::Open(Race& race, shared::Replay replay, std::string* why) {
  auto refuse = [&]() -> std::optional<ReplayPlayer> {
    if (why) *why = std::string(ReplayMismatchMessage);
    return std::nullopt;
  };
  const std::string car = shared::LowerAscii(shared::CarNameOfFile(race.settings.CarFileName));
  if (replay.physicsVersion != PhysicsVersion || replay.trackFingerprint != race.track.Fingerprint ||
      replay.carName != car || replay.frames.empty() || replay.snapshots.empty() || replay.snapshots[0].frame != 0)
    return refuse();
  RaceSettings& s = race.settings;
  try {
    race.physics.Params = CarParamsFor(replay.carType);
  } catch (const std::invalid_argument&) {
    return refuse();
  }
  s.CarType = replay.carType;
  s.AutoGear = replay.autoGear;
  s.Sens = replay.sens;
  s.LapCount = replay.lapCount;
  // Playback records nothing of its own.
  race.replay.recording = false;
  ReplayPlayer player(race, std::move(replay));
  // Restoring each snapshot once shows here that it fits the track, so Restore can ignore the
  // result later. The race is left in the last one's state until Restore(0).
  for (const shared::ReplaySnapshot& snap : player.replay_.snapshots) {
    if (!RestoreSnapshot(race, snap.state)) return refuse();
  }
  player.Restore(0);
  return player;
}

void ReplayPlayer::Restore(size_t snapshot) {
  const shared::ReplaySnapshot& s = replay_.snapshots[snapshot];
  RestoreSnapshot(*race_, s.state);  // checked when the player was opened
  if (camera_) KeepCamera(camera_);
  frame_ = s.frame;
  step_ = frameStep_[frame_];
  race_->replay.lapsEnded.clear();
}

void ReplayPlayer::KeepCamera(std::optional<int16_t> cameraPos) {
  // Only a change of view turns the camera to the car's heading; keeping the same view leaves
  // CameraYaw alone.
  if (cameraPos && cameraPos != race_->settings.CameraPos) race_->camera.CameraYaw = race_->car.Heading;
  camera_ = cameraPos;
  if (camera_) race_->settings.CameraPos = *camera_;
}

bool ReplayPlayer::Prove() {
  Restore(0);
  PlayToEnd();
  const bool same = race_->replay.lapsEnded == replay_.lapTimes;
  Restore(0);
  return same;
}

void ReplayPlayer::PlayFrame() {
  if (AtEnd()) return;
  shared::ReplayFrame f = replay_.frames[frame_];
  if (camera_) f.input &= static_cast<uint16_t>(~shared::replay_input::Camera);
  const size_t lapsBefore = race_->replay.lapsEnded.size();
  ReplayedFrame(*race_, f);
  // The lap starts at the step this frame began on, so this runs before step_ moves. The
  // comparison stops a stretch played again after a jump back from adding its starts twice.
  if (race_->replay.lapsEnded.size() > lapsBefore && step_ > lapStarts_.back())
    lapStarts_.push_back(step_);
  step_ += f.steps;
  ++frame_;
  if (f.input & shared::replay_input::Restart) RestartRace(*race_);
}

void ReplayPlayer::PlayToEnd() {
  while (!AtEnd()) PlayFrame();
}

void ReplayPlayer::SeekToStep(uint64_t step) {
  step = std::min(step, steps_);
  size_t best = 0;
  for (size_t i = 0; i < replay_.snapshots.size(); ++i)
    if (frameStep_[replay_.snapshots[i].frame] <= step) best = i;
  // Playing on from where playback stands is as good as a snapshot when that
  // is nearer.
  const uint64_t snapStep = frameStep_[replay_.snapshots[best].frame];
  // With snapshots at steps 0 and 1024 and playback at 1500, a seek to 2000 plays on from 1500,
  // while one to 1200 goes back to 1024.
  if (!(step_ <= step && step_ >= snapStep)) Restore(best);
  while (!AtEnd() && step_ + replay_.frames[frame_].steps <= step) PlayFrame();
}

std::string CheckReplay(Race& race, const shared::Replay& replay) {
  std::string why;
  auto player = ReplayPlayer::Open(race, replay, &why);
  if (!player) return why;
  if (!player->Prove()) return std::string(ReplayMismatchMessage);
  // Where the playback ended, as tests and the proof's callers look at it.
  player->PlayToEnd();
  return {};
}

}  // namespace dravo::race
