// The medal targets the build made for every shipped track and car
// (Maps/<track>.medals of the game folder) fit the track file and hold what
// the rule promises: the good autopilot sets the author time (so it earns
// gold and author), and a newcomer earns at least bronze.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "autopilot.h"
#include "datagen_support.h"
#include "medal_times.h"
#include "platform/system/files.h"
#include "shared/medals.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;
namespace ap = race::autopilot;
using shared::Medal;

// Gives nothing when either file is missing, the targets do not parse, or their fingerprint
// belongs to another state of the track. Cars count from 1, so car 3 reads entry 2.
std::optional<shared::MedalTimes> ShippedTargets(const std::string& track, int car) {
  const auto text = platform::ReadFileBytes(GameDir() / "Maps" / (track + ".medals"));
  const auto trackFile = platform::ReadFileBytes(GameDir() / "Maps" / (track + ".race_map"));
  if (!text || !trackFile) return std::nullopt;
  const auto targets = shared::ParseMedalTargets(std::string(text->begin(), text->end()));
  if (!targets || targets->track != shared::TrackFingerprint(*trackFile)) return std::nullopt;
  return targets->cars[static_cast<size_t>(car - 1)];
}

// Needs at least one lap time, as the minimum of an empty list cannot be read; the test asserts
// that the drive completed first.
int32_t BestLap(const ap::Result& r) { return *std::min_element(r.lapTimes.begin(), r.lapTimes.end()); }

const char* CarName(int car) { return car == 1 ? "Arrow" : car == 2 ? "Spider" : "Vulcan"; }

// The parameter is a track name and a car number from 1 to 3.
class MedalsOn : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(MedalsOn, TheGoodAutopilotSetsTheAuthorTimeAndANewcomerEarnsBronze) {
  const auto& [track, car] = GetParam();
  const auto targets = ShippedTargets(track, car);
  ASSERT_TRUE(targets) << track << " with the " << CarName(car) << " has no medal targets that fit its track";

  // Drives the laps again on the shipped track, so the stored targets are held against a fresh
  // result.
  const medals::AuthorDrive author = medals::DriveAuthorLaps(GameDir(), track, car);
  ASSERT_TRUE(author.bestLap) << author.result.failure;
  EXPECT_EQ(shared::MedalForLap(*targets, *author.bestLap), Medal::Author);
  // Compared as text, so a difference too small to show in the printed time passes.
  EXPECT_EQ(shared::TimeToText(*author.bestLap), shared::TimeToText(targets->Of(Medal::Author)))
      << "the author time is the good autopilot's best lap as shown";

  race::Race race;
  ap::LoadTrackForDriving(race, GameDir(), track);
  ap::Options newcomer = ap::Newcomer();
  // Only the best of the three laps counts for the medal.
  newcomer.laps = 3;
  const ap::Result slow = ap::DriveLaps(race, static_cast<int16_t>(car), newcomer);
  ASSERT_TRUE(slow.completed) << slow.failure;
  const Medal earned = shared::MedalForLap(*targets, BestLap(slow));
  // The factor in brackets is the newcomer's best lap over the author's: x1.250 means a quarter
  // slower.
  std::printf("%-14s %-7s author %s  gold %s  silver %s  bronze %s  newcomer %s (x%.3f): %s\n", track.c_str(),
              CarName(car), shared::TimeToText(targets->Of(Medal::Author)).c_str(),
              shared::TimeToText(targets->Of(Medal::Gold)).c_str(),
              shared::TimeToText(targets->Of(Medal::Silver)).c_str(),
              shared::TimeToText(targets->Of(Medal::Bronze)).c_str(),
              shared::TimeToText(BestLap(slow)).c_str(), static_cast<double>(BestLap(slow)) / *author.bestLap,
              std::string(shared::RuleOf(earned) ? shared::RuleOf(earned)->name : "none").c_str());
  // Relies on the order of Medal's values: better medals compare greater, and no medal compares
  // below Bronze.
  EXPECT_GE(earned, Medal::Bronze) << "the newcomer's best lap " << shared::TimeToText(BestLap(slow));
}

// Six tracks by three cars make 18 tests, each with its own pair of drives.
INSTANTIATE_TEST_SUITE_P(Tracks, MedalsOn,
                         ::testing::Combine(::testing::ValuesIn(ShippedTracks()), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                           // Test names may not contain spaces, so "summer day" with car 2 becomes
                           // summer_day_Spider.
                           std::string n = std::get<0>(info.param);
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n + "_" + CarName(std::get<1>(info.param));
                         });

// Repeats the whole path from drive to file text for one track. The bytes can only match if the
// autopilot drives the same laps on every run, so this also catches chance or leftover state
// creeping into the simulation.
TEST(MedalTargets, TheSameTrackGivesTheSameFileBytesAsTheBuildMade) {
  const std::string track = "frost and sun";
  // Filled in car order, car 1 in entry 0, the same order in which ShippedTargets reads the cars
  // back.
  std::array<medals::AuthorDrive, 3> drives;
  for (int car = 1; car <= 3; ++car)
    drives[static_cast<size_t>(car - 1)] = medals::DriveAuthorLaps(GameDir(), track, car);
  const std::string text =
      shared::FormatMedalTargets(medals::TargetsFromDrives(GameDir(), track, drives), track);
  const auto shipped = platform::ReadFileBytes(GameDir() / "Maps" / (track + ".medals"));
  ASSERT_TRUE(shipped);
  EXPECT_EQ(text, std::string(shipped->begin(), shipped->end()));
}

}  // namespace
}  // namespace dravo::datagen
