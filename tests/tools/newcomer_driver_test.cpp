// Every shipped track can be driven by a newcomer: a driver who reacts late,
// steers in taps and a little off the line and keeps to the road finishes
// three laps with every car, each lap within twice the good driver's.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "autopilot.h"
#include "datagen_support.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;
namespace ap = race::autopilot;

const char* CarName(int car) { return car == 1 ? "Arrow" : car == 2 ? "Spider" : "Vulcan"; }

ap::Result Drive(const std::string& track, int car, const ap::Options& o) {
  race::Race race;
  ap::LoadTrackForDriving(race, GameDir(), track);
  return ap::DriveLaps(race, static_cast<int16_t>(car), o);
}

double Worst(const ap::Result& slow, const ap::Result& fast) {
  double worst = 0;
  for (size_t lap = 0; lap < std::min(slow.lapTimes.size(), fast.lapTimes.size()); ++lap)
    worst = std::max(worst, static_cast<double>(slow.lapTimes[lap]) / fast.lapTimes[lap]);
  return worst;
}

class NewcomerOn : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(NewcomerOn, FinishesThreeLapsWithinTwiceTheGoodDriversLapTimes) {
  const auto& [track, car] = GetParam();
  ap::Options good;
  good.laps = 3;
  const ap::Result fast = Drive(track, car, good);
  ASSERT_TRUE(fast.completed) << track << ": the good driver: " << fast.failure;

  ap::Options o = ap::Newcomer();
  o.laps = 3;
  // Give up soon after a lap has clearly failed, to keep the test short.
  o.maxTicksPerLap = std::min(race::kTimeCap, 3 * *std::max_element(fast.lapTimes.begin(), fast.lapTimes.end()));
  const ap::Result slow = Drive(track, car, o);
  std::printf("%-14s %-7s laps", track.c_str(), CarName(car));
  for (size_t lap = 0; lap < slow.lapTimes.size(); ++lap)
    std::printf(" %.2f/%.2f", slow.lapTimes[lap] / 256.0, fast.lapTimes[lap] / 256.0);
  std::printf("  worst ratio %.2f  recoveries %d crashes %d off-road %.1f s crawling %.1f s\n",
              Worst(slow, fast), slow.recoveries, slow.crashes, slow.grassTicks / 256.0, slow.slowTicks / 256.0);
  ASSERT_TRUE(slow.completed) << track << " with the " << CarName(car) << ": " << slow.failure
                              << " after " << slow.lapTimes.size() << " laps";
  EXPECT_FALSE(slow.leftField);
  for (size_t lap = 0; lap < 3; ++lap) {
    EXPECT_LE(slow.lapTimes[lap], 2 * fast.lapTimes[lap])
        << track << " with the " << CarName(car) << ", lap " << lap + 1 << ": newcomer "
        << slow.lapTimes[lap] / 256.0 << " s, good driver " << fast.lapTimes[lap] / 256.0 << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, NewcomerOn,
                         ::testing::Combine(::testing::ValuesIn(ShippedTracks()), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param);
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n + "_" + CarName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace dravo::datagen
