// Whole races through the race routine, driven by the autopilot on the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "autopilot.h"
#include "../../support/race_harness.h"

namespace dravo::race::testing {
namespace {

using dravo::testing::GameFolder;
using dravo::testing::HeadlessRace;

TEST(WholeRace, TwoDrivenLapsReportTheRaceTimeAndTheBestLap) {
  for (bool autoGear : {true, false}) {
    SCOPED_TRACE(autoGear ? "automatic" : "manual");
    GameFolder game;
    auto ini = game.DefaultRaceIni();
    ini.lapCount = 2;
    ini.autoGear = autoGear ? 1 : 0;
    game.WriteRaceIni(ini);
    HeadlessRace run(game);
    // The loop is bounded by this count, so it must leave room for two full laps as well as the
    // turns before the race stage begins.
    run.window.maxPumps = 200000;  // about one tick of race time per loop turn
    std::unique_ptr<autopilot::Pilot> pilot;
    int32_t bestLap = kTimeCap, lapStart = 0;
    int laps = 0;
    run.everyTurn = [&](HeadlessRace& r, long) {
      Race& race = *r.race;
      if (race.RaceStage != stage::Racing) return;
      // Built on the first turn in the racing stage and kept for later turns. If that stage is not
      // reached it stays null, which the ASSERT after Run catches.
      if (!pilot) pilot = std::make_unique<autopilot::Pilot>(race, autopilot::Options{.laps = 2});
      if (race.physics.Events.LapSounds > laps) {  // a lap ended in the frame just run
        laps = race.physics.Events.LapSounds;
        // A lap is measured as a difference of TotalTime readings, because LapTime is back at 0
        // once a lap has ended. With ends at 5000 and 9800 the laps are 5000 and 4800, and the
        // best is 4800.
        bestLap = std::min(bestLap, race.clock.TotalTime - lapStart);
        lapStart = race.clock.TotalTime;
      }
      pilot->Decide(r.keyboard);
    };
    EXPECT_EQ(run.Run(), 0);
    ASSERT_TRUE(pilot && pilot->HasRoute());
    // This needs the callback not to have counted the final lap: lapStart would then equal
    // TotalTime and the difference would be 0.
    bestLap = std::min(bestLap, run.race->clock.TotalTime - lapStart);  // the last lap
    const auto result = game.ReadResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stage, stage::Finished);
    EXPECT_EQ(run.race->clock.LapsLeft, 0);
    EXPECT_GT(result->totalTime, 0);
    EXPECT_LT(result->totalTime, kTimeCap);
    EXPECT_EQ(result->totalTime, run.race->clock.TotalTime);
    EXPECT_EQ(result->DecodeBest(2), std::make_pair(std::string("BestTime"), bestLap));
    EXPECT_EQ(run.race->physics.Events.LapSounds, 2);
  }
}

}  // namespace
}  // namespace dravo::race::testing
