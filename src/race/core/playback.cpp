/*
 * Plays a recorded race back on the race's own world and drawing. PlaybackLoop reads and decodes
 * the replay, opens a player on it and has it proved before showing anything; a failure up to
 * there ends in Refuse. Each loop turn then passes new key and controller presses to
 * ApplyPlaybackCommand, gives the real time from WallSteps to AdvancePlayback, and draws.
 * PlaybackView carries the state between these steps: pause, speed, camera and the time still
 * owed, kept in quarter steps so that slow speeds need no fractions.
 */
#include "race/core/playback.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/system/files.h"
#include "race/core/keys.h"
#include "race/core/replay_recorder.h"
#include "race/core/trace.h"
#include "race/dashboard/panel.h"
#include "race/render/frame.h"
#include "shared/ghost_lap.h"
#include "shared/race_ini.h"

namespace dravo::race {

namespace cell = shared::cell;

void ApplyPlaybackCommand(PlaybackView& view, ReplayPlayer& player, PlaybackCommand command) {
  const uint64_t now = player.Step();
  const auto& starts = player.LapStarts();
  switch (command) {
    case PlaybackCommand::Pause:
      view.paused = !view.paused;
      break;
    case PlaybackCommand::Back:
      // Steps are unsigned, so a jump from step 1000 must stop at 0 rather than wrap below it.
      player.SeekToStep(now > PlaybackJumpSteps ? now - PlaybackJumpSteps : 0);
      break;
    case PlaybackCommand::Forward:
      player.SeekToStep(now + PlaybackJumpSteps);
      break;
    case PlaybackCommand::PreviousLap: {
      uint64_t to = 0;
      // The last match wins, which relies on the starts being in ascending order. With starts 0
      // and 5000, step 5100 is within the grace and goes to 0, while step 5256 goes to 5000.
      for (uint64_t s : starts)
        if (s + PlaybackLapGrace <= now) to = s;
      player.SeekToStep(to);
      break;
    }
    case PlaybackCommand::NextLap: {
      uint64_t to = player.Steps();
      // Walking backwards leaves the earliest start after now. From step 5000 with starts 0, 5000
      // and 9000 the result is 9000; in the last lap nothing matches and the target stays the end
      // of the replay.
      for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        if (*it > now) to = *it;
      player.SeekToStep(to);
      break;
    }
    case PlaybackCommand::Faster:
      view.speed = std::min(view.speed + 1, PlaybackSpeedQuarters.size() - 1);
      break;
    case PlaybackCommand::Slower:
      view.speed = view.speed > 0 ? view.speed - 1 : 0;
      break;
    case PlaybackCommand::Camera:
      view.camera = view.camera == ViewCamera::Chase    ? ViewCamera::InCar
                    : view.camera == ViewCamera::InCar ? ViewCamera::Trackside
                                                       : ViewCamera::Chase;
      // The trackside view takes the chase camera's place in the physics.
      player.KeepCamera(view.camera == ViewCamera::InCar ? 0 : 1);
      break;
    case PlaybackCommand::End:
      view.ended = true;
      break;
  }
  // Time owed at the old speed or place must not be played after the command.
  view.owedQuarters = 0;
}

void AdvancePlayback(PlaybackView& view, ReplayPlayer& player, uint64_t wallSteps) {
  // Time passing while paused or at the end is dropped, so playing on does not begin with a leap.
  if (view.paused || player.AtEnd()) {
    view.owedQuarters = 0;
    return;
  }
  // At 1/4x a frame of 3 steps needs 12 quarters, so calls of 4 steps play it on the third. At 4x
  // one such call brings 64 quarters: five of these frames, with 4 quarters left owed.
  view.owedQuarters += wallSteps * PlaybackSpeedQuarters[view.speed];
  while (!player.AtEnd()) {
    const uint64_t need = uint64_t{4} * player.Replay().frames[player.Frame()].steps;
    if (view.owedQuarters < need) break;
    view.owedQuarters -= need;
    player.PlayFrame();
  }
}

std::vector<TracksideCamera> PlaceTracksideCameras(const TrackGrid& grid) {
  // One camera for every stretch of about this many cells of road.
  constexpr int Spacing = 6;
  constexpr float Height = 1.2f;
  auto tarmac = [](uint8_t c) { return c >= cell::Road && c <= cell::DiagonalLast; };
  std::vector<TracksideCamera> cameras;
  // Spacing is measured between the road cells that got a camera, not between the cameras, which
  // may stand a little closer together.
  std::vector<std::pair<int, int>> anchors;
  for (int z = 0; z < 64; ++z) {
    for (int x = 0; x < 64; ++x) {
      if (!tarmac(grid.At(z, x))) continue;
      bool near = false;
      for (const auto& [ax, az] : anchors)
        near = near || (ax - x) * (ax - x) + (az - z) * (az - z) < Spacing * Spacing;
      if (near) continue;
      // Beside the road: the first open cell around it that is no road.
      for (const auto& [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
        const int cx = x + dx, cz = z + dz;
        if (cx < 0 || cx >= 64 || cz < 0 || cz >= 64) continue;
        const uint8_t c = grid.At(cz, cx);
        if (!cell::IsOpen(c) || tarmac(c)) continue;
        // Recorded only once a place is found: a road cell without an open neighbour blocks no
        // camera for the road cells near it.
        anchors.emplace_back(x, z);
        // Cells are 2 units wide with the world's origin at the grid's middle; the 1 moves to the
        // cell's centre. Column 0 gives -63, column 32 gives 1 and column 63 gives 63.
        cameras.push_back({static_cast<float>((cx - 32) * 2 + 1), Height, static_cast<float>((cz - 32) * 2 + 1)});
        break;
      }
    }
  }
  return cameras;
}

// Compares squared distances, which order the same as real ones; on a tie the earlier camera
// stays. The result refers into `cameras` and lives no longer than that vector.
const TracksideCamera& NearestTracksideCamera(const std::vector<TracksideCamera>& cameras, float x, float z) {
  size_t best = 0;
  float bestDistance = std::numeric_limits<float>::max();
  for (size_t i = 0; i < cameras.size(); ++i) {
    const float d = (cameras[i].x - x) * (cameras[i].x - x) + (cameras[i].z - z) * (cameras[i].z - z);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return cameras[best];
}

void LookFromTrackside(CameraRig& rig, const TracksideCamera& camera, const CarState& car) {
  rig.Eye = {camera.x, camera.y, camera.z};
  rig.Target = {car.PosX, car.PosY, car.PosZ};
  rig.Up = {0, 1, 0};
}

std::string PlaybackLabel(const PlaybackView& view) {
  if (view.paused) return "REPLAY PAUSED";
  // Indexed by view.speed like PlaybackSpeedQuarters, so both lists must keep the same length and
  // order.
  static constexpr const char* Speeds[] = {" 1/4X", " 1/2X", "", " 2X", " 4X"};
  return std::string("REPLAY") + Speeds[view.speed];
}

namespace {

constexpr const char* NotFound = "there is no replay to watch";

// The replay race.ini asked for: a file the race knows by a fixed word.
std::optional<std::filesystem::path> ReplayFile(const Race& race) {
  const std::filesystem::path& app = race.platform.appFolder;
  switch (race.settings.replay) {
    case shared::ReplayToWatch::Last:
      return platform::ResolveGamePath(app, LastReplayFile);
    case shared::ReplayToWatch::Record: {
      // The record's replay is named from the track and car of the settings; without names for
      // that pair the caller reports NotFound.
      const auto names =
          shared::GhostFileNamesFor(race.settings.MapFileName, shared::CarNameOfFile(race.settings.CarFileName));
      if (!names) return std::nullopt;
      return platform::ResolveGamePath(app, names->replay);
    }
    default:
      return std::nullopt;
  }
}

void Refuse(Race& race, const std::string& why) {
  Trace(race, "replay refused: " + why);
  if (race.platform.tellPlayer) race.platform.tellPlayer("The replay cannot be played", why);
}

// Real time since the last reading in race steps, at most a frame's worth
// (a stalled machine skips rather than races to catch up).
uint64_t WallSteps(Race& race, uint32_t& last) {
  // The counter is compared in 28 bits, so the masked difference survives a wrap: from 0x0FFFFFF0
  // to 0x10 is 32 counts.
  constexpr uint32_t CounterMask = 0x0FFFFFFF;
  const auto perTick = static_cast<uint32_t>(std::max(race.physics.CountsPerTick, 1));
  const uint32_t now = static_cast<uint32_t>(race.platform.clock->Counter()) & CounterMask;
  const uint32_t ticks = ((now - last) & CounterMask) / perTick;
  // Moves on by whole ticks only. With 10 counts per tick, 32 counts give 3 ticks and the other 2
  // count towards the next reading. Ticks above the cap below are passed over here too, so they
  // are lost for good.
  last = (last + ticks * perTick) & CounterMask;
  return std::min<uint32_t>(ticks, shared::MaxReplayFrameSteps);
}

}  // namespace

void PlaybackLoop(Race& race) {
  const auto file = ReplayFile(race);
  const auto bytes = file ? platform::ReadFileBytes(*file, shared::MaxReplayFileSize) : std::nullopt;
  if (!bytes) return Refuse(race, NotFound);
  const auto replay = shared::DecodeReplay(*bytes);
  if (!replay) return Refuse(race, std::string(ReplayMismatchMessage));
  // Nothing of the race proper: no ghost, no recording.
  race.ghost.replay.reset();
  std::string why;
  auto player = ReplayPlayer::Open(race, *replay, &why);
  if (!player) return Refuse(race, why);
  if (!player->Prove()) return Refuse(race, std::string(ReplayMismatchMessage));
  Trace(race, "replay of " + std::to_string(player->Steps()) + " steps");

  PlaybackView view;
  player->KeepCamera(1);
  const std::vector<TracksideCamera> trackside = PlaceTracksideCameras(race.track.grid);
  std::array<bool, 256> wasDown{};
  // Asking also updates the key's state, so a press is reported to the first caller only.
  auto pressed = [&](uint8_t code) {
    const bool down = KeyIsDown(race, code);
    const bool press = down && !wasDown[code];
    wasDown[code] = down;
    return press;
  };
  // A controller press: one of the action's inputs down now that was not
  // at the last pump.
  std::array<bool, shared::PadInputCount> padWasDown{};
  std::array<bool, shared::PadInputCount> padDown{};
  auto padPressed = [&](const shared::PadPlaybackBinding& binding) {
    bool press = false;
    // Compares two snapshots and changes neither, so bindings that share an input would all see
    // its press.
    for (int i = 0; i < binding.count; ++i) {
      const auto at = static_cast<size_t>(binding.inputs[static_cast<size_t>(i)]);
      press = press || (padDown[at] && !padWasDown[at]);
    }
    return press;
  };
  // Read after the proving, so the time that took is not played.
  uint32_t lastCounter = static_cast<uint32_t>(race.platform.clock->Counter()) & 0x0FFFFFFF;
  while (!view.ended) {
    if (race.endRequest == EndRequest::None) {
      if (race.platform.terminationRequested && race.platform.terminationRequested())
        race.endRequest = EndRequest::Terminated;
      else if (race.platform.window->CloseRequested())
        race.endRequest = EndRequest::WindowClosed;
    }
    if (race.endRequest != EndRequest::None) break;
    if (race.platform.window->IsMinimized()) {
      // As the race: no drawing and no spinning while minimized.
      race.platform.window->WaitForMessages(100);
      race.platform.window->PumpMessages();
      // The result is dropped on purpose: reading the clock keeps the minimized time from being
      // played afterwards.
      WallSteps(race, lastCounter);
      continue;
    }
    for (int i = 0; i < shared::PadInputCount; ++i) {
      padWasDown[static_cast<size_t>(i)] = padDown[static_cast<size_t>(i)];
      padDown[static_cast<size_t>(i)] =
          race.platform.gamepad && race.platform.gamepad->IsDown(static_cast<shared::PadInput>(i));
    }
    for (const PlaybackKey& key : PlaybackKeys)
      if (pressed(key.code)) ApplyPlaybackCommand(view, *player, key.command);
    // Asked after the fixed keys: if the player's camera key is one of them, the fixed command has
    // already taken the press.
    if (pressed(race.settings.KeyCameraPos)) ApplyPlaybackCommand(view, *player, PlaybackCommand::Camera);
    for (const shared::PadPlaybackBinding& binding : shared::PadPlaybackLayout)
      if (padPressed(binding)) ApplyPlaybackCommand(view, *player, binding.action);
    // The clock is read even while paused, which keeps lastCounter up to date.
    AdvancePlayback(view, *player, WallSteps(race, lastCounter));
    if (race.clock.TimingStarted) {
      view.timeAtRest = false;
    } else if (!view.timeAtRest) {
      ShowTimeAtRest(race);
      view.timeAtRest = true;
    }
    // On a track without trackside cameras this stays false, and NearestTracksideCamera is never
    // given an empty list.
    race.camera.Trackside = view.camera == ViewCamera::Trackside && !trackside.empty();
    if (race.camera.Trackside)
      LookFromTrackside(race.camera, NearestTracksideCamera(trackside, race.car.PosX, race.car.PosZ), race.car);
    ShowReplayLabel(race, PlaybackLabel(view));
    RenderFrame(race);
    ++race.clock.FrameCount;
    race.platform.window->PumpMessages();
    FollowScreenKey(race);
    if (race.platform.gamepad) race.platform.gamepad->Update();
    if (race.platform.afterPump) race.platform.afterPump();
  }
  // A playback is no race: its result holds no lap.
  race.clock = RaceClock{};
  // Any value but 0 makes Shutdown set TotalTime to -1, the same as for a race that was not
  // finished.
  race.clock.LapsLeft = -1;
}

}  // namespace dravo::race
