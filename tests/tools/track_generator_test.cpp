// The track generator: the same seed and choices give the same track, every
// layout is one the race accepts and a newcomer can lap, hairpins belong to
// the hard tracks, and a proven track comes with records and medal targets
// that fit its file.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "autopilot.h"
#include "datagen_support.h"
#include "shared/medals.h"
#include "track_proof.h"

namespace dravo::trackgen {
namespace {

namespace fs = std::filesystem;
namespace ap = race::autopilot;
using datagen::dgtest::GameDir;

Choices With(std::string_view set, Difficulty d = Difficulty::Medium, TrackSize size = TrackSize::Medium) {
  Choices c;
  c.textureSet = std::string(set);
  c.difficulty = d;
  c.size = size;
  return c;
}

std::vector<uint8_t> FileOf(uint64_t seed, const Choices& c) { return datagen::CompileTrack(GenerateLayout(seed, c).source, {}); }

TEST(TrackGenerator, TheSameSeedAndChoicesGiveTheSameBytes) {
  for (const auto& style : TextureStyles)
    for (uint64_t seed : {1ull, 77ull, 123456789ull}) {
      const Choices c = With(style.set, Difficulty::Hard, TrackSize::Large);
      EXPECT_EQ(FileOf(seed, c), FileOf(seed, c)) << style.set << " seed " << seed;
    }
}

// The layout is integer draws and plain float arithmetic: these files are the
// same on every machine. A change here is a change of every generated track
// (and of every player's track of the day): make it on purpose.
TEST(TrackGenerator, GeneratesTheSameFilesAsItAlwaysHas) {
  struct Case {
    uint64_t seed;
    Choices choices;
    uint32_t fingerprint;
  };
  const Case cases[] = {
      {1, With("summer", Difficulty::Easy, TrackSize::Small), 40946348u},
      {2, With("alpine", Difficulty::Medium, TrackSize::Medium), 4152852804u},
      {3, With("frost", Difficulty::Hard, TrackSize::Large), 3672705434u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shared::TrackFingerprint(FileOf(c.seed, c.choices)), c.fingerprint)
        << c.choices.textureSet << " seed " << c.seed;
}

TEST(TrackGenerator, OtherSeedsOrChoicesGiveOtherRoads) {
  std::set<std::string> roads;
  for (uint64_t seed = 1; seed <= 30; ++seed) roads.insert(RoadKey(GenerateLayout(seed, With("desert")).source));
  EXPECT_GE(roads.size(), 28u);
  EXPECT_NE(RoadKey(GenerateLayout(5, With("desert", Difficulty::Easy)).source),
            RoadKey(GenerateLayout(5, With("desert", Difficulty::Hard)).source));
}

TEST(TrackGenerator, RefusesATextureSetItDoesNotKnow) {
  EXPECT_THROW(GenerateLayout(1, With("moon")), std::invalid_argument);
}

TEST(TrackGenerator, NamesEveryChoiceBothWays) {
  for (Difficulty d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) EXPECT_EQ(DifficultyNamed(NameOf(d)), d);
  for (TrackSize s : {TrackSize::Small, TrackSize::Medium, TrackSize::Large}) EXPECT_EQ(SizeNamed(NameOf(s)), s);
  for (Amount a : {Amount::Few, Amount::Some, Amount::Many}) EXPECT_EQ(AmountNamed(NameOf(a)), a);
  EXPECT_EQ(DifficultyNamed("Hard"), std::nullopt);
  EXPECT_EQ(SizeNamed(""), std::nullopt);
}

TEST(TrackGenerator, HairpinsOnlyOnHardTracks) {
  int hardWithHairpins = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    EXPECT_EQ(GenerateLayout(seed, With("summer", Difficulty::Easy)).figures.hairpins, 0) << seed;
    EXPECT_EQ(GenerateLayout(seed, With("summer", Difficulty::Medium)).figures.hairpins, 0) << seed;
    hardWithHairpins += GenerateLayout(seed, With("summer", Difficulty::Hard)).figures.hairpins > 0;
  }
  EXPECT_GE(hardWithHairpins, 30);
}

TEST(TrackGenerator, MoreOfSomethingMeansMore) {
  Choices few = With("autumn"), many = With("autumn");
  few.buildings = few.trees = Amount::Few;
  many.buildings = many.trees = Amount::Many;
  int fewHouses = 0, manyHouses = 0, fewTrees = 0, manyTrees = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    const auto a = GenerateLayout(seed, few).figures, b = GenerateLayout(seed, many).figures;
    fewHouses += a.buildings, manyHouses += b.buildings, fewTrees += a.trees, manyTrees += b.trees;
  }
  EXPECT_GT(manyHouses, fewHouses * 2);
  EXPECT_GT(manyTrees, fewTrees * 3);
}

// 200 seeds over every texture set, size and difficulty: each layout passes
// the race's rules (GenerateLayout checks them) and a newcomer laps it without
// getting stuck, so the proof rarely has to move on to the next seed.
TEST(TrackGenerator, GeneratedLayoutsPassTheRulesAndTheNewcomersLap) {
  int passed = 0, tried = 0;
  std::vector<std::string> failures;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    const Choices c = With(TextureStyles[seed % TextureStyles.size()].set, static_cast<Difficulty>(seed % 3),
                           static_cast<TrackSize>((seed / 3) % 3));
    GeneratedTrack t = GenerateLayout(seed, c);
    ASSERT_NO_THROW(datagen::ValidateTrack(t.source)) << seed;
    const fs::path dir = datagen::dgtest::FreshDir("generated-" + std::to_string(seed));
    fs::create_directories(dir / "Maps");
    fs::create_directory_symlink(fs::path(GameDir()) / "Texture", dir / "Texture");
    datagen::dgtest::WriteBytes(dir / "Maps" / "g.race_map", datagen::CompileTrack(t.source, {}));
    race::Race race;
    ap::LoadTrackForDriving(race, dir, "g");
    ap::Options o = ap::Newcomer(seed);
    o.laps = 1;
    o.maxTicksPerLap = 3 * 60 * 256;
    const ap::Result r = ap::DriveLaps(race, 1, o);
    fs::remove_all(dir);
    ++tried;
    if (r.completed && r.recoveries == 0 && !r.leftField) ++passed;
    else failures.push_back(std::to_string(seed) + " (" + c.textureSet + ", " + std::string(NameOf(c.difficulty)) +
                            ", " + std::string(NameOf(c.size)) + "): " + (r.failure.empty() ? "stuck" : r.failure));
  }
  EXPECT_EQ(passed, tried) << ::testing::PrintToString(failures);
}

