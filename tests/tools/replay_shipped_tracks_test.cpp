// Every shipped track with every car: the good autopilot's lap, recorded as a
// replay and played back from the file, gives the same lap time and the same
// final car state to the bit. Prints what a minute of that driving costs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "autopilot.h"
#include "datagen_support.h"
#include "race/core/replay_player.h"
#include "race/core/replay_recorder.h"
#include "race/physics/snapshot.h"
#include "shared/medals.h"
#include "shared/replay.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;
namespace ap = race::autopilot;

// Records one autopilot lap, takes it through the replay's byte format and plays the decoded copy
// in a second race, then compares lap times and the final snapshots. Both races load the same
// track and get the same car file, so the replay is the sole source of the driving in the second.
// Cars count from 1, while the table of names counts from 0.
std::string CarFile(int car) { return "\\cars\\" + std::string(shared::MedalCarNames[car - 1]) + ".x"; }

class ReplayOnShippedTrack : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(ReplayOnShippedTrack, PlaysBackTheAutopilotsLapToTheBit) {
  const auto& [track, car] = GetParam();
  race::Race driven;
  ap::LoadTrackForDriving(driven, GameDir(), track);
  driven.settings.CarFileName = CarFile(car);
  // Recording has to be on before the lap is driven, since RecordedRace afterwards works from what
  // this race has kept.
  driven.replay.recording = true;
  ap::Options o;
  o.laps = 1;
  const ap::Result result = ap::DriveLaps(driven, static_cast<int16_t>(car), o);
  ASSERT_TRUE(result.completed) << result.failure;
  const auto recorded = race::RecordedRace(driven);
  ASSERT_TRUE(recorded);
  const auto bytes = shared::EncodeReplay(*recorded);
  const auto replay = shared::DecodeReplay(bytes);
  ASSERT_TRUE(replay);
  // Comparing before playback tells a loss in encoding or decoding from a difference in the
  // physics.
  EXPECT_EQ(replay->lapTimes, result.lapTimes);
  // Times are in 1/256 s. A lap of 7680 ticks is 30 s, half a minute, so 2048 bytes print as 4.0
  // KB a minute.
  std::printf("%-14s %-7s %.1f s driven, %zu bytes, %.1f KB a minute\n", track.c_str(),
              std::string(shared::MedalCarNames[car - 1]).c_str(), result.ticks / 256.0, bytes.size(),
              bytes.size() / 1024.0 / (result.ticks / 256.0 / 60.0));

  race::Race played;
  ap::LoadTrackForDriving(played, GameDir(), track);
  played.settings.CarFileName = CarFile(car);
  // This call drives the second race; the two comparisons below read the state it leaves behind.
  EXPECT_EQ(race::CheckReplay(played, *replay), "");
  EXPECT_EQ(played.replay.lapsEnded, result.lapTimes);
  EXPECT_EQ(race::SaveSnapshot(played), race::SaveSnapshot(driven));
}

INSTANTIATE_TEST_SUITE_P(Tracks, ReplayOnShippedTrack,
                         ::testing::Combine(::testing::ValuesIn(ShippedTracks()), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param);
                           // Test names may hold only letters, digits and underscores, and track
                           // names can contain spaces.
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n + "_" + std::string(shared::MedalCarNames[std::get<1>(info.param) - 1]);
                         });

}  // namespace
}  // namespace dravo::datagen
