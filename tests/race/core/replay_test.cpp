// Replays in whole races: every race leaves Replays/last.replay, which played
// again without a window drives the same race to the bit; playback jumps to
// any time in the state playing through to it leaves; a replay of another
// track, car or physics, or one whose laps the physics does not drive again,
// is refused with the player's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot.h"
#include "ghost_race_fixture.h"
#include "platform/system/files.h"
#include "race/core/replay_player.h"
#include "race/core/replay_recorder.h"
#include "race/physics/physics_state.h"
#include "race/physics/snapshot.h"
#include "shared/replay.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;
using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;
using namespace ghost_fixture;

// A whole race on the fixture track driven by the autopilot; what it left.
struct DrivenRace {
  // Runs the race to its end inside the constructor. The pilot is built on the first turn in the
  // Racing stage and then kept, so it presses no keys before that stage.
  DrivenRace(GameFolder& game, const shared::RaceIniValues& ini, const autopilot::Options& driver = {}) {
    game.WriteRaceIni(ini);
    run = std::make_unique<HeadlessRace>(game);
    run->window.maxPumps = 400000;
    std::unique_ptr<autopilot::Pilot> pilot;
    run->everyTurn = [&](HeadlessRace& r, long) {
      if (r.race->RaceStage != stage::Racing) return;
      if (!pilot) pilot = std::make_unique<autopilot::Pilot>(*r.race, driver);
      pilot->Decide(r.keyboard);
    };
    run->Run();
    // The callback holds references to the local pilot and to the driver parameter, which are gone
    // once the constructor returns, while the race lives on in run. Clearing it keeps a later turn
    // from calling into them.
    run->everyTurn = nullptr;
    // Taken only after Run has returned, so it is the state a replay played to its end has to
    // match byte for byte.
    finalState = SaveSnapshot(*run->race);
    carFile = run->race->settings.CarFileName;
  }
  std::unique_ptr<HeadlessRace> run;
  std::vector<uint8_t> finalState;
  std::string carFile;
};

// Gives nullopt both when the file can't be read and when its bytes don't decode, so callers must
// check before they dereference.
std::optional<shared::Replay> ReadReplay(const fs::path& file) {
  const auto bytes = platform::ReadFileBytes(file, shared::MaxReplayFileSize);
  if (!bytes) return std::nullopt;
  return shared::DecodeReplay(*bytes);
}

// A fresh race with the game folder's track `track` prepared for the physics
// and the car file `carFile` named, as playback needs it.
std::unique_ptr<Race> PlaybackRace(const fs::path& game, const std::string& track, const std::string& carFile) {
  auto race = std::make_unique<Race>();
  autopilot::LoadTrackForDriving(*race, game, track);
  race->settings.CarFileName = carFile;
  return race;
}

TEST(ReplayOfARace, PlaysBackTheSameLapTimesAndTheSameFinalCarToTheBit) {
  struct Case {
    const char* name;
    int laps;
    bool autoGear;
  };
  const Case cases[] = {{"two laps, automatic gearbox", 2, true}, {"one lap, manual gearbox", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    auto ini = Laps(game, c.laps);
    ini.autoGear = c.autoGear;
    autopilot::Options driver;
    // The ini and the pilot must agree on the gearbox, as one sets up the race and the other
    // decides how it is driven.
    driver.autoGear = c.autoGear;
    DrivenRace driven(game, ini, driver);
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->stage, stage::Finished);

    const auto replay = ReadReplay(game.Path(LastReplayFile));
    ASSERT_TRUE(replay) << "the race left no readable Replays/last.replay";
    ASSERT_EQ(replay->lapTimes.size(), static_cast<size_t>(c.laps));
    EXPECT_EQ(*std::min_element(replay->lapTimes.begin(), replay->lapTimes.end()), driven.run->race->clock.BestLapTime);
    EXPECT_EQ(replay->autoGear, c.autoGear);
    EXPECT_EQ(replay->carName, "arrow");

    auto race = PlaybackRace(game.Root(), "test", driven.carFile);
    // An empty answer means accepted. The check drives the replay in this very race and leaves it
    // at the end, which is why the lines below can read the laps, the final state and the total
    // time from it.
    EXPECT_EQ(CheckReplay(*race, *replay), "");
    EXPECT_EQ(race->replay.lapsEnded, replay->lapTimes);
    EXPECT_EQ(SaveSnapshot(*race), driven.finalState) << "the car, clock and checkpoints at the end";
    EXPECT_EQ(race->clock.TotalTime, result->totalTime);
  }
}

