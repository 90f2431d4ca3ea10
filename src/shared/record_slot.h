// The 16-byte scrambled record: a 12-character name and an int32 time. Both
// programs use it: the race for the best-time block of its result, the
// launcher for the three record slots of every track file.
//
// Position byte b(i) = low 8 bits of (i * RecordSlotMultiplier + key), i = 1..16.
// Time bytes 13..16 are XORed with b(i); name bytes 1..12 with b(i) and with
// the low byte of the negated time. Only the low byte of i*M + key matters, so
// the sum is formed without any overflow failure (as 16-bit wrap-around would).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravo::shared {

using RecordSlot = std::array<uint8_t, 16>;

// Fixed per-position multiplier of the scrambling (odd: all 16 position bytes differ).
inline constexpr int16_t RecordSlotMultiplier = 37;
// Fixed per-car addends of the track-record slot keys, cars 1..3.
inline constexpr std::array<int16_t, 3> RecordCarAddend = {71, 142, 213};
// Byte offsets of the record slots of cars 1..3 in a track file.
inline constexpr std::array<int, 3> RecordSlotOffset = {20, 36, 52};

// Slot key of car 1..3 for a track: TrackKey + k(car), wrapped to 16 bits.
int16_t RecordSlotKey(int16_t trackKey, int car);

// Name: spaces removed from both ends, cut to 12 characters, padded with spaces.
RecordSlot EncodeRecordSlot(std::string_view name, int32_t time, int16_t key);

// Never fails: damaged bytes give a garbled name and some time. The name comes
// back with spaces removed from both ends. A time whose top byte is 128 or more
// cannot be formed; it keeps the value of its three lower decoded bytes.
void DecodeRecordSlot(const RecordSlot& slot, int16_t key, std::string& name, int32_t& time);

}  // namespace dravo::shared
