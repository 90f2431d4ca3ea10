/*
 * Tells a test drive's result from others by decoding the name in its record slot, first with the
 * track's key, then with 0.
 */
#include "shared/race_result.h"

#include <algorithm>
#include <string>

#include "shared/record_slot.h"

namespace dravo::shared {

bool IsTestDriveResult(const std::vector<uint8_t>& result, int16_t trackKey) {
  if (result.size() < RaceResultHeaderSize) return false;
  RecordSlot block{};
  // Skips stage and car, two bytes each.
  std::copy_n(result.begin() + 4, block.size(), block.begin());
  for (const int16_t key : {trackKey, int16_t{0}}) {
    std::string name;
    int32_t time = 0;
    DecodeRecordSlot(block, key, name, time);
    if (name == TestDriveBlockName) return true;
  }
  return false;
}

}  // namespace dravo::shared
