// The sent lap's file: what goes in comes out, and a file that is damaged,
// cut short, over its limits or of another kind is refused whole.
#include "shared/replay_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/ghost_lap.h"

namespace dravo::shared {
namespace {

ReplayPackage Sample() { return {"summer day", "Anna", {1, 2, 3, 4, 5}}; }

// The CRC made right again after a change, so the change itself is what is refused.
std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() - 4);
  const uint32_t crc = Crc32(bytes);
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(crc >> (8 * b)));
  return bytes;
}

TEST(ReplayPackage, ASentLapReadsBackAsItWasWritten) {
  const auto bytes = EncodeReplayPackage(Sample());
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(LooksLikeReplayPackage(*bytes));
  EXPECT_EQ(DecodeReplayPackage(*bytes), Sample());
}

TEST(ReplayPackage, PartsOutsideTheirLimitsAreNotWritten) {
  const struct {
    const char* what;
    ReplayPackage package;
  } cases[] = {
      {"no track name", {"", "Anna", {1}}},
      {"a track name longer than a file name", {std::string(247, 't'), "Anna", {1}}},
      {"no holder", {"alpine", "", {1}}},
      {"a holder longer than a record keeps", {"alpine", "Thirteen char", {1}}},
      {"a line break in the holder", {"alpine", "An\nna", {1}}},
      {"no replay", {"alpine", "Anna", {}}},
  };
  for (const auto& c : cases) EXPECT_FALSE(EncodeReplayPackage(c.package)) << c.what;
}

TEST(ReplayPackage, DamagedShortAndForeignFilesAreRefused) {
  const std::vector<uint8_t> good = *EncodeReplayPackage(Sample());
  auto changed = [&](size_t at, uint8_t value, bool reseal) {
    auto b = good;
    b[at] = value;
    return reseal ? Resealed(b) : b;
  };
  const size_t holderLength = 12 + 10;  // after the magic, version, name length and "summer day"
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"a byte flipped", changed(15, good[15] ^ 1, false)},
      {"another version", changed(8, 2, true)},
      {"another magic", changed(0, 'X', true)},
      {"a holder length past the end", changed(holderLength, 200, true)},
      {"a control character in the holder", changed(holderLength + 1, 7, true)},
      {"a zero track name length", changed(10, 0, true)},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 5)},
      {"a byte after the end",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }()},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeReplayPackage(c.bytes)) << c.what;
  // A sent track is no sent lap.
  const std::vector<uint8_t> track = {'D', 'R', 'V', 'T', 'R', 'A', 'C', 'K', 1, 0};
  EXPECT_FALSE(LooksLikeReplayPackage(track));
}

}  // namespace
}  // namespace dravo::shared
