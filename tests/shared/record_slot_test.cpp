/*
 * Checks the 16-byte slot that holds a record: twelve bytes of name, then four of time, scrambled
 * with a 16-bit key. Encoding and decoding need the same key, and a wrong one gives garbled values
 * instead of an error. The name bytes also depend on the time, so the time has to be decoded
 * first.
 */
#include "shared/record_slot.h"

#include <gtest/gtest.h>

namespace dravo::shared {
namespace {

// Names lose blanks at both ends and are cut to twelve characters.
TEST(RecordSlot, RoundTripsNameAndTime) {
  struct Case {
    const char* name;
    int32_t time;
    int16_t key;
    const char* decoded;
  };
  const Case cases[] = {
      {"BestTime", 153344, 0, "BestTime"},
      {"  Anna  ", 30720, 300, "Anna"},
      {"A fifteen chars", 1, -5, "A fifteen ch"},
      {"", 0, 32767, ""},
      {"Max", 0x7FFFFF, -32768, "Max"},
  };
  for (const auto& c : cases) {
    RecordSlot slot = EncodeRecordSlot(c.name, c.time, c.key);
    std::string name;
    // Starts at -1 so that the case with time 0 shows the value was really written.
    int32_t time = -1;
    DecodeRecordSlot(slot, c.key, name, time);
    EXPECT_EQ(name, c.decoded) << c.name;
    EXPECT_EQ(time, c.time) << c.name;
  }
}

TEST(RecordSlot, BytesFollowTheScramblingRule) {
  const int16_t key = 1234;
  const int32_t time = 0x00025700;
  RecordSlot slot = EncodeRecordSlot("BestTime", time, key);
  const std::string plain = "BestTime    ";
  // The low byte of the negated time: 5000 is 0x1388 and gives 0x78, while the time used here ends
  // in 00 and gives 0.
  uint8_t n = static_cast<uint8_t>(0u - static_cast<uint32_t>(time));
  for (int i = 1; i <= 16; ++i) {
    uint8_t b = static_cast<uint8_t>(i * RecordSlotMultiplier + key);
    uint8_t plainByte = i <= 12 ? static_cast<uint8_t>(plain[i - 1])
                                : static_cast<uint8_t>(time >> (8 * (i - 13)));
    // The time bytes leave out n, since a reader can only work out n once it has the time.
    uint8_t expected = i <= 12 ? plainByte ^ b ^ n : plainByte ^ b;
    EXPECT_EQ(slot[i - 1], expected) << "position " << i;
  }
}

TEST(RecordSlot, OtherKeyGarblesAndTimeChangesNameBytes) {
  RecordSlot slot = EncodeRecordSlot("BestTime", 5000, 10);
  std::string name;
  int32_t time = 0;
  DecodeRecordSlot(slot, 11, name, time);
  EXPECT_NE(name, "BestTime");
  EXPECT_NE(time, 5000);
  RecordSlot other = EncodeRecordSlot("BestTime", 5001, 10);
  EXPECT_NE(std::vector<uint8_t>(slot.begin(), slot.begin() + 12),
            std::vector<uint8_t>(other.begin(), other.begin() + 12));
}

// With a top byte of 0x80 the decoder returns the upper three bytes moved down by one: 0x80123456
// becomes 0x801234, and the 0x56 is dropped.
TEST(RecordSlot, TopByteOf128OrMoreKeepsTheLowerThreeBytes) {
  RecordSlot slot = EncodeRecordSlot("X", static_cast<int32_t>(0x80123456u), 7);
  std::string name;
  int32_t time = 0;
  DecodeRecordSlot(slot, 7, name, time);
  EXPECT_EQ(time, 0x801234);
}

TEST(RecordSlot, CarKeysAddTheCarAddendWithWrapAround) {
  EXPECT_EQ(RecordSlotKey(100, 1), 100 + RecordCarAddend[0]);
  EXPECT_EQ(RecordSlotKey(100, 3), 100 + RecordCarAddend[2]);
  EXPECT_EQ(RecordSlotKey(32767, 1), static_cast<int16_t>(-32768 + RecordCarAddend[0] - 1));
  // Only the low byte of the key enters the scrambling, so keys that differ just above it would
  // scramble two cars alike.
  EXPECT_NE(RecordSlotKey(0, 1) & 0xFF, RecordSlotKey(0, 2) & 0xFF);
  EXPECT_NE(RecordSlotKey(0, 2) & 0xFF, RecordSlotKey(0, 3) & 0xFF);
}

}  // namespace
}  // namespace dravo::shared
