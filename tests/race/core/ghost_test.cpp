// The ghost of the record lap in whole races: the candidate a record lap
// leaves, the replay in the next race, the files a race must ignore, and the
// option that hides it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "race/core/ghost.h"
#include "race/render/ghost_car.h"
#include "shared/ghost_lap.h"
#include "shared/splitmix.h"
#include "autopilot.h"
#include "ghost_race_fixture.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;
using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;

using namespace ghost_fixture;

// Runs a race on `ini` with the autopilot driving its laps (or, with
// `drive` false, standing in first gear until `watch` asks to quit);
// `watch` sees the race after every loop turn of the running race and
// returns false to quit with Escape and Y.
std::unique_ptr<HeadlessRace> RunRace(GameFolder& game, const shared::RaceIniValues& ini, bool drive,
                                      const std::function<bool(Race&)>& watch = {}) {
  game.WriteRaceIni(ini);
  auto run = std::make_unique<HeadlessRace>(game);
  run->window.maxPumps = 200000;  // about one tick of race time per loop turn
  std::unique_ptr<autopilot::Pilot> pilot;
  bool quitting = false;
  run->everyTurn = [&](HeadlessRace& r, long) {
    Race& race = *r.race;
    if (quitting) {
      PressQuit(r);
      return;
    }
    if (race.RaceStage != stage::Racing) return;
    if (watch && !watch(race)) {
      quitting = true;
      return;
    }
    if (drive) {
      if (!pilot) pilot = std::make_unique<autopilot::Pilot>(race, autopilot::Options{.laps = ini.lapCount});
      pilot->Decide(r.keyboard);
    } else {
      r.keyboard.Press(autopilot::key::GearUp);  // first gear starts the clock
    }
  };
  run->Run();
  run->everyTurn = nullptr;
  return run;
}


float Distance(const shared::GhostPose& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }
float Distance(const shared::GhostPose& a, const shared::GhostPose& b) { return Distance(a, b.x, b.z); }

// Drives one lap on a fresh folder and makes its candidate the track's ghost,
// as the launcher does when it stores the lap as the record.
shared::GhostLap RecordLapAsGhost(GameFolder& game) {
  RunRace(game, Laps(game, 1), true);
  auto lap = ReadGhost(game, CandidateFile);
  if (!lap) throw std::runtime_error("the first race left no ghost candidate");
  fs::rename(game.Path(CandidateFile), game.Path(GhostFile));
  return *lap;
}

// How many of the last frame's draws were of the ghost: translucent mesh parts.
int GhostDrawsThisFrame(const Race& race) {
  int n = 0;
  for (const gfx::DrawRecord& d : race.graphics.device->SceneDraws())
    if (d.mesh != 0 && d.state.opacity < 1.0f) ++n;
  return n;
}

TEST(GhostRace, ARecordLapLeavesACandidateOfTheFastestLapBesideTheTrack) {
  GameFolder game;
  RunRace(game, Laps(game, 2), true);
  const auto result = game.ReadResult();
  ASSERT_TRUE(result);
  ASSERT_EQ(result->stage, stage::Finished);
  const int32_t bestLap = result->DecodeBest(TestTrackKey).second;
  ASSERT_LT(bestLap, kTimeCap);

  const auto lap = ReadGhost(game, CandidateFile);
  ASSERT_TRUE(lap) << "no readable candidate";
  EXPECT_EQ(lap->lapTime, bestLap);
  EXPECT_EQ(lap->trackKey, TestTrackKey);
  EXPECT_EQ(lap->carType, 1);
  EXPECT_EQ(lap->ticksPerPose, shared::GhostTicksPerPose);
  EXPECT_NEAR(static_cast<double>(lap->lapSteps), bestLap, 32) << "steps and clock differ by a frame at most";
  ASSERT_EQ(lap->poses.size(), shared::GhostPoseCount(lap->lapSteps, lap->ticksPerPose));
  // A lap starts and ends at the start/finish cell (2 units wide).
  EXPECT_LT(Distance(lap->poses.front(), lap->poses.back()), 3.0f);
  EXPECT_FALSE(fs::exists(game.Path(GhostFile))) << "only the launcher makes the ghost";
  EXPECT_TRUE(fs::exists(game.Path("Maps/test.race_map")));
}

