// The generated application folder as a whole: the same bytes on every run,
// nothing rewritten that did not change, and the player's files left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "datagen_support.h"
#include "shared/mesh_scramble.h"
#include "shared/record_slot.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

std::map<std::string, std::vector<uint8_t>> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[std::filesystem::relative(e.path(), root).generic_string()] = ReadBytes(e.path());
  return files;
}

TEST(GameFolder, SameBytesEveryRunAndPlayerFilesKept) {
  const auto a = FreshDir("a"), b = FreshDir("b");
  Report first = Generate(OptionsFor(a));
  Generate(OptionsFor(b));
  auto snapA = Snapshot(a), snapB = Snapshot(b);
  ASSERT_EQ(snapA.size(), snapB.size());
  for (const auto& [name, bytes] : snapA) EXPECT_TRUE(snapB[name] == bytes) << name << " differs between runs";
  EXPECT_EQ(first.written, static_cast<int>(snapA.size()));
  EXPECT_EQ(first.tracks.size(), ShippedTracks().size());

  // A player's race: a new record on "desert" for car 2, settings and a
  // screenshot; the car file is left as the generator wrote it.
  const auto desert = a / "Maps" / "desert.race_map";
  auto track = ReadBytes(desert);
  const int16_t key = I16(track, 18);
  auto slot = shared::EncodeRecordSlot("Player", 9000, shared::RecordSlotKey(key, 2));
  std::memcpy(&track[36], slot.data(), 16);
  WriteBytes(desert, track);
  WriteBytes(a / "Kesh.ini", {'L', 'e', 'v', 'e', 'l', ',', '3'});
  WriteBytes(a / "screen.bmp", {'B', 'M', 1, 2, 3});
  const auto scrambledCar = ReadBytes(a / "Cars" / "Arrow.x");
  const auto before = std::filesystem::last_write_time(desert);

  Report again = Generate(OptionsFor(a));
  EXPECT_EQ(again.written, 0) << "a second run rewrote files";
  EXPECT_EQ(ReadBytes(desert), track);
  EXPECT_EQ(std::filesystem::last_write_time(desert), before);
  EXPECT_EQ(ReadBytes(a / "Kesh.ini"), (std::vector<uint8_t>{'L', 'e', 'v', 'e', 'l', ',', '3'}));
  EXPECT_EQ(ReadBytes(a / "screen.bmp"), (std::vector<uint8_t>{'B', 'M', 1, 2, 3}));
  EXPECT_EQ(ReadBytes(a / "Cars" / "Arrow.x"), scrambledCar);

  // A damaged track is rebuilt around its record block.
  track[68 + 100] = 99;
  WriteBytes(desert, track);
  Generate(OptionsFor(a));
  auto rebuilt = ReadBytes(desert);
  EXPECT_EQ(rebuilt[68 + 100], snapB["Maps/desert.race_map"][68 + 100]);
  EXPECT_TRUE(std::equal(rebuilt.begin() + 20, rebuilt.begin() + 68, track.begin() + 20));

  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
}

}  // namespace
}  // namespace dravo::datagen
