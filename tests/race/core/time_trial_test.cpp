// The time trial in whole races: the restart key puts the race back to its
// start without loading anything, and the splits tell the player at every
// checkpoint and at the line how the lap compares with the record's ghost or
// the race's fastest lap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "race/core/ghost.h"
#include "race/core/splits.h"
#include "shared/ghost_lap.h"
#include "shared/le_bytes.h"
#include "autopilot.h"
#include "ghost_race_fixture.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;
using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;

using namespace ghost_fixture;
constexpr uint8_t Backspace = 8;

// A race driven by the autopilot whose every turn a test may look at and act
// in; the trace is kept.
struct TrialRace {
  TrialRace(GameFolder& game, const shared::RaceIniValues& ini, autopilot::Options driver = {}) : ini(ini) {
    game.WriteRaceIni(ini);
    run = std::make_unique<HeadlessRace>(game);
    run->window.maxPumps = 400000;
    run->race->platform.trace = [this](std::string_view line) { trace.emplace_back(line); };
    this->driver = driver;
    this->driver.laps = 1000;
  }

  // `turn` runs after each loop turn of the running race, after the driver
  // has set its keys; it returns false to quit with Escape and Y.
  void Run(const std::function<bool(Race&, HeadlessRace&)>& turn = {}) {
    bool quitting = false;
    run->everyTurn = [&](HeadlessRace& r, long) {
      Race& race = *r.race;
      if (quitting) {
        PressQuit(r);
        return;
      }
      if (race.RaceStage != stage::Racing) return;
      if (restartsSeen != race.restart.Restarts) {
        // The car is back at the start: the driver plans its lap anew.
        restartsSeen = race.restart.Restarts;
        pilot.reset();
      }
      if (!pilot) pilot = std::make_unique<autopilot::Pilot>(race, driver);
      pilot->Decide(r.keyboard);
      if (turn && !turn(race, r)) quitting = true;
    };
    run->Run();
    run->everyTurn = nullptr;
  }

  bool Traced(const std::string& line) const { return std::find(trace.begin(), trace.end(), line) != trace.end(); }
  std::vector<std::string> Splits() const {
    std::vector<std::string> out;
    for (const std::string& line : trace)
      if (line.rfind("split ", 0) == 0) out.push_back(line);
    return out;
  }

  shared::RaceIniValues ini;
  autopilot::Options driver;
  std::unique_ptr<HeadlessRace> run;
  std::unique_ptr<autopilot::Pilot> pilot;
  int32_t restartsSeen = 0;
  std::vector<std::string> trace;
};

// Drives one lap on the folder's track with `driver` and makes its
// candidate the track's ghost, as the launcher does with a record lap.
shared::GhostLap RecordLapAsGhost(GameFolder& game, autopilot::Options driver = {}) {
  TrialRace first(game, Laps(game, 1), driver);
  first.Run();
  auto lap = ReadGhost(game, CandidateFile);
  if (!lap) throw std::runtime_error("the first race left no readable ghost candidate");
  fs::rename(game.Path(CandidateFile), game.Path(GhostFile));
  return *lap;
}

struct StartState {
  float x, z, heading, y;
};
StartState StateOf(const Race& race) { return {race.car.PosX, race.car.PosZ, race.car.Heading, race.car.PosY}; }