TEST(GhostRace, ARaceWithoutARecordLapLeavesNoCandidateNotEvenAnOldOne) {
  GameFolder game;
  game.WriteText(CandidateFile, "left by a race whose result was never read");
  const auto trackBefore = platform::ReadFileBytes(game.Path("Maps/test.race_map"));
  RunRace(game, Laps(game, 1, /*record=*/100), true);
  const auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stage, stage::Finished);
  EXPECT_GT(result->DecodeBest(TestTrackKey).second, 100);
  EXPECT_FALSE(fs::exists(game.Path(CandidateFile)));
  EXPECT_EQ(platform::ReadFileBytes(game.Path("Maps/test.race_map")), trackBefore) << "the track file is never written";
}

TEST(GhostRace, TheSecondRaceReplaysTheFirstLapWithinOnePoseOfItsRecordedPoses) {
  GameFolder game;
  const shared::GhostLap first = RecordLapAsGhost(game);
  ASSERT_GE(first.poses.size(), 3u);

  // The same driver drives the same lap again, now against its ghost. Each
  // frame of the first lap the ghost must stand within one pose's distance of
  // the recorded pose of that moment, and of the car itself.
  int framesCompared = 0, lapTwoStarts = 0, shownBeforeTheClock = 0, hiddenInItsLap = 0;
  std::vector<int64_t> stepsOffThePath, stepsAwayFromTheCar, lapTwoStartsElsewhere;
  RunRace(game, Laps(game, 2, first.lapTime), true, [&](Race& race) {
    const auto ghost = GhostPoseNow(race);
    const int64_t step = race.ghost.lapStep;
    if (step < 0) {
      shownBeforeTheClock += ghost.has_value();
      return true;
    }
    if (race.physics.Events.LapSounds == 1 && step <= shared::GhostTicksPerPose && ghost) {
      // A completed lap starts the ghost again from the line.
      ++lapTwoStarts;
      if (Distance(*ghost, first.poses[0]) > Distance(first.poses[0], first.poses[1]) + 1e-4f)
        lapTwoStartsElsewhere.push_back(step);
    }
    if (race.physics.Events.LapSounds != 0 || step > static_cast<int64_t>(first.lapSteps)) return true;
    if (!ghost) {
      ++hiddenInItsLap;
      return true;
    }
    const size_t i = std::min<size_t>(static_cast<size_t>(step) / first.ticksPerPose, first.poses.size() - 2);
    const float onePose = Distance(first.poses[i], first.poses[i + 1]) + 1e-4f;
    if (Distance(*ghost, first.poses[i]) > onePose) stepsOffThePath.push_back(step);
    if (Distance(*ghost, race.car.PosX, race.car.PosZ) > onePose) stepsAwayFromTheCar.push_back(step);
    ++framesCompared;
    return true;
  });
  EXPECT_GT(framesCompared, 100);
  EXPECT_EQ(shownBeforeTheClock, 0);
  EXPECT_EQ(hiddenInItsLap, 0);
  EXPECT_EQ(stepsOffThePath, std::vector<int64_t>{});
  EXPECT_EQ(stepsAwayFromTheCar, std::vector<int64_t>{});
  EXPECT_GE(lapTwoStarts, 1);
  EXPECT_EQ(lapTwoStartsElsewhere, std::vector<int64_t>{});
}

TEST(GhostRace, TheGhostStartsWithTheClockAndIsHiddenOnceItsLapIsOver) {
  GameFolder game;
  const shared::GhostLap first = RecordLapAsGhost(game);
  bool seenBefore = false, seenDuring = false, hiddenAfter = false;
  RunRace(game, Laps(game, -1, first.lapTime), false, [&](Race& race) {
    const auto ghost = GhostPoseNow(race);
    const int64_t step = race.ghost.lapStep;
    if (step < 0) seenBefore = seenBefore || ghost.has_value();
    else if (step <= static_cast<int64_t>(first.lapSteps)) seenDuring = seenDuring || ghost.has_value();
    else {
      hiddenAfter = !ghost.has_value();
      return false;
    }
    return true;
  });
  EXPECT_FALSE(seenBefore);
  EXPECT_TRUE(seenDuring);
  EXPECT_TRUE(hiddenAfter);
}

