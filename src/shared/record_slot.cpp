/*
 * Scrambles a name and a time into 16 bytes and back by XOR with position bytes made from the key.
 * The name also depends on the time, so decoding has to recover the time first; a wrong key
 * garbles both.
 */
#include "shared/record_slot.h"

#include "shared/settings_line.h"

namespace dravo::shared {

namespace {

uint8_t PositionByte(int i, int16_t key) {
  return static_cast<uint8_t>((i * int32_t{RecordSlotMultiplier} + int32_t{key}) & 0xFF);
}

}  // namespace

int16_t RecordSlotKey(int16_t trackKey, int car) {
  int32_t k = (car >= 1 && car <= 3) ? RecordCarAddend[car - 1] : 0;
  // Added as int32 and then wrapped: 32767 + 71 becomes -32698. A car outside 1..3 adds nothing.
  return static_cast<int16_t>(static_cast<uint16_t>(int32_t{trackKey} + k));
}

RecordSlot EncodeRecordSlot(std::string_view name, int32_t time, int16_t key) {
  RecordSlot slot;
  slot.fill(' ');
  std::string_view trimmed = TrimSpaces(name);
  for (size_t i = 0; i < trimmed.size() && i < 12; ++i) slot[i] = static_cast<uint8_t>(trimmed[i]);
  uint32_t t = static_cast<uint32_t>(time);
  for (int b = 0; b < 4; ++b) slot[12 + b] = static_cast<uint8_t>(t >> (8 * b));
  for (int i = 13; i <= 16; ++i) slot[i - 1] ^= PositionByte(i, key);
  // Taken from the plain time, not the scrambled bytes: 31000 is 0x7918, so n is 0xE8.
  uint8_t n = static_cast<uint8_t>(0u - t);
  for (int i = 1; i <= 12; ++i) slot[i - 1] ^= static_cast<uint8_t>(n ^ PositionByte(i, key));
  return slot;
}

void DecodeRecordSlot(const RecordSlot& slot, int16_t key, std::string& name, int32_t& time) {
  uint8_t plain[4];
  for (int i = 13; i <= 16; ++i) plain[i - 13] = slot[i - 1] ^ PositionByte(i, key);
  // Joins the upper three bytes first; a stored -1 stops there and reads back as 16777215.
  uint32_t t = uint32_t{plain[3]} << 16 | uint32_t{plain[2]} << 8 | plain[1];
  if (plain[3] < 128) t = t << 8 | plain[0];  // otherwise the last step would overflow
  time = static_cast<int32_t>(t);
  uint8_t n = static_cast<uint8_t>(0u - t);
  std::string text(12, ' ');
  for (int i = 1; i <= 12; ++i)
    text[i - 1] = static_cast<char>(slot[i - 1] ^ PositionByte(i, key) ^ n);
  name = std::string(TrimSpaces(text));
}

}  // namespace dravo::shared
