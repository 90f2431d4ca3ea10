// The result form of race.ini, which the race leaves for the program it
// starts when it ends: stage (int16), car 1..3 (int16), the best-time block
// (a 16-byte record slot keyed with the raced track's TrackKey), the total
// time (int32, -1 when laps remained), then the track path as race.ini named
// it. All little-endian.
//
// The block's name tells whose result it is. A race from the menu writes
// RaceResultBlockName and the launcher keeps its lap as a record, medal and
// progress. A test drive from the track editor writes TestDriveBlockName: the
// track may still change under the lap, so its time counts for nothing; the
// editor shows it and takes the file away, and a launcher that finds one
// (the editor never came back) drops it without a word.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dravo::shared {

inline constexpr std::string_view RaceResultBlockName = "BestTime";
inline constexpr std::string_view TestDriveBlockName = "TestDrive";
// Stage, car, block and total time: the bytes before the track path.
inline constexpr size_t RaceResultHeaderSize = 24;

// True when `result` is a test drive's result: its block decodes to
// TestDriveBlockName with `trackKey` (the raced track file's TrackKey) or
// with 0 (a race that failed before it read the track).
bool IsTestDriveResult(const std::vector<uint8_t>& result, int16_t trackKey);

}  // namespace dravo::shared
