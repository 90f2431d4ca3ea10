// Track records: reading and replacing a car's record in a track file, the
// time text, and the track paths a race result may name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "launcher/records/records.h"
#include "platform/system/files.h"
#include "shared/record_slot.h"
#include "support/race_harness.h"

namespace dravo::launcher {
namespace {

using dravo::testing::GameFolder;

// The key written into the track is also the one its slots are encoded with, so the file carries
// what a reader needs to decode them.
constexpr int16_t TrackKey = -700;
constexpr const char* Track = "\\Maps\\test.race_map";

// The test track holding a record for each car: "Ann" 2:00.00, "Bob" 2:10.00,
// "Cy" 2:20.00.
void WriteRecords(GameFolder& game) {
  auto track = dravo::testing::DefaultTrack();
  track.trackKey = TrackKey;
  // Times count 1/256 seconds: 30720 / 256 = 120 seconds, which is 2:00.00. The laps in the tests
  // below use the same unit.
  const std::pair<const char*, int32_t> records[3] = {{"Ann", 30720}, {"Bob", 33280}, {"Cy", 35840}};
  for (int car = 1; car <= 3; ++car) {
    auto slot = shared::EncodeRecordSlot(records[car - 1].first, records[car - 1].second,
                                         shared::RecordSlotKey(TrackKey, car));
    // A slot is 16 bytes and cars count from 1, so car 2 fills bytes 16 to 31 of the records.
    std::copy(slot.begin(), slot.end(), track.records.begin() + 16 * (car - 1));
  }
  game.WriteTrack("test", track);
}

// Takes the whole file, so that a test can compare it byte for byte before and after an update.
std::vector<uint8_t> TrackBytes(const GameFolder& game) {
  return platform::ReadFileBytes(game.Path("Maps/test.race_map")).value();
}

// The text is cut, not rounded to the nearest: 31000 / 256 is 121.09375 seconds, giving 2:01.09,
// and 255 stays at 0:00.99 instead of becoming 0:01.00.
TEST(TimeText, MinutesSecondsAndHundredthsRoundedDown) {
  const struct {
    int32_t time;
    const char* text;
  } cases[] = {
      {153344, "9:59.00"}, {30720, "2:00.00"},  {42240, "2:45.00"}, {31000, "2:01.09"},
      {0, "0:00.00"},      {153600, "10:00.00"}, {255, "0:00.99"},  {256 * 61 + 128, "1:01.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeToText(c.time), c.text) << c.time;
}

// Negative times and both ends of the 32-bit range have to get through the conversion. INT32_MIN
// matters on its own, as it has no positive counterpart in 32 bits. What the text says is left
// open.
TEST(TimeText, GarbledTimesStillGiveText) {
  for (int32_t t : {-1, -153344, INT32_MIN, INT32_MAX}) EXPECT_FALSE(TimeToText(t).empty()) << t;
}

TEST(TrackRecords, ReadsEachCarsRecord) {
  GameFolder game;
  WriteRecords(game);
  const struct {
    int car;
    const char* name;
    int32_t time;
  } cases[] = {{1, "Ann", 30720}, {2, "Bob", 33280}, {3, "Cy", 35840}};
  for (const auto& c : cases) {
    // The file was written as Maps/test.race_map, so this spelling checks that the lookup ignores
    // case even where the file system does not.
    auto record = ReadRecord(game.Root(), "\\MAPS\\Test.Race_Map", c.car);
    ASSERT_TRUE(record) << c.car;
    EXPECT_EQ(record->name, c.name);
    EXPECT_EQ(record->time, c.time);
  }
}

TEST(TrackRecords, NothingToReadGivesNoRecord) {
  GameFolder game;
  WriteRecords(game);
  // The records begin at byte 20 of the file, so car 2 has bytes 36 to 51 and car 3 has 52 to 67.
  // Sixty bytes hold the former in full and cut the latter.
  game.WriteFile("Maps/short.race_map", std::vector<uint8_t>(60, 0));  // ends inside car 3's slot
  EXPECT_FALSE(ReadRecord(game.Root(), "\\Maps\\missing.race_map", 1));
  EXPECT_FALSE(ReadRecord(game.Root(), "\\Maps\\short.race_map", 3));
  EXPECT_TRUE(ReadRecord(game.Root(), "\\Maps\\short.race_map", 2));
  // Cars run from 1 to 3; 0 and 4 would point at the 16 bytes before and after the three slots.
  EXPECT_FALSE(ReadRecord(game.Root(), Track, 0));
  EXPECT_FALSE(ReadRecord(game.Root(), Track, 4));
}

TEST(TrackRecords, OnlyAFasterLapReplacesTheRecord) {
  const struct {
    const char* name;
    int32_t lap;
    bool replaced;
  } cases[] = {
      {"slower", 33281, false},
      {"equal", 33280, false},
      {"one unit faster", 33279, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so a replaced record cannot become the time the next case has
    // to beat.
    GameFolder game;
    WriteRecords(game);
    int asked = 0;
    // A value that neither outcome gives: the call has to set the holder also when the old record
    // stands.
    std::string holder = "before";
    // The name comes from a callback, so the player is asked only once the lap has proved faster;
    // a tie with Bob's 33280 asks nothing.
    const bool rewritten = UpdateRecord(
        game.Root(), Track, 2, c.lap, [&] { return ++asked, std::string("Dee"); }, holder).rewritten;
    EXPECT_EQ(rewritten, c.replaced);
    EXPECT_EQ(asked, c.replaced ? 1 : 0);
    EXPECT_EQ(holder, c.replaced ? "Dee" : "Bob");
    auto record = ReadRecord(game.Root(), Track, 2);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, c.replaced ? "Dee" : "Bob");
    EXPECT_EQ(record->time, c.replaced ? c.lap : 33280);
  }
}

TEST(TrackRecords, ANewRecordForCarTwoChangesOnlyItsSixteenBytes) {
  GameFolder game;
  WriteRecords(game);
  const std::vector<uint8_t> before = TrackBytes(game);
  std::string holder;
  ASSERT_TRUE(UpdateRecord(game.Root(), Track, 2, 20000, [] { return std::string("Eve"); }, holder));
  const std::vector<uint8_t> after = TrackBytes(game);
  ASSERT_EQ(after.size(), before.size());
  bool changedInside = false;
  for (size_t i = 0; i < before.size(); ++i) {
    // Car 2's slot. Some bytes in it may keep their value by chance, so one difference is enough
    // here, while outside it none is allowed.
    if (i >= 36 && i <= 51) {
      changedInside |= after[i] != before[i];
      continue;
    }
    EXPECT_EQ(after[i], before[i]) << "byte " << i;
  }
  EXPECT_TRUE(changedInside);
  EXPECT_EQ(ReadRecord(game.Root(), Track, 1)->name, "Ann");
  EXPECT_EQ(ReadRecord(game.Root(), Track, 3)->time, 35840);
}

TEST(TrackRecords, ALongNameIsStoredAsItsFirstTwelveCharacters) {
  GameFolder game;
  WriteRecords(game);
  std::string holder;
  ASSERT_TRUE(UpdateRecord(game.Root(), Track, 1, 100, [] { return std::string("Maximilianus X"); }, holder));
  EXPECT_EQ(ReadRecord(game.Root(), Track, 1)->name, "Maximilianus");
  // The lap has to drop from 100 to 99, or the second name would not be stored.
  ASSERT_TRUE(UpdateRecord(game.Root(), Track, 1, 99, [] { return std::string("ABCDEFGHIJKLMNO"); }, holder));
  EXPECT_EQ(ReadRecord(game.Root(), Track, 1)->name, "ABCDEFGHIJKL");
}

// Either slash, a missing leading slash and other letter case are accepted, but Maps must be
// followed by one plain file name, with no further separator, drive colon, lone dot or dot-dot.
TEST(TrackPaths, OnlyFilesDirectlyInMapsAreTrackPaths) {
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"\\maps\\alpine.race_map", true},
      {"\\Maps\\Alpine.race_map", true},
      {"MAPS\\alpine.race_map", true},
      {"/maps/alpine.race_map", true},
      {"\\maps\\my track.race_map", true},
      {"\\maps\\..\\kesh.ini", false},
      {"\\maps\\..", false},
      {"\\..\\maps\\alpine.race_map", false},
      {"..\\..\\etc\\passwd", false},
      {"/etc/passwd", false},
      {"\\\\server\\maps\\alpine.race_map", false},
      {"c:\\maps\\alpine.race_map", false},
      {"\\maps\\c:alpine.race_map", false},
      {"\\maps\\sub\\alpine.race_map", false},
      {"\\cars\\arrow.x", false},
      {"\\maps\\", false},
      {"\\maps", false},
      {"", false},
      {"\\maps\\.", false},
      {"\\maps\\\\alpine.race_map", false},
      {"\\mapsx\\alpine.race_map", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTrackPathInsideMaps(c.path), c.inside) << c.path;
  // The length is given because a plain C string would end at the zero byte: 6 characters up to
  // the second backslash, then a, the zero, b and 9 for the extension make 18.
  EXPECT_FALSE(IsTrackPathInsideMaps(std::string("\\maps\\a\0b.race_map", 18)));
}

TEST(TrackPaths, UnsafePathsAreNeitherReadNorWritten) {
  GameFolder game;
  WriteRecords(game);
  // A real track with readable records, placed outside Maps, so that a refusal comes from the path
  // and not from a missing or broken file.
  game.WriteFile("Cars/fake.race_map", TrackBytes(game));
  const std::vector<uint8_t> before = platform::ReadFileBytes(game.Path("Cars/fake.race_map")).value();
  for (const char* path : {"\\Maps\\..\\Cars\\fake.race_map", "\\Cars\\fake.race_map"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ReadRecord(game.Root(), path, 1));
    std::string holder;
    int asked = 0;
    // A lap of 1 would beat Ann's 30720, so the path alone has to stop the write.
    EXPECT_FALSE(UpdateRecord(game.Root(), path, 1, 1, [&] { return ++asked, std::string("X"); }, holder));
    EXPECT_EQ(asked, 0);
  }
  EXPECT_EQ(platform::ReadFileBytes(game.Path("Cars/fake.race_map")).value(), before);
}

}  // namespace
}  // namespace dravo::launcher
