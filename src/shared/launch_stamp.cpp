/*
 * Packs a time of day and a keyed checksum of text lines into one int32, and later tests both.
 * MakeLaunchStamp and CheckLaunchStamp run the same checksum, so they must be given identical
 * lines in identical order. LinesCoveredByStamp first takes out the stamp's own line, since a
 * stamp cannot cover itself.
 */
#include "shared/launch_stamp.h"

#include "shared/settings_line.h"

namespace dravo::shared {

namespace {

// With t at most 86399 the largest stamp is 86399 * 16384 + 16383 = 1415577599, which still fits
// int32_t.
constexpr int32_t ChecksumRange = 16384;

// 64-bit FNV-1a over the key, the time and the lines, each line closed by a
// separator byte so that moving text between lines changes the sum.
uint32_t Checksum(const std::vector<std::string>& lines, int secondsOfDay) {
  uint64_t h = 14695981039346656037ull;
  auto feed = [&h](uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (char c : LaunchStampKey) feed(static_cast<uint8_t>(c));
  for (int b = 0; b < 4; ++b) feed(static_cast<uint8_t>(static_cast<uint32_t>(secondsOfDay) >> (8 * b)));
  for (const auto& line : lines) {
    for (char c : line) feed(static_cast<uint8_t>(c));
    feed(0x0A);
  }
  for (char c : LaunchStampKey) feed(static_cast<uint8_t>(c));
  // Callers keep only the low 14 bits of the sum, so higher bits are folded down into them here.
  return static_cast<uint32_t>(h ^ (h >> 29) ^ (h >> 47));
}

}  // namespace

int SecondsOfDay(std::chrono::system_clock::time_point when) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  auto s = seconds % SecondsPerDay;
  // A time before the epoch leaves a negative remainder: -1 becomes 86399.
  if (s < 0) s += SecondsPerDay;
  return static_cast<int>(s);
}

int32_t MakeLaunchStamp(const std::vector<std::string>& otherLines, int secondsOfDay) {
  int t = ((secondsOfDay % SecondsPerDay) + SecondsPerDay) % SecondsPerDay;
  return t * ChecksumRange + static_cast<int32_t>(Checksum(otherLines, t) % ChecksumRange);
}

bool CheckLaunchStamp(int32_t stamp, const std::vector<std::string>& otherLines,
                      int nowSecondsOfDay) {
  if (stamp < 0) return false;
  int32_t t = stamp / ChecksumRange;
  if (t >= SecondsPerDay) return false;
  if (static_cast<int32_t>(Checksum(otherLines, t) % ChecksumRange) != stamp % ChecksumRange)
    return false;
  int now = ((nowSecondsOfDay % SecondsPerDay) + SecondsPerDay) % SecondsPerDay;
  // Wraps over midnight: t = 86390 and now = 5 give 15, while a stamp one second ahead of now
  // gives 86399 and is refused.
  int age = ((now - t) % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
  return age <= LaunchStampMaxAgeSeconds;
}

std::vector<std::string> LinesCoveredByStamp(const std::vector<std::string>& lines) {
  std::vector<std::string> covered = lines;
  int at = FindSettingLine(lines, "Dravo");
  if (at >= 0) covered.erase(covered.begin() + at);
  return covered;
}

}  // namespace dravo::shared
