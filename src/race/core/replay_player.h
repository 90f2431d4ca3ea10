// Plays a replay by simulating its race again on the track and car, frame
// by frame, without a window: the same inputs on the same state drive the
// same race to the bit. Playback can jump to any step: it starts from the
// nearest snapshot at or before it and simulates forward.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "race/core/race.h"
#include "shared/replay.h"

namespace dravo::race {

// What the player is told of a replay it cannot play.
inline constexpr std::string_view ReplayMismatchMessage =
    "this replay does not match this track or this version of the game";

class ReplayPlayer {
 public:
  // `race` has the replay's track loaded as a race prepares it for the
  // physics (LoadTrack, FinishTrackGrid, AddCornerObstacles) and names its
  // car (settings.CarFileName); it lives as long as the player. The player
  // takes the car's handling and the settings that change the physics from
  // the replay. Nullopt with `why` set to ReplayMismatchMessage for a replay
  // of another track, car or physics version, or whose first state does not
  // fit the track.
  static std::optional<ReplayPlayer> Open(Race& race, shared::Replay replay, std::string* why = nullptr);

  const shared::Replay& Replay() const { return replay_; }
  // Steps played since the replay's first frame, and all of them.
  uint64_t Step() const { return step_; }
  uint64_t Steps() const { return steps_; }
  bool AtEnd() const { return frame_ >= replay_.frames.size(); }
  // The frame played next.
  size_t Frame() const { return frame_; }
  // Plays the next frame; nothing at the end.
  void PlayFrame();
  // Plays every frame left.
  void PlayToEnd();
  // Plays the whole replay from its first frame and back: true when the lap
  // times it measures are the replay's. Afterwards LapStarts() holds every
  // lap's start and playback stands at the first frame.
  bool Prove();
  // Playback shown to a player keeps to a camera of their own choosing:
  // 0 in-car, 1 chase (as settings.CameraPos), kept through every frame and
  // jump, the replay's camera key ignored. The car drives the same: the
  // camera is no part of the physics. Nullopt: the replay's own camera.
  void KeepCamera(std::optional<int16_t> cameraPos);
  // Lands on the last frame boundary at or before `step` (0..Steps()) in the
  // state playing through to it leaves.
  void SeekToStep(uint64_t step);
  // The steps at which a lap starts (the frame the line is crossed in; the
  // last one ends the race), the first frame among them, as far as playback
  // has come (all of them after Prove).
  const std::vector<uint64_t>& LapStarts() const { return lapStarts_; }
  // Lap times the playback has seen since its last jump (from the start:
  // every lap of the replay so far).
  const std::vector<int32_t>& LapTimesSeen() const { return race_->replay.lapsEnded; }

 private:
  ReplayPlayer(Race& race, shared::Replay replay);
  void Restore(size_t snapshot);

  Race* race_;
  shared::Replay replay_;
  std::vector<uint64_t> frameStep_;     // the step each frame starts at
  std::vector<uint64_t> lapStarts_;
  uint64_t steps_ = 0;
  uint64_t step_ = 0;
  size_t frame_ = 0;
  std::optional<int16_t> camera_;
};

// Plays the whole replay on `race` (prepared as for ReplayPlayer::Open) and
// compares what it measures with what the replay says: empty when the lap
// times are the same, ReplayMismatchMessage otherwise or when it cannot be
// played at all.
std::string CheckReplay(Race& race, const shared::Replay& replay);

}  // namespace dravo::race
