// Medals: the targets an author lap sets, the medal a lap earns, and the
// targets file beside each track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/medals.h"
#include "shared/race_time.h"

namespace dravo::shared {
namespace {

// Lap times count 256 ticks to the second. The factor is applied first and the result moved up to
// the last tick of its hundredth: silver for 11210 is 14012.5, which shows 0:54.73, and 14013 is
// the last tick that still does. In the last row gold is 268.8 ticks, cut to 268 before it is
// shown, hence 0:01.04 and not 0:01.05.
TEST(MedalRule, EachTargetIsTheAuthorLapTimesItsFactorShownToTheHundredth) {
  // Author, gold (x1.05), silver (x1.25), bronze (x1.65) as the menu shows them.
  const struct {
    int32_t authorLap;
    std::array<const char*, 4> shown;
  } cases[] = {
      {11210, {"0:43.78", "0:45.97", "0:54.73", "1:12.25"}},
      {20192, {"1:18.87", "1:22.81", "1:38.59", "2:10.14"}},
      {8624, {"0:33.68", "0:35.37", "0:42.10", "0:55.58"}},
      {256, {"0:01.00", "0:01.04", "0:01.25", "0:01.64"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.authorLap);
    const auto times = MedalTimesFor(c.authorLap);
    ASSERT_TRUE(times);
    for (size_t i = 0; i < MedalRules.size(); ++i) {
      const int32_t target = times->Of(MedalRules[i].medal);
      EXPECT_EQ(TimeToText(target), c.shown[i]) << MedalRules[i].name;
      // The target is the slowest lap that shows that time: one tick more shows more.
      EXPECT_NE(TimeToText(target + 1), c.shown[i]) << MedalRules[i].name;
    }
    // Moving up within the hundredth can only loosen a target: an author lap of 256 gets 258,
    // which still shows 0:01.00.
    EXPECT_GE(times->Of(Medal::Author), c.authorLap) << "the author lap earns the author medal";
  }
}

// The bronze target decides whether a lap gets targets. For 92935 the product is 153342.75 and the
// target 153343, one tick below the cap; for 92936 it is 153344.4, which reaches the cap, so the
// whole set is withheld and not just bronze.
TEST(MedalRule, NoLapOrABronzePastTheTimeCapGivesNoTargets) {
  const struct {
    int32_t authorLap;
    bool targets;
  } cases[] = {{0, false}, {-256, false}, {1, true}, {92935, true}, {92936, false}, {kTimeCap, false}};
  for (const auto& c : cases) {
    const auto times = MedalTimesFor(c.authorLap);
    EXPECT_EQ(times.has_value(), c.targets) << c.authorLap;
    if (times) {
      EXPECT_LT(times->Of(Medal::Bronze), kTimeCap) << c.authorLap;
    }
  }
}

// Targets are inclusive, so a lap equal to one earns that medal. Zero and negative times lie below
// the author target too, so they have to be ruled out before any comparison or they would earn the
// best medal. The no-lap time earns nothing because bronze stays below the cap.
TEST(MedalRule, ALapEarnsTheBestMedalWhoseTargetItMeets) {
  const MedalTimes times = *MedalTimesFor(11210);  // 11210, 11770, 14013, 18498
  const struct {
    const char* lap;
    int32_t ticks;
    Medal medal;
  } cases[] = {
      {"faster than the author", 9000, Medal::Author},
      {"the author's own", 11210, Medal::Author},
      {"one tick slower than the author", 11211, Medal::Gold},
      {"on the gold target", 11770, Medal::Gold},
      {"just past gold", 11771, Medal::Silver},
      {"on the silver target", 14013, Medal::Silver},
      {"just past silver", 14014, Medal::Bronze},
      {"on the bronze target", 18498, Medal::Bronze},
      {"just past bronze", 18499, Medal::None},
      {"far slower", 100000, Medal::None},
      {"the race's no-lap time", kTimeCap, Medal::None},
      {"no time at all", 0, Medal::None},
      {"a damaged time", -5, Medal::None},
  };
  for (const auto& c : cases) EXPECT_EQ(MedalForLap(times, c.ticks), c.medal) << c.lap;
}

// Names match exactly, with no trimming and no change of case. Car types count from 1, which
// leaves 0 to mean an unknown car.
TEST(MedalRule, NamesAndCarsReadAsTheFilesWriteThem) {
  // Taken by reference because RuleOf must return a pointer into this very table; the address of a
  // copy would not match.
  for (const MedalRule& rule : MedalRules) {
    EXPECT_EQ(MedalFromName(rule.name), rule.medal);
    EXPECT_EQ(RuleOf(rule.medal), &rule);
  }
  for (const char* name : {"Gold", "none", "", "platinum", "gold "})
    EXPECT_FALSE(MedalFromName(name)) << name;
  EXPECT_EQ(RuleOf(Medal::None), nullptr);
  EXPECT_EQ(MedalCarType("arrow"), 1);
  EXPECT_EQ(MedalCarType("vulcan"), 3);
  EXPECT_EQ(MedalCarType("Arrow"), 0);
  EXPECT_EQ(MedalCarType("truck"), 0);
}

TrackMedalTargets Targets() {
  TrackMedalTargets t;
  t.track = 0x1a2b3c4d;
  // The index is the car type less one, so this is the arrow and cars[2] the vulcan. cars[1] stays
  // empty to cover a car without medals.
  t.cars[0] = MedalTimesFor(11210);
  t.cars[2] = MedalTimesFor(9000);
  return t;
}

TEST(MedalTargetsFile, ReadsBackWhatWasWrittenInTheSameBytesEveryTime) {
  const std::string text = FormatMedalTargets(Targets(), "summer day");
  EXPECT_EQ(text, FormatMedalTargets(Targets(), "summer day"));
  // The fingerprint is written as eight lowercase hex digits, with the first car's line directly
  // after it.
  EXPECT_NE(text.find("track, 1a2b3c4d\narrow, 11210, 11770, 14013, 18498\n"), std::string::npos) << text;
  EXPECT_EQ(ParseMedalTargets(text), Targets());
  const auto read = ParseMedalTargets(text);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->cars[1]) << "a car without a line has no medals";
}

TEST(MedalTargetsFile, ToleratesWindowsLineEndsCommentsAndEmptyLines) {
  // The reader takes hex digits in either case and blanks around a comma. It also keeps the times
  // as given: the rule would move a gold of 9450 up to 9451, the last tick showing 0:36.91, yet
  // 9450 is what comes back.
  const auto read =
      ParseMedalTargets("# made by hand\r\n\r\ntrack, 1A2B3C4D\r\n  \r\nvulcan ,9000, 9450,11250,14850\r\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->track, 0x1a2b3c4du);
  ASSERT_TRUE(read->cars[2]);
  EXPECT_EQ(read->cars[2]->Of(Medal::Gold), 9450);
}

TEST(MedalTargetsFile, ADamagedFileIsRefusedWhole) {
  // A valid file to which some cases add a single fault, so that the added line alone is the
  // reason for refusal. The oversized case adds a comment line, which would be accepted if it were
  // shorter.
  const std::string good = "track, 1a2b3c4d\narrow, 11210, 11770, 14013, 18498\n";
  const struct {
    const char* damage;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"no track line", "arrow, 11210, 11770, 14013, 18498\n"},
      {"two track lines", good + "track, 1a2b3c4d\n"},
      {"a short fingerprint", "track, 1a2b3c4\narrow, 11210, 11770, 14013, 18498\n"},
      {"a fingerprint that is no number", "track, 1a2b3c4g\n"},
      {"an unknown car", good + "truck, 11210, 11770, 14013, 18498\n"},
      {"a car twice", good + "arrow, 11210, 11770, 14013, 18498\n"},
      {"a time missing", "track, 1a2b3c4d\narrow, 11210, 11770, 14013\n"},
      {"a time too many", "track, 1a2b3c4d\narrow, 11210, 11770, 14013, 18498, 20000\n"},
      {"a time that is no number", "track, 1a2b3c4d\narrow, 11210, 11770, fast, 18498\n"},
      {"a negative time", "track, 1a2b3c4d\narrow, -1, 11770, 14013, 18498\n"},
      {"a time of zero", "track, 1a2b3c4d\narrow, 0, 11770, 14013, 18498\n"},
      {"a time at the cap", "track, 1a2b3c4d\narrow, 11210, 11770, 14013, 153344\n"},
      {"targets out of order", "track, 1a2b3c4d\narrow, 11770, 11210, 14013, 18498\n"},
      {"cut inside the last time", "track, 1a2b3c4d\narrow, 11210, 11770, 14013, 184"},
      {"an unknown line", good + "note, hello\n"},
      {"larger than any targets file", good + "#" + std::string(MaxMedalTargetsBytes, 'x') + "\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseMedalTargets(c.text)) << c.damage;
}

// The skipped area is bytes 20 to 67, 48 bytes or 16 for each of three cars. Driving a new record
// must leave the fingerprint alone, or the targets file would stop matching its track.
TEST(MedalTargetsFile, TheTrackFingerprintIgnoresOnlyTheRecordArea) {
  std::vector<uint8_t> track(5000);
  for (size_t i = 0; i < track.size(); ++i) track[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint32_t fingerprint = TrackFingerprint(track);
  auto records = track;
  for (size_t i = 20; i < 68; ++i) records[i] ^= 0x5a;  // new records for every car
  EXPECT_EQ(TrackFingerprint(records), fingerprint);
  // Bytes 19 and 68 are the direct neighbours of the skipped area, so a range that is off by one
  // at either end fails here.
  for (size_t at : {size_t{0}, size_t{18}, size_t{19}, size_t{68}, size_t{4000}}) {
    auto edited = track;
    edited[at] ^= 1;
    EXPECT_NE(TrackFingerprint(edited), fingerprint) << "byte " << at;
  }
  auto longer = track;
  longer.push_back(0);
  EXPECT_NE(TrackFingerprint(longer), fingerprint);
}

}  // namespace
}  // namespace dravo::shared
