// Watching a replay: the playback's keys (pause, jumps, laps, speed, camera)
// as a table of cases on a real replay, the trackside cameras, and whole runs
// of the race program asked by race.ini to play a replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot.h"
#include "ghost_race_fixture.h"
#include "platform/input/gamepad.h"
#include "platform/system/files.h"
#include "race/core/playback.h"
#include "race/core/replay_player.h"
#include "race/core/replay_recorder.h"
#include "race/physics/snapshot.h"
#include "shared/replay.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;
using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;
using namespace ghost_fixture;

// Drives `laps` laps on the folder's track with the autopilot: the race
// leaves Replays/last.replay.
void DriveARace(GameFolder& game, int laps) {
  game.WriteRaceIni(Laps(game, laps));
  HeadlessRace run(game);
  run.window.maxPumps = 400000;
  std::unique_ptr<autopilot::Pilot> pilot;
  run.everyTurn = [&](HeadlessRace& r, long) {
    if (r.race->RaceStage != stage::Racing) return;
    if (!pilot) pilot = std::make_unique<autopilot::Pilot>(*r.race, autopilot::Options{});
    pilot->Decide(r.keyboard);
  };
  run.Run();
}

shared::Replay ReadLast(const GameFolder& game) {
  const auto bytes = platform::ReadFileBytes(game.Path(LastReplayFile), shared::MaxReplayFileSize);
  if (!bytes) throw std::runtime_error("no last replay");
  return *shared::DecodeReplay(*bytes);
}

struct Watching {
  Watching(const GameFolder& game, const shared::Replay& replay) {
    autopilot::LoadTrackForDriving(race, game.Root(), "test");
    race.settings.CarFileName = "\\cars\\arrow.x";
    player.emplace(*ReplayPlayer::Open(race, replay));
    if (!player->Prove()) throw std::runtime_error("replay not proven");
  }
  Race race;
  std::optional<ReplayPlayer> player;
};