TEST(ReplayOfARace, SeekingToATimeLandsWherePlayingThroughToItDoes) {
  GameFolder game;
  DrivenRace driven(game, Laps(game, 2));
  const auto replay = ReadReplay(game.Path(LastReplayFile));
  ASSERT_TRUE(replay);
  auto seekRace = PlaybackRace(game.Root(), "test", driven.carFile);
  auto seeker = ReplayPlayer::Open(*seekRace, *replay);
  ASSERT_TRUE(seeker);
  const uint64_t all = seeker->Steps();
  // With more than three snapshot intervals, all / 2 lies beyond one and a half of them and all /
  // 3 + 5 beyond the first, so these targets have a snapshot behind them.
  ASSERT_GT(all, 3 * ReplaySnapshotSteps) << "long enough to have snapshots to jump to";
  // Forward, back past a snapshot, onto a snapshot's step, to the start and the end.
  const uint64_t targets[] = {all / 2, 700, ReplaySnapshotSteps, all - 1, 0, all, all / 3 + 5};
  // One seeker takes the targets in turn without being reopened, so each jump starts from wherever
  // the last one ended, the end and the start of the replay included.
  for (uint64_t target : targets) {
    SCOPED_TRACE("step " + std::to_string(target));
    seeker->SeekToStep(target);
    auto throughRace = PlaybackRace(game.Root(), "test", driven.carFile);
    auto through = ReplayPlayer::Open(*throughRace, *replay);
    ASSERT_TRUE(through);
    while (!through->AtEnd() && through->Step() < seeker->Step()) through->PlayFrame();
    // Playing through moves by whole frames and stops at the first boundary at or past the
    // seeker's step. Equal steps therefore also show that the seeker stands on a frame boundary.
    EXPECT_EQ(through->Step(), seeker->Step());
    EXPECT_LE(seeker->Step(), target);
    // The steps are unsigned: had the seeker landed past the target, the difference would wrap to
    // a huge number and fail here as well.
    EXPECT_LT(target - seeker->Step(), shared::MaxReplayFrameSteps);
    EXPECT_EQ(SaveSnapshot(*seekRace), SaveSnapshot(*throughRace));
  }
  seeker->SeekToStep(all);
  EXPECT_EQ(SaveSnapshot(*seekRace), driven.finalState);
}

