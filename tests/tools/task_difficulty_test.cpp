// The task races are winnable with room to spare: the headless driver, with
// the task's car and laps, beats each time to beat by 5 to 25 per cent.
#include <gtest/gtest.h>

#include "autopilot.h"
#include "datagen_support.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

class TaskRace : public ::testing::TestWithParam<Task> {};

TEST_P(TaskRace, AutopilotBeatsTheTimeToBeatByAFairMargin) {
  const Task& task = GetParam();
  for (uint64_t seed : {1u, 7u}) {
    race::Race race;
    race::autopilot::LoadTrackForDriving(race, GameDir(), task.track);
    race::autopilot::Options o;
    o.laps = task.laps;
    o.seed = seed;
    auto r = race::autopilot::DriveLaps(race, static_cast<int16_t>(task.car), o);
    ASSERT_TRUE(r.completed) << task.track << ": " << r.failure;
    const double share = static_cast<double>(r.raceTime) / task.controlTime;
    EXPECT_LE(share, 0.95) << task.track << " is too hard: " << r.raceTime / 256.0 << " s";
    EXPECT_GE(share, 0.75) << task.track << " is too easy: " << r.raceTime / 256.0 << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TaskRace, ::testing::ValuesIn(Tasks()), [](const auto& info) {
  std::string n = info.param.track;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

}  // namespace
}  // namespace dravo::datagen