TEST(TrackGenerator, AProvenTrackHasItsRecordsAndMedalTargets) {
  int tried = 0;
  const auto t = GenerateProvenTrack(GameDir(), 42, With("lakeside"), 20, &tried);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->tried, tried);
  EXPECT_GE(t->seed, 42u);
  for (size_t car = 0; car < 3; ++car) {
    const int32_t author = t->proof.authorLaps[car];
    EXPECT_GT(author, 0);
    EXPECT_EQ(t->track.source.records[car].time, DesignRecord(author));
    EXPECT_GT(DesignRecord(author), author);
  }
  EXPECT_GT(t->proof.newcomerLap, t->proof.authorLaps[0]);
  const auto targets = shared::ParseMedalTargets(t->medals);
  ASSERT_TRUE(targets);
  EXPECT_EQ(targets->track, shared::TrackFingerprint(t->file));
  EXPECT_EQ(targets->cars[0], shared::MedalTimesFor(t->proof.authorLaps[0]));
  ASSERT_GE(t->picture.size(), 3u);
  EXPECT_EQ(t->picture[0], 0xFF);  // a JPEG
  EXPECT_EQ(t->picture[1], 0xD8);

  // Written under another name, the three files land together.
  const fs::path maps = datagen::dgtest::FreshDir("proven");
  EXPECT_EQ(WriteProvenTrack(maps, "my track", *t), "");
  EXPECT_EQ(datagen::dgtest::ReadBytes(maps / "my track.race_map"), t->file);
  EXPECT_TRUE(fs::exists(maps / "my track.jpg"));
  const auto medals = datagen::dgtest::ReadBytes(maps / "my track.medals");
  const std::string text(medals.begin(), medals.end());
  EXPECT_NE(text.find("my track"), std::string::npos);
  EXPECT_EQ(shared::ParseMedalTargets(text), targets);
  fs::remove_all(maps);
}

}  // namespace
}  // namespace dravo::trackgen
