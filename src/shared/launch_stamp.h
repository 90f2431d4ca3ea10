// The launch stamp in race.ini's "Dravo" line: proof that the launcher wrote
// the settings moments before the race program started.
//
// Form: stamp = t * 16384 + h, where t is the second of the (UTC) day at which
// the file was written (0..86399) and h is a 14-bit keyed checksum over t and
// every other line of the file, exactly as written. The race program accepts
// the stamp when the checksum matches the file it read and t lies at most
// LaunchStampMaxAgeSeconds before the current second of the day (wrapping at
// midnight). A stale, copied or hand-edited file fails the check.
//
// The key is built into both programs: it is a tamper check against casual
// edits and leftover files, not a secret, and gives no protection against
// anyone who reads this source.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dravo::shared {

inline constexpr std::string_view LaunchStampKey = "Dravo race hand-off 3f9c2a71";
inline constexpr int LaunchStampMaxAgeSeconds = 30;
inline constexpr int SecondsPerDay = 86400;

// Second of the UTC day, 0..86399.
int SecondsOfDay(std::chrono::system_clock::time_point when);

// The stamp for a file whose other lines (all lines but the stamp line, in
// file order, without line ends) are `otherLines`, written at `secondsOfDay`.
int32_t MakeLaunchStamp(const std::vector<std::string>& otherLines, int secondsOfDay);

// True when `stamp` fits `otherLines` and was made no more than
// LaunchStampMaxAgeSeconds before `nowSecondsOfDay`.
bool CheckLaunchStamp(int32_t stamp, const std::vector<std::string>& otherLines,
                      int nowSecondsOfDay);

// The lines a stamp covers: all lines except the first one that matches the
// key "Dravo" (the one the reader takes the stamp from).
std::vector<std::string> LinesCoveredByStamp(const std::vector<std::string>& lines);

}  // namespace dravo::shared
