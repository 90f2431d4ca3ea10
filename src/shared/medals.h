// Medals: every track and car has four target lap times, derived from the
// good autopilot's best lap on that track with that car (the author time)
// when the game data is made. A lap no slower than a target earns its medal;
// author is the best medal, then gold, silver and bronze.
//
// The targets live beside the track, in Maps/<track>.medals (made by the
// medals tool, read by the launcher):
//
//   # comment lines and empty lines are skipped
//   track, 1a2b3c4d                       the track file they were measured on
//   arrow, 11210, 11770, 14013, 18498     per car: author, gold, silver, bronze
//
// Times in 1/256 s ticks, as the race counts them. A car without a line has
// no medals on that track.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/race_time.h"

namespace dravo::shared {

// In rising worth: a better medal compares greater.
enum class Medal : int { None = 0, Bronze = 1, Silver = 2, Gold = 3, Author = 4 };

struct MedalRule {
  Medal medal;
  std::string_view name;   // as the medal files write it
  std::string_view title;  // as the menu shows it
  // The target is the author lap times this, in thousandths, then moved to
  // the last tick of the hundredth of a second it falls in, so that a lap
  // earns the medal exactly when its time as shown (TimeToText) is no slower
  // than the target as shown.
  int32_t permille;
};

// The rule, best medal first. Gold is within a few per cent of the author;
// bronze is what a newcomer earns: the newcomer model (autopilot::Newcomer)
// drives its best lap within 1.46 times the author's on every shipped track
// with every car (1.55 on other physics seeds), well inside bronze's 1.65.
inline constexpr std::array<MedalRule, 4> MedalRules = {{
    {Medal::Author, "author", "Author", 1000},
    {Medal::Gold, "gold", "Gold", 1050},
    {Medal::Silver, "silver", "Silver", 1250},
    {Medal::Bronze, "bronze", "Bronze", 1650},
}};

// The rule of a medal; null for Medal::None.
const MedalRule* RuleOf(Medal medal);
// The medal a file names ("gold"; exact, lower case); nullopt for anything else.
std::optional<Medal> MedalFromName(std::string_view name);

// The cars as the medal files name them, by race car type 1..3 (the
// launcher's car names in lower case).
inline constexpr std::array<std::string_view, 3> MedalCarNames = {"arrow", "spider", "vulcan"};
// Car type 1..3 of a name of MedalCarNames; 0 for anything else.
int MedalCarType(std::string_view name);

// Target lap times of one track and car, ticks; author <= gold <= silver <= bronze.
struct MedalTimes {
  std::array<int32_t, 4> target{};  // in MedalRules order: author, gold, silver, bronze
  int32_t Of(Medal medal) const;    // kTimeCap for Medal::None
  bool operator==(const MedalTimes&) const = default;
};

// The last tick whose time text shows the same hundredth as `ticks` (0 or more).
int32_t LastTickOfItsHundredth(int32_t ticks);

// The four targets for an author lap of `authorLap` ticks; nullopt when it is
// no lap (0 or less) or the bronze target would not be below kTimeCap.
std::optional<MedalTimes> MedalTimesFor(int32_t authorLap);

// The best medal a lap of `lap` ticks earns; None for no lap (0 or less, or
// kTimeCap and above: the race's "no lap yet").
Medal MedalForLap(const MedalTimes& times, int32_t lap);

// What ties a targets file to the track it was measured on: the CRC-32 of the
// track file without its record area (bytes 20..67, which a player's records
// change). The same layout gives the same value in every player's copy.
uint32_t TrackFingerprint(std::span<const uint8_t> trackFile);

// The targets of one track.
struct TrackMedalTargets {
  uint32_t track = 0;                             // TrackFingerprint of the measured file
  std::array<std::optional<MedalTimes>, 3> cars;  // by car type - 1
  bool operator==(const TrackMedalTargets&) const = default;
};

// The larger no targets file is: a whole one is a few hundred bytes.
inline constexpr uint64_t MaxMedalTargetsBytes = 4096;
inline constexpr std::string_view MedalTargetsExtension = ".medals";

// The file text for the track named `trackName` (named in its first comment
// line), lines ended by LF. The same targets give the same bytes.
std::string FormatMedalTargets(const TrackMedalTargets& targets, std::string_view trackName);
// nullopt for a damaged file: a line that is not a comment, empty, the track
// line or a car line; no track line or two; a car twice; a time that is not
// a plain number in 1..kTimeCap-1; targets not in rising order; more than
// MaxMedalTargetsBytes.
std::optional<TrackMedalTargets> ParseMedalTargets(std::string_view text);

// The lines of a medal file's text, split at '\n' with a '\r' before it
// dropped; a last line without an end counts. The views point into `text`.
std::vector<std::string_view> MedalFileLines(std::string_view text);

}  // namespace dravo::shared