TEST(Restart, PutsTheCarBackOnTheStartAndStartsOverWhatTheRaceKindSays) {
  struct Case {
    const char* name;
    int laps;                // -1: a free race
    bool keepsFinishedLaps;  // the laps before the restart still count
  };
  const Case cases[] = {{"free race", -1, true}, {"task race of two laps", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    const shared::GhostLap ghost = RecordLapAsGhost(game);
    TrialRace trial(game, Laps(game, c.laps, ghost.lapTime));
    std::optional<StartState> start;
    int32_t firstLap = 0;
    int phase = 0;  // 0 first lap, 1 into the second, 2 restart asked, 3 restarted
    int64_t ticksBeforeRestart = 0, allTicks = 0;  // race ticks seen by the loop
    trial.Run([&](Race& race, HeadlessRace& r) {
      if (!start) start = StateOf(race);
      allTicks += race.clock.Ticks;
      if (phase < 3) ticksBeforeRestart += race.clock.Ticks;
      switch (phase) {
        case 0:
          if (race.clock.BestLapTime < kTimeCap) {
            firstLap = race.clock.BestLapTime;
            phase = 1;
          }
          return true;
        case 1:
          if (race.clock.LapTime < 600) return true;
          r.keyboard.Press(Backspace);  // half a lap into the second lap
          phase = 2;
          return true;
        case 2: {
          if (race.restart.Restarts == 0) return true;
          // Right after the restart: as at the race's start.
          r.keyboard.Release(Backspace);
          const StartState now = StateOf(race);
          // (The start is seen after the first frame, whose steps let the
          // car settle a hair and turn its heading to the other end of the
          // circle.)
          EXPECT_EQ(now.x, start->x);
          EXPECT_EQ(now.z, start->z);
          EXPECT_NEAR(std::remainder(now.heading - start->heading, 2 * 3.14159265), 0.0, 1e-4);
          EXPECT_NEAR(now.y, start->y, 1e-3);
          EXPECT_EQ(race.car.Speed, 0.0f);
          EXPECT_EQ(race.car.Gear, 0);
          EXPECT_FALSE(race.clock.TimingStarted) << "the clock waits for first gear again";
          EXPECT_EQ(race.clock.LapTime, 0);
          EXPECT_EQ(race.clock.TotalTime, 0);
          EXPECT_EQ(race.track.checkpoints.ChecksLeft, race.track.checkpoints.CheckCount);
          EXPECT_EQ(race.clock.LapsLeft, c.laps < 0 ? -2 : c.laps) << "a task race has all its laps again";
          EXPECT_EQ(race.clock.BestLapTime, c.keepsFinishedLaps ? firstLap : kTimeCap);
          EXPECT_EQ(BestRecordedLap(race).lapTime, c.keepsFinishedLaps ? firstLap : 0);
          EXPECT_FALSE(GhostPoseNow(race)) << "the ghost waits for the player's clock";
          EXPECT_EQ(race.settings.Record, ghost.lapTime);
          phase = 3;
          return true;
        }
        default:
          if (race.clock.TimingStarted && race.clock.LapTime > 0 && race.clock.LapTime < 64) {
            // The ghost starts again with the player, from the start line.
            const auto pose = GhostPoseNow(race);
            EXPECT_TRUE(pose);
            if (pose) EXPECT_LT(std::hypot(pose->x - start->x, pose->z - start->z), 2.0f);
          }
          return !(c.laps < 0 && race.clock.LapsLeft == -3);  // a free race: one lap after the restart
      }
    });
    EXPECT_EQ(phase, 3);
    EXPECT_TRUE(trial.Traced("restart"));
    EXPECT_EQ(trial.run->race->restart.Restarts, 1);
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, stage::Finished);
    const int32_t best = result->DecodeBest(TestTrackKey).second;
    if (c.keepsFinishedLaps) {
      EXPECT_LE(best, firstLap) << "the lap before the restart still counts";
    } else {
      // Two whole laps after the restart: the race time is theirs alone.
      EXPECT_LT(best, kTimeCap);
      EXPECT_GE(result->totalTime, 2 * best);
      EXPECT_LE(result->totalTime, allTicks - ticksBeforeRestart + 32) << "the race time started over";
    }
  }
}

TEST(Restart, TheLapCutShortIsNeverTheBestLapNorTheGhostCandidate) {
  GameFolder game;
  TrialRace trial(game, Laps(game, -1));
  int32_t lapAfter = 0;
  bool restarted = false;
  trial.Run([&](Race& race, HeadlessRace& r) {
    if (!restarted) {
      // Restart just short of the line on the first lap: the lap is dropped.
      if (race.track.checkpoints.ChecksLeft == 0 && race.clock.LapTime > 0) {
        r.keyboard.Press(Backspace);
        restarted = true;
      }
      return true;
    }
    if (race.restart.Restarts == 1) r.keyboard.Release(Backspace);
    EXPECT_EQ(race.clock.BestLapTime == kTimeCap, race.clock.LapsLeft == -1) << "no lap before the new one";
    if (race.clock.LapsLeft == -2) {
      lapAfter = race.clock.BestLapTime;
      return false;
    }
    return true;
  });
  ASSERT_TRUE(restarted);
  ASSERT_GT(lapAfter, 0);
  const auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->DecodeBest(TestTrackKey).second, lapAfter);
  const auto candidate = platform::ReadFileBytes(game.Path(CandidateFile));
  ASSERT_TRUE(candidate);
  const auto lap = shared::DecodeGhostLap(*candidate);
  ASSERT_TRUE(lap);
  EXPECT_EQ(lap->lapTime, lapAfter) << "the ghost candidate is the lap driven after the restart";
}

