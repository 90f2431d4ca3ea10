// Watching a replay in the race program (race.ini's "Replay, last" or
// "Replay, record"): the same world, car, dashboard and sound as the race,
// "REPLAY" over it, and keys of its own. The rules here need no window.
//
// Keys: Space or P pause; Left / Right jump 5 s back / forward; Page Up or
// Home to the start of the lap (or the one before, just after a start), Page
// Down or End to the next lap's start; Up or + faster, Down or - slower (1/4x
// to 4x); the player's camera key cycles chase, in-car and trackside
// cameras; Escape ends the playback (back to the launcher). The controller's
// buttons for them are shared::PadPlaybackLayout.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "race/core/race.h"
#include "race/core/replay_player.h"
#include "shared/gamepad_layout.h"

namespace dravo::race {

using PlaybackCommand = shared::PlaybackAction;

// The fixed keys of playback (virtual-key codes); the camera key is the
// player's own (settings.KeyCameraPos).
struct PlaybackKey {
  uint8_t code;
  PlaybackCommand command;
};
inline constexpr std::array<PlaybackKey, 15> PlaybackKeys = {{
    {32, PlaybackCommand::Pause},       {80, PlaybackCommand::Pause},   {37, PlaybackCommand::Back},
    {39, PlaybackCommand::Forward},     {33, PlaybackCommand::PreviousLap}, {36, PlaybackCommand::PreviousLap},
    {34, PlaybackCommand::NextLap},     {35, PlaybackCommand::NextLap}, {38, PlaybackCommand::Faster},
    {107, PlaybackCommand::Faster},     {187, PlaybackCommand::Faster}, {40, PlaybackCommand::Slower},
    {109, PlaybackCommand::Slower},     {189, PlaybackCommand::Slower}, {27, PlaybackCommand::End},
}};

// Playback speeds in quarters of real time: 1/4x, 1/2x, 1x, 2x, 4x.
inline constexpr std::array<uint32_t, 5> PlaybackSpeedQuarters = {1, 2, 4, 8, 16};
inline constexpr size_t PlaybackNormalSpeed = 2;
// A jump back or forward: 5 s of race steps.
inline constexpr uint64_t PlaybackJumpSteps = 5 * 256;
// Within this much of a lap's start, "previous lap" goes to the lap before.
inline constexpr uint64_t PlaybackLapGrace = 256;

enum class ViewCamera { Chase, InCar, Trackside };

struct PlaybackView {
  bool paused = false;
  size_t speed = PlaybackNormalSpeed;  // index into PlaybackSpeedQuarters
  ViewCamera camera = ViewCamera::Chase;
  uint64_t owedQuarters = 0;           // real time not yet played, quarter steps
  bool ended = false;
  // The time digits are hidden again, as before a race's clock starts:
  // playback stands before the start and they have been put back (proving
  // the replay, or a jump back, leaves them at a later time).
  bool timeAtRest = false;
};

// Carries out one command on the view and the player.
void ApplyPlaybackCommand(PlaybackView& view, ReplayPlayer& player, PlaybackCommand command);
// Plays the whole frames that `wallSteps` steps of real time hold at the
// view's speed (the rest is owed to the next call); nothing while paused.
void AdvancePlayback(PlaybackView& view, ReplayPlayer& player, uint64_t wallSteps);

// A camera beside the road, world units.
struct TracksideCamera {
  float x = 0, y = 0, z = 0;
};
// Cameras placed along the track: beside a road cell, on an open cell next to
// it, none nearer another than a few cells. Empty for a track without road.
std::vector<TracksideCamera> PlaceTracksideCameras(const TrackGrid& grid);
// The camera nearest the car at (x, z); `cameras` must not be empty.
const TracksideCamera& NearestTracksideCamera(const std::vector<TracksideCamera>& cameras, float x, float z);
// Looks from `camera` at the car.
void LookFromTrackside(CameraRig& rig, const TracksideCamera& camera, const CarState& car);

// What the dashboard says over the playback: "REPLAY", the speed when it is
// not 1x, "PAUSED" while paused.
std::string PlaybackLabel(const PlaybackView& view);

// The race program's playback: reads the replay race.ini named, refuses one
// that cannot be found or does not fit (the player is told why), and shows it
// until Escape, the window's close or the end of the process. Needs the race
// set up as for racing (world built, car and sounds loaded).
void PlaybackLoop(Race& race);

}  // namespace dravo::race
