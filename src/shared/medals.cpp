#include "shared/medals.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "shared/ghost_lap.h"
#include "shared/settings_line.h"

namespace dravo::shared {

namespace {

// The record area of a track file: the three 16-byte record slots.
constexpr size_t RecordAreaBegin = 20, RecordAreaEnd = 68;


// The comma-separated fields of a line, each trimmed of spaces.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t comma = line.find(',');
    fields.push_back(TrimSpaces(line.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// A lap time written as plain decimal digits, 1..kTimeCap-1.
std::optional<int32_t> ParseTicks(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value <= 0 || value >= kTimeCap) return std::nullopt;
  return value;
}

std::optional<uint32_t> ParseFingerprint(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

}  // namespace

const MedalRule* RuleOf(Medal medal) {
  for (const MedalRule& rule : MedalRules)
    if (rule.medal == medal) return &rule;
  return nullptr;
}

std::optional<Medal> MedalFromName(std::string_view name) {
  for (const MedalRule& rule : MedalRules)
    if (rule.name == name) return rule.medal;
  return std::nullopt;
}

int MedalCarType(std::string_view name) {
  for (size_t i = 0; i < MedalCarNames.size(); ++i)
    if (MedalCarNames[i] == name) return static_cast<int>(i) + 1;
  return 0;
}

int32_t MedalTimes::Of(Medal medal) const {
  for (size_t i = 0; i < MedalRules.size(); ++i)
    if (MedalRules[i].medal == medal) return target[i];
  return kTimeCap;
}

int32_t LastTickOfItsHundredth(int32_t ticks) {
  // The text shows floor(ticks * 100 / 256) hundredths; the next hundredth
  // starts at the first tick t with t * 100 >= (h + 1) * 256.
  const int64_t hundredth = int64_t{ticks} * 100 / 256;
  return static_cast<int32_t>(((hundredth + 1) * 256 - 1) / 100);
}

std::optional<MedalTimes> MedalTimesFor(int32_t authorLap) {
  if (authorLap <= 0) return std::nullopt;
  MedalTimes times;
  for (size_t i = 0; i < MedalRules.size(); ++i) {
    const int64_t raw = int64_t{authorLap} * MedalRules[i].permille / 1000;
    if (raw >= kTimeCap) return std::nullopt;
    times.target[i] = LastTickOfItsHundredth(static_cast<int32_t>(raw));
  }
  if (times.target.back() >= kTimeCap) return std::nullopt;
  return times;
}

Medal MedalForLap(const MedalTimes& times, int32_t lap) {
  if (lap <= 0 || lap >= kTimeCap) return Medal::None;
  for (size_t i = 0; i < MedalRules.size(); ++i)
    if (lap <= times.target[i]) return MedalRules[i].medal;
  return Medal::None;
}

uint32_t TrackFingerprint(std::span<const uint8_t> trackFile) {
  std::vector<uint8_t> layout(trackFile.begin(),
                              trackFile.begin() + std::min(trackFile.size(), RecordAreaBegin));
  if (trackFile.size() > RecordAreaEnd)
    layout.insert(layout.end(), trackFile.begin() + RecordAreaEnd, trackFile.end());
  return Crc32(layout);
}

std::string FormatMedalTargets(const TrackMedalTargets& targets, std::string_view trackName) {
  std::string text = "# Medal times of the track " + std::string(trackName) +
                     ", from the autopilot's best lap. Made with the game data: do not edit.\n"
                     "# track: the track file they fit; per car: author, gold, silver, bronze in 1/256 s.\n";
  char line[96];
  std::snprintf(line, sizeof line, "track, %08x\n", targets.track);
  text += line;
  for (size_t car = 0; car < targets.cars.size(); ++car) {
    if (!targets.cars[car]) continue;
    const auto& t = targets.cars[car]->target;
    std::snprintf(line, sizeof line, "%s, %d, %d, %d, %d\n", std::string(MedalCarNames[car]).c_str(), t[0],
                  t[1], t[2], t[3]);
    text += line;
  }
  return text;
}

std::optional<TrackMedalTargets> ParseMedalTargets(std::string_view text) {
  if (text.size() > MaxMedalTargetsBytes) return std::nullopt;
  TrackMedalTargets targets;
  bool haveTrack = false;
  for (std::string_view line : MedalFileLines(text)) {
    if (TrimSpaces(line).empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = Fields(line);
    if (fields[0] == "track") {
      if (haveTrack || fields.size() != 2) return std::nullopt;
      const auto fingerprint = ParseFingerprint(fields[1]);
      if (!fingerprint) return std::nullopt;
      targets.track = *fingerprint;
      haveTrack = true;
      continue;
    }
    const int car = MedalCarType(fields[0]);
    if (car == 0 || fields.size() != 1 + MedalRules.size() || targets.cars[car - 1]) return std::nullopt;
    MedalTimes times;
    for (size_t i = 0; i < MedalRules.size(); ++i) {
      const auto ticks = ParseTicks(fields[1 + i]);
      if (!ticks || (i > 0 && *ticks < times.target[i - 1])) return std::nullopt;
      times.target[i] = *ticks;
    }
    targets.cars[car - 1] = times;
  }
  if (!haveTrack) return std::nullopt;
  return targets;
}

std::vector<std::string_view> MedalFileLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace dravo::shared