TEST(Restart, TheReboundKeyRestartsAndBackspaceThenDoesNot) {
  GameFolder game;
  auto ini = Laps(game, -1);
  ini.keyCodes[shared::RestartKeyIndex] = 'R';
  TrialRace trial(game, ini);
  long turns = 0;
  trial.Run([&](Race& race, HeadlessRace& r) {
    ++turns;
    if (turns == 200) r.keyboard.Press(Backspace);
    if (turns == 210) r.keyboard.Release(Backspace);
    if (turns == 220) EXPECT_EQ(race.restart.Restarts, 0) << "Backspace is not the restart key any more";
    if (turns == 230) r.keyboard.Press('R');
    if (turns == 260) r.keyboard.Release('R');  // held: one restart, not one a turn
    return turns < 280;
  });
  EXPECT_EQ(trial.run->race->restart.Restarts, 1);
}

// The ghost file as the first version wrote it: nothing after the poses.
void MakeGhostVersionOne(GameFolder& game) {
  auto bytes = *platform::ReadFileBytes(game.Path(GhostFile));
  const auto lap = *shared::DecodeGhostLap(bytes);
  bytes.resize(shared::GhostHeaderSize + lap.poses.size() * shared::GhostPoseSize);
  bytes[8] = 1;
  shared::PutLe32(bytes, shared::Crc32(bytes));
  game.WriteFile(GhostFile, bytes);
}

TEST(Split, AtEachCheckpointAndTheLineAgainstTheRecordGhost) {
  autopilot::Options careful;
  careful.cornering = 0.5f;
  careful.braking = 0.12f;
  struct Case {
    const char* name;
    autopilot::Options ghostDriver, driver;
    char sign;  // of every split
  };
  const Case cases[] = {{"slower than the ghost", {}, careful, '+'}, {"faster than the ghost", careful, {}, '-'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    const shared::GhostLap ghost = RecordLapAsGhost(game, c.ghostDriver);
    ASSERT_EQ(ghost.version, 2);
    ASSERT_EQ(ghost.checkpoints.size(), 1u) << "the fixture track has one checkpoint";
    TrialRace trial(game, Laps(game, 1, ghost.lapTime), c.driver);
    trial.Run();
    ASSERT_TRUE(trial.Traced("ghost of " + std::to_string(ghost.lapTime) + " ticks"));
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    const int32_t lap = result->DecodeBest(TestTrackKey).second;
    const auto splits = trial.Splits();
    ASSERT_EQ(splits.size(), 2u) << "the checkpoint's and the line's";
    EXPECT_EQ(splits[0].substr(0, 9), std::string("split 1 ") + c.sign);
    EXPECT_EQ(splits[1], "split 2 " + SplitText(lap - ghost.lapTime));
    EXPECT_EQ(splits[1][8], c.sign);
  }
}

TEST(Split, WithoutAGhostTheRacesFastestLapSoFarIsTheReference) {
  struct Case {
    const char* name;
    bool ghostFile;
    int ghostOption;
  };
  const Case cases[] = {{"no ghost file", false, 1}, {"the ghost option off", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    int32_t record = kTimeCap;
    if (c.ghostFile) record = RecordLapAsGhost(game).lapTime;
    auto ini = Laps(game, 2, record);
    ini.ghost = c.ghostOption;
    TrialRace trial(game, ini);
    trial.Run();
    const auto splits = trial.Splits();
    // The first lap has nothing to compare with: no split at all.
    ASSERT_EQ(splits.size(), 2u) << "only the second lap's";
    EXPECT_EQ(splits[0].substr(0, 8), "split 1 ");
    EXPECT_EQ(splits[1].substr(0, 8), "split 2 ");
  }
}

TEST(Split, AVersionOneGhostIsStillShownAndGivesTheLinesSplitOnly) {
  GameFolder game;
  const shared::GhostLap ghost = RecordLapAsGhost(game);
  MakeGhostVersionOne(game);
  TrialRace trial(game, Laps(game, 1, ghost.lapTime));
  trial.Run();
  EXPECT_TRUE(trial.Traced("ghost of " + std::to_string(ghost.lapTime) + " ticks")) << "the ghost is shown";
  const auto splits = trial.Splits();
  ASSERT_EQ(splits.size(), 1u);
  EXPECT_EQ(splits[0].substr(0, 8), "split 2 ");
}

TEST(Split, TextIsSignedSecondsAndHundredths) {
  const struct {
    int32_t ticks;
    const char* text;
  } cases[] = {
      {0, "+0.00"},         {108, "+0.42"},      {-274, "-1.07"},  {3200, "+12.50"},
      {-1, "-0.00"},        {1, "+0.00"},        {2, "+0.01"},     {256 * 75 + 3, "+75.01"},
      {-kTimeCap, "-599.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitText(c.ticks), c.text) << c.ticks;
}

}  // namespace
}  // namespace dravo::race