TEST(GhostRace, WithTheOptionOffNoGhostIsDrawn) {
  GameFolder game;
  const shared::GhostLap first = RecordLapAsGhost(game);
  for (int option : {1, 0}) {
    SCOPED_TRACE(option ? "ghost on" : "ghost off");
    auto ini = Laps(game, -1, first.lapTime);
    ini.ghost = option;
    int framesWithGhost = 0, frames = 0;
    RunRace(game, ini, false, [&](Race& race) {
      if (race.ghost.lapStep < 0) return true;
      const int draws = GhostDrawsThisFrame(race);
      if (draws > 0) {
        ++framesWithGhost;
        EXPECT_EQ(draws, 8) << "driver, lights, two body parts, four wheels";
      }
      // Off the start the ghost pulls away from the in-car eye and shows.
      return ++frames < 3000 && framesWithGhost < 100;
    });
    EXPECT_EQ(framesWithGhost > 0, option == 1) << framesWithGhost << " of " << frames;
  }
}

TEST(GhostCar, IsSeeThroughAndFadesOutNearTheEye) {
  const struct {
    float eyeDistance;
    float opacity;
  } cases[] = {{40.0f, GhostOpacity}, {GhostFadeFar, GhostOpacity}, {2.5f, GhostOpacity / 2},
               {GhostFadeNear, 0.0f}, {0.3f, 0.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GhostOpacityAt(c.eyeDistance), c.opacity) << c.eyeDistance;
  EXPECT_FLOAT_EQ(GhostOpacity, 0.4f);
}

// A ghost lap of this track, car and record, driving straight on from the
// start cell: a stand-in for a recorded lap.
shared::GhostLap MadeUpLap(int32_t lapTime) {
  shared::GhostLap lap;
  lap.trackKey = TestTrackKey;
  lap.carType = 1;
  lap.lapTime = lapTime;
  lap.lapSteps = static_cast<uint32_t>(lapTime);
  const size_t n = shared::GhostPoseCount(lap.lapSteps, lap.ticksPerPose);
  for (size_t i = 0; i < n; ++i) {
    shared::GhostPose p;
    p.z = -1 + 0.01f * static_cast<float>(i);
    p.x = -63;
    lap.poses.push_back(p);
  }
  return lap;
}

TEST(GhostRace, TruncatedForeignAndRandomByteGhostFilesAreIgnoredSilently) {
  constexpr int32_t Record = 3000;
  auto with = [](auto change) {
    shared::GhostLap lap = MadeUpLap(Record);
    change(lap);
    return shared::EncodeGhostLap(lap);
  };
  std::vector<uint8_t> random(5000);
  uint64_t seed = 7;
  for (uint8_t& b : random) b = static_cast<uint8_t>(shared::SplitMix64Next(seed));
  std::vector<uint8_t> truncated = with([](shared::GhostLap&) {});
  truncated.resize(truncated.size() / 2);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool shown;
  } cases[] = {
      {"the record's own ghost", with([](shared::GhostLap&) {}), true},
      {"truncated", truncated, false},
      {"another track", with([](shared::GhostLap& l) { l.trackKey = 5; }), false},
      {"another car", with([](shared::GhostLap& l) { l.carType = 2; }), false},
      {"another record", with([](shared::GhostLap& l) { l.lapTime = Record - 1; }), false},
      {"random bytes", random, false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteFile(GhostFile, c.bytes);
    bool shown = false;
    int frames = 0;
    auto run = RunRace(game, Laps(game, -1, Record), false, [&](Race& race) {
      shown = shown || GhostPoseNow(race).has_value() || GhostDrawsThisFrame(race) > 0;
      return ++frames < 60;
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(run->told.empty()) << "nothing is said about a ghost file";
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, stage::Finished);
    EXPECT_EQ(platform::ReadFileBytes(game.Path(GhostFile)), c.bytes) << "the race never writes the ghost";
  }
}

}  // namespace
}  // namespace dravo::race