TEST(ReplayOfARace, IsRefusedOnAnotherTrackCarOrPhysicsAndWhenItsLapsAreNotDrivenAgain) {
  GameFolder game;
  DrivenRace driven(game, Laps(game, 1));
  const auto good = ReadReplay(game.Path(LastReplayFile));
  ASSERT_TRUE(good);
  // The same track with a tree moved: another layout.
  auto other = testing::DefaultTrack();
  other.trees[0].x += 17;
  game.WriteTrack("other", other);
  // Only the records differ: the same track for a replay.
  auto recorded = testing::DefaultTrack();
  recorded.records[5] = 0x5a;
  game.WriteTrack("recorded", recorded);

  struct Case {
    const char* name;
    std::string track;
    std::string carFile;
    std::function<void(shared::Replay&)> change;
    bool refused;
  };
  // Each change breaks one thing in a replay of a single lap. Repeating lapTimes[0] claims two
  // laps where one was driven, the xor flips Left whether or not it was held, and the extra zero
  // makes the first snapshot's state one byte too long. Byte 13 * 4 = 52 begins the fourteenth
  // four-byte value.
  const Case cases[] = {
      {"as recorded", "test", driven.carFile, [](shared::Replay&) {}, false},
      {"the same track with other records", "recorded", driven.carFile, [](shared::Replay&) {}, false},
      {"another track", "other", driven.carFile, [](shared::Replay&) {}, true},
      {"another car", "test", "\\cars\\spider.x", [](shared::Replay&) {}, true},
      {"another physics version", "test", driven.carFile, [](shared::Replay& r) { ++r.physicsVersion; }, true},
      {"a lap time the race did not drive", "test", driven.carFile, [](shared::Replay& r) { r.lapTimes[0] -= 1; }, true},
      {"a lap more than the race drove", "test", driven.carFile,
       [](shared::Replay& r) { r.lapTimes.push_back(r.lapTimes[0]); }, true},
      {"a key changed in one frame", "test", driven.carFile,
       [](shared::Replay& r) { r.frames[r.frames.size() / 2].input ^= shared::replay_input::Left; }, true},
      {"a snapshot of another track", "test", driven.carFile,
       [](shared::Replay& r) { r.snapshots[0].state.push_back(0); }, true},
      {"a snapshot in a gear that is none", "test", driven.carFile,
       [](shared::Replay& r) { r.snapshots[0].state[13 * 4] = 9; }, true},
      {"a snapshot with the car far off the field", "test", driven.carFile,
       [](shared::Replay& r) {
         const float far = 1000.0f;
         // The state is a plain byte vector, so the float is copied in as bytes over the first
         // four.
         std::memcpy(r.snapshots[0].state.data(), &far, sizeof far);  // the first value is PosX
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy for each case, so that one case's damage doesn't reach the next.
    shared::Replay replay = *good;
    c.change(replay);
    // What the player is handed is a file.
    const auto read = shared::DecodeReplay(shared::EncodeReplay(replay));
    // The altered replay must still decode. That way a refusal below comes from CheckReplay and
    // not from the file format.
    ASSERT_TRUE(read);
    auto race = PlaybackRace(game.Root(), c.track, c.carFile);
    EXPECT_EQ(CheckReplay(*race, *read), c.refused ? std::string(ReplayMismatchMessage) : "");
  }
}

TEST(ReplayOfARace, ARestartStartsTheReplayOverAndTheFastestLapKeepsItsOwn) {
  GameFolder game;
  // A free race: a lap, a restart half a lap into the second, one more lap.
  game.WriteRaceIni(Laps(game, -1));
  HeadlessRace run(game);
  run.window.maxPumps = 400000;
  std::unique_ptr<autopilot::Pilot> pilot;
  int32_t restartsSeen = 0;
  bool quitting = false;
  // In this free race LapsLeft runs on below zero. The restart key goes down at -2 once the lap's
  // clock has passed 600, and quitting begins at -3 after the restart.
  run.everyTurn = [&](HeadlessRace& r, long) {
    Race& race = *r.race;
    // Tested before the stage, so the quit keeps being pressed even on turns when the race is no
    // longer in the Racing stage.
    if (quitting) {
      PressQuit(r);
      return;
    }
    if (race.RaceStage != stage::Racing) return;
    // True once for each restart, on the first racing turn after it. The restart key is let go
    // there, and a new pilot is built from the restarted race instead of the old one carrying on.
    if (restartsSeen != race.restart.Restarts) {
      restartsSeen = race.restart.Restarts;
      r.keyboard.Release(8);
      pilot.reset();
    }
    if (!pilot) pilot = std::make_unique<autopilot::Pilot>(race, autopilot::Options{});
    pilot->Decide(r.keyboard);
    // Needs Restarts to be 0, so the key released after the restart isn't pressed again.
    if (race.restart.Restarts == 0 && race.clock.LapsLeft == -2 && race.clock.LapTime > 600) r.keyboard.Press(8);
    if (race.restart.Restarts == 1 && race.clock.LapsLeft == -3) quitting = true;
  };
  run.Run();
  ASSERT_EQ(run.race->restart.Restarts, 1);
  const auto last = ReadReplay(game.Path(LastReplayFile));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->lapTimes.size(), 1u) << "only the lap after the restart";
  const auto& fastest = FastestLapReplay(*run.race);
  ASSERT_TRUE(fastest);
  EXPECT_EQ(fastest->kind, shared::ReplayKind::FastestLap);
  // The fastest lap is the last one in its replay, whichever side of the restart it was driven on.
  EXPECT_EQ(fastest->lapTimes.back(), run.race->clock.BestLapTime);
  // Both replays must hold on their own: each is checked in a fresh race, so nothing from the
  // other can help it pass.
  for (const shared::Replay* replay : {&*last, &*fastest}) {
    auto race = PlaybackRace(game.Root(), "test", run.race->settings.CarFileName);
    EXPECT_EQ(CheckReplay(*race, *replay), "");
  }
}

}  // namespace
}  // namespace dravo::race