TEST(ReplayPlayback, KeysPauseJumpChangeLapsSpeedAndCamera) {
  GameFolder game;
  DriveARace(game, 3);
  const shared::Replay replay = ReadLast(game);
  Watching w(game, replay);
  w.player->KeepCamera(1);  // the chase camera, as playback starts
  const auto starts = w.player->LapStarts();
  ASSERT_EQ(starts.size(), 4u) << "the start, the two laps after it and the frame of the last line";
  const uint64_t mid = (starts[1] + starts[2]) / 2;
  using C = PlaybackCommand;
  struct Case {
    const char* name;
    uint64_t from;                   // the step playback stands at
    std::vector<PlaybackCommand> commands;
    std::optional<uint64_t> lands;   // the step it lands on (within a frame before it)
    bool paused;
    size_t speed;
    ViewCamera camera;
  };
  const Case cases[] = {
      {"pause", mid, {C::Pause}, mid, true, PlaybackNormalSpeed, ViewCamera::Chase},
      {"pause twice goes on", mid, {C::Pause, C::Pause}, mid, false, PlaybackNormalSpeed, ViewCamera::Chase},
      {"five seconds back", mid, {C::Back}, mid - PlaybackJumpSteps, false, PlaybackNormalSpeed, ViewCamera::Chase},
      {"five seconds forward", mid, {C::Forward}, mid + PlaybackJumpSteps, false, PlaybackNormalSpeed, ViewCamera::Chase},
      {"back from the start stays there", 100, {C::Back}, 0, false, PlaybackNormalSpeed, ViewCamera::Chase},
      {"forward past the end stops at it", w.player->Steps() - 10, {C::Forward}, w.player->Steps(), false,
       PlaybackNormalSpeed, ViewCamera::Chase},
      {"to this lap's start", mid, {C::PreviousLap}, starts[1], false, PlaybackNormalSpeed, ViewCamera::Chase},
      {"just after a start, to the lap before", starts[1] + 40, {C::PreviousLap}, starts[0], false,
       PlaybackNormalSpeed, ViewCamera::Chase},
      {"to the next lap's start", mid, {C::NextLap}, starts[2], false, PlaybackNormalSpeed, ViewCamera::Chase},
      {"faster twice is 4x", mid, {C::Faster, C::Faster}, mid, false, 4, ViewCamera::Chase},
      {"no faster than 4x", mid, {C::Faster, C::Faster, C::Faster}, mid, false, 4, ViewCamera::Chase},
      {"no slower than 1/4x", mid, {C::Slower, C::Slower, C::Slower}, mid, false, 0, ViewCamera::Chase},
      {"the camera key: in-car", mid, {C::Camera}, mid, false, PlaybackNormalSpeed, ViewCamera::InCar},
      {"then trackside", mid, {C::Camera, C::Camera}, mid, false, PlaybackNormalSpeed, ViewCamera::Trackside},
      {"then chase again", mid, {C::Camera, C::Camera, C::Camera}, mid, false, PlaybackNormalSpeed, ViewCamera::Chase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaybackView view;
    w.player->SeekToStep(c.from);
    const uint64_t from = w.player->Step();
    for (PlaybackCommand command : c.commands) ApplyPlaybackCommand(view, *w.player, command);
    const uint64_t expected = *c.lands == c.from ? from : *c.lands;
    EXPECT_LE(w.player->Step(), expected);
    EXPECT_LT(expected - w.player->Step(), shared::MaxReplayFrameSteps);
    EXPECT_EQ(view.paused, c.paused);
    EXPECT_EQ(view.speed, c.speed);
    EXPECT_EQ(view.camera, c.camera);
    EXPECT_EQ(w.race.settings.CameraPos, c.camera == ViewCamera::InCar ? 0 : 1);
    ApplyPlaybackCommand(view, *w.player, C::Camera);  // back to chase for the next case
    while (view.camera != ViewCamera::Chase) ApplyPlaybackCommand(view, *w.player, C::Camera);
  }
}

TEST(ReplayPlayback, PlaysRealTimeAtItsSpeedAndTheSameCarWhateverTheCamera) {
  GameFolder game;
  DriveARace(game, 1);
  const shared::Replay replay = ReadLast(game);
  struct Case {
    const char* name;
    size_t speed;
    bool paused;
    uint64_t expected;  // steps played in 1024 steps of real time
  };
  const Case cases[] = {{"1/4x", 0, false, 256}, {"1x", 2, false, 1024}, {"4x", 4, false, 4096}, {"paused", 2, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watching w(game, replay);
    PlaybackView view;
    view.speed = c.speed;
    view.paused = c.paused;
    for (int i = 0; i < 256; ++i) AdvancePlayback(view, *w.player, 4);
    EXPECT_LE(w.player->Step(), c.expected);
    EXPECT_LT(c.expected - w.player->Step(), shared::MaxReplayFrameSteps);
  }
  // In-car to the end: the same car as the race's own camera gives.
  Watching own(game, replay), inCar(game, replay);
  inCar.player->KeepCamera(0);
  own.player->PlayToEnd();
  inCar.player->PlayToEnd();
  // Everything but what belongs to the camera.
  inCar.race.camera = own.race.camera;
  inCar.race.settings.CameraPos = own.race.settings.CameraPos;
  inCar.race.physics.CameraLatch = own.race.physics.CameraLatch;
  EXPECT_EQ(SaveSnapshot(inCar.race), SaveSnapshot(own.race));
  EXPECT_EQ(own.race.replay.lapsEnded, inCar.race.replay.lapsEnded);
}

TEST(ReplayPlayback, TracksideCamerasStandBesideTheRoadAndTheNearestWatchesTheCar) {
  Race race;
  GameFolder game;
  autopilot::LoadTrackForDriving(race, game.Root(), "test");
  const auto cameras = PlaceTracksideCameras(race.track.grid);
  ASSERT_GE(cameras.size(), 4u) << "a loop of 9 x 10 cells has cameras all round";
  for (const TracksideCamera& c : cameras) {
    const int x = static_cast<int>(std::floor(c.x / 2 + 32)), z = static_cast<int>(std::floor(c.z / 2 + 32));
    const uint8_t code = race.track.grid.At(z, x);
    EXPECT_TRUE(shared::cell::IsOpen(code) && code != shared::cell::Road) << "camera on cell code " << int(code);
    EXPECT_GT(c.y, 0.5f) << "above the car";
  }
  CarState car;
  car.PosX = cameras[2].x + 3;
  car.PosZ = cameras[2].z;
  const TracksideCamera& nearest = NearestTracksideCamera(cameras, car.PosX, car.PosZ);
  CameraRig rig;
  LookFromTrackside(rig, nearest, car);
  EXPECT_EQ(rig.Target[0], car.PosX);
  EXPECT_EQ(rig.Target[2], car.PosZ);
  EXPECT_LE(std::hypot(nearest.x - car.PosX, nearest.z - car.PosZ), 3.0f);
}

// The race program asked to play a replay: it plays until Escape, shows
// "REPLAY", keeps no result of a race and leaves the candidates and the
// replay alone; a replay it cannot play is refused with the reason, and
// nothing is raced either way.
TEST(ReplayPlayback, TheRaceProgramPlaysTheReplayRaceIniAsksForOrSaysWhyNot) {
  GameFolder game;
  DriveARace(game, 1);
  game.WriteTrack("other", [] {
    auto t = testing::DefaultTrack();
    t.trees[0].x += 17;
    return t;
  }());
  const std::vector<uint8_t> candidate = {1, 2, 3};
  game.WriteFile(CandidateFile, candidate);
  const auto good = *platform::ReadFileBytes(game.Path(LastReplayFile));
  auto damaged = good;
  damaged[40] ^= 1;
  struct Case {
    const char* name;
    shared::ReplayToWatch replay;
    const char* track;
    const std::vector<uint8_t>* file;  // Replays/last.replay
    std::string told;                  // empty: played
  };
  const Case cases[] = {
      {"the last race", shared::ReplayToWatch::Last, "test", &good, ""},
      {"the record's, of which there is none", shared::ReplayToWatch::Record, "test", &good,
       "there is no replay to watch"},
      {"a damaged file", shared::ReplayToWatch::Last, "test", &damaged, std::string(ReplayMismatchMessage)},
      {"the last race on another track", shared::ReplayToWatch::Last, "other", &good,
       std::string(ReplayMismatchMessage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.WriteFile(LastReplayFile, *c.file);
    auto ini = Laps(game, 1);
    ini.trackName = c.track;
    ini.replay = c.replay;
    game.WriteRaceIni(ini);
    HeadlessRace run(game);
    long turns = 0;
    bool labelSeen = false;
    // Before the replay's clock starts the time shows as at a race's start
    // (no digits: the minutes, tens and seconds all stand in the same unused
    // place), not as the proof of the whole replay left it.
    int digitsShownBeforeTheStart = 0;
    auto sameQuad = [](const PanelState& p, int a, int b) {
      const size_t n = PanelState::VerticesPerQuad;
      return std::memcmp(&p.TextQuads[a * n], &p.TextQuads[b * n], n * sizeof(gfx::WorldVertex)) == 0;
    };
    run.everyTurn = [&](HeadlessRace& r, long) {
      labelSeen = labelSeen || r.race->panel.ReplayLabel;
      constexpr int Minutes = 1, Tens = 3, Seconds = 4;  // the time's digit slots
      if (!r.race->clock.TimingStarted &&
          !(sameQuad(r.race->panel, Minutes, Tens) && sameQuad(r.race->panel, Tens, Seconds)))
        ++digitsShownBeforeTheStart;
      if (++turns == 300) r.keyboard.Press(27);
    };
    run.Run();
    if (c.told.empty()) {
      EXPECT_TRUE(run.told.empty());
      EXPECT_TRUE(labelSeen) << "REPLAY is shown";
      EXPECT_GE(turns, 300) << "played until Escape";
      EXPECT_EQ(digitsShownBeforeTheStart, 0);
    } else {
      ASSERT_EQ(run.told.size(), 1u);
      EXPECT_EQ(run.told[0].text, c.told);
    }
    EXPECT_EQ(run.starter.started.size(), 1u) << "back to the launcher";
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->totalTime, -1) << "no race was driven";
    EXPECT_EQ(platform::ReadFileBytes(game.Path(CandidateFile)), candidate);
    EXPECT_EQ(platform::ReadFileBytes(game.Path(LastReplayFile)), *c.file);
  }
}

TEST(ReplayPlayback, TheControllerEndsItWithStartOrB) {
  GameFolder game;
  DriveARace(game, 1);
  for (shared::PadInput button : {shared::PadInput::Start, shared::PadInput::B}) {
    SCOPED_TRACE(std::string(shared::PadInputName(button)));
    auto ini = Laps(game, 1);
    ini.replay = shared::ReplayToWatch::Last;
    game.WriteRaceIni(ini);
    HeadlessRace run(game);
    platform::ScriptedGamepad pad;
    run.race->platform.gamepad = &pad;
    long turns = 0;
    run.everyTurn = [&](HeadlessRace&, long) {
      if (++turns == 200) pad.Set(button, true);
    };
    run.Run();
    EXPECT_GE(turns, 200);
    EXPECT_LE(turns, 202) << "ended at the press";
    EXPECT_EQ(run.starter.started.size(), 1u);
  }
}

}  // namespace
}  // namespace dravo::race

namespace dravo::race {
namespace {

// From the trackside camera the player's car is drawn where it is in the
// world, with the world's view, and no longer in the chase camera's own
// view of it (where it would stay in the middle of the picture whatever
// the camera looks at); the dashboard over it stays see-through.
TEST(ReplayPlayback, TheTracksideCameraShowsTheCarWhereItIsInTheWorld) {
  GameFolder game;
  DriveARace(game, 1);
  auto ini = Laps(game, 1);
  ini.replay = shared::ReplayToWatch::Last;
  game.WriteRaceIni(ini);
  HeadlessRace run(game);
  long turns = 0;
  int cameraPresses = 0, framesChecked = 0;
  std::vector<std::string> wrong;
  run.everyTurn = [&](HeadlessRace& r, long) {
    Race& race = *r.race;
    ++turns;
    // The camera key, pressed and let go twice: chase, in-car, trackside.
    if (cameraPresses < 4 && turns % 10 == 0) {
      if (cameraPresses % 2 == 0) r.keyboard.Press(race.settings.KeyCameraPos);
      else r.keyboard.Release(race.settings.KeyCameraPos);
      ++cameraPresses;
    }
    if (turns == 400) r.keyboard.Press(27);
    if (!race.graphics.device || race.graphics.device->SceneDraws().empty()) return;
    // The dashboard, drawn last, blends as it does from every camera.
    if (!race.graphics.device->SceneDraws().back().state.alphaBlend)
      wrong.push_back("the dashboard drawn without blending at turn " + std::to_string(turns));
    if (!race.camera.Trackside) return;
    for (const gfx::DrawRecord& d : race.graphics.device->SceneDraws()) {
      // The car's parts (and not the ghost's, which is see-through).
      if (d.mesh != race.carModel.Mesh || d.state.opacity < 1.0f) continue;
      const auto& world = d.state.transforms[static_cast<int>(gfx::TransformKind::World)];
      const gfx::Vec3 at = gfx::TransformCoord(world, {0, 0, 0});
      if (std::memcmp(&d.state.transforms[static_cast<int>(gfx::TransformKind::View)], &race.graphics.WorldView,
                      sizeof(gfx::Matrix)) != 0)
        wrong.push_back("a part drawn in another view at turn " + std::to_string(turns));
      else if (std::hypot(at.x - race.car.PosX, at.z - race.car.PosZ) > 3.0f)
        wrong.push_back("a part drawn " + std::to_string(std::hypot(at.x - race.car.PosX, at.z - race.car.PosZ)) +
                        " from the car at turn " + std::to_string(turns));
    }
    ++framesChecked;
  };
  run.Run();
  EXPECT_GT(framesChecked, 100) << "the trackside camera was reached";
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
}  // namespace dravo::race