namespace dravo::race {
namespace {

constexpr const char* OwnBestFile = "Maps/test.arrow.best.ghost";
constexpr const char* ImportedFile = "Maps/test.arrow.imported.ghost";

void WriteGhost(GameFolder& game, const char* file, shared::GhostLap lap) {
  ASSERT_TRUE(platform::WriteFileAtomically(game.Path(file), shared::EncodeGhostLap(lap)));
}

// The ghost choice of race.ini picks the lap: the record's only while it is
// the record, the own best and the imported lap whenever they are of this
// track and car.
TEST(GhostRace, EachGhostChoiceShowsItsOwnLap) {
  GameFolder game;
  const shared::GhostLap record = RecordLapAsGhost(game);
  shared::GhostLap own = record, imported = record;
  own.lapTime += 100;
  imported.lapTime += 200;
  WriteGhost(game, OwnBestFile, own);
  WriteGhost(game, ImportedFile, imported);
  const struct {
    shared::GhostChoice choice;
    int32_t recordToBeat;
    std::optional<int32_t> shown;
  } cases[] = {
      {shared::GhostChoice::Off, record.lapTime, std::nullopt},
      {shared::GhostChoice::Record, record.lapTime, record.lapTime},
      {shared::GhostChoice::Record, record.lapTime - 1, std::nullopt},  // a record since beaten
      {shared::GhostChoice::OwnBest, record.lapTime - 1, own.lapTime},
      {shared::GhostChoice::Imported, record.lapTime - 1, imported.lapTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    auto ini = Laps(game, -1, c.recordToBeat);
    ini.ghost = static_cast<int>(c.choice);
    std::optional<int32_t> shown;
    RunRace(game, ini, false, [&](Race& race) {
      if (race.ghost.replay) shown = race.ghost.replay->lapTime;
      return false;
    });
    EXPECT_EQ(shown, c.shown);
  }
  // A lap of another layout of the track (its key) is no lap to show.
  imported.trackKey = TestTrackKey + 1;
  WriteGhost(game, ImportedFile, imported);
  auto ini = Laps(game, -1);
  ini.ghost = static_cast<int>(shared::GhostChoice::Imported);
  bool shown = false;
  RunRace(game, ini, false, [&](Race& race) {
    shown = race.ghost.replay.has_value();
    return false;
  });
  EXPECT_FALSE(shown);
}

// Every race that drives a lap faster than the player's own best keeps it
// as the own best, record or not; a slower one leaves it.
TEST(GhostRace, TheOwnBestLapIsKeptWhetherOrNotItIsARecord) {
  GameFolder game;
  RunRace(game, Laps(game, 1, /*record=*/100), true);  // no record
  const auto first = ReadGhost(game, OwnBestFile);
  ASSERT_TRUE(first) << "the first lap is the own best";
  EXPECT_FALSE(fs::exists(game.Path(CandidateFile)));
  const auto result = game.ReadResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(first->lapTime, result->DecodeBest(TestTrackKey).second);

  const struct {
    const char* what;
    int32_t lapTime;
    int16_t trackKey;
    bool replaced;
  } cases[] = {
      {"a faster own best stays", 1, TestTrackKey, false},
      {"a slower one is replaced", first->lapTime + 500, TestTrackKey, true},
      {"one of another layout is replaced", 1, TestTrackKey + 1, true},
  };
  for (const auto& c : cases) {
    shared::GhostLap old = *first;
    old.lapTime = c.lapTime;
    old.trackKey = c.trackKey;
    WriteGhost(game, OwnBestFile, old);
    RunRace(game, Laps(game, 1, 100), true);
    const auto now = ReadGhost(game, OwnBestFile);
    ASSERT_TRUE(now) << c.what;
    EXPECT_EQ(now->lapTime, c.replaced ? first->lapTime : c.lapTime) << c.what;
  }
}

}  // namespace
}  // namespace dravo::race
