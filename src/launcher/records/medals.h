// The medals a player has earned: the best one per track and car, kept in
// medals.txt of the application folder (the player's folder of an installed
// game, which no package ships or updates), and the medal targets of a track
// (Maps/<track>.medals, shared/medals.h) as the menu reads them.
//
// medals.txt, lines ended by LF:
//
//   # comment lines
//   alpine, arrow, gold          track (as the menu lists it), car, best medal
//   summer day, spider, author
//   end, 2                       the number of medal lines: a cut file shows
//
// A track name may hold commas: the last two fields are the car and medal.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/files.h"
#include "shared/medals.h"

namespace dravo::launcher {

inline constexpr std::string_view MedalsFileName = "medals.txt";
// Where a damaged medals.txt is kept (then "medals.damaged-2.txt", ...).
inline constexpr std::string_view DamagedMedalsStem = "medals.damaged";
// A file larger than this is refused unread: one line per track and car
// gives room for thousands of tracks.
inline constexpr uint64_t MaxMedalsFileBytes = 1u << 20;

struct EarnedMedal {
  std::string track;  // compared without regard to letter case
  int car = 1;        // race car type 1..3
  shared::Medal medal = shared::Medal::None;
  bool operator==(const EarnedMedal&) const = default;
};

// The best medal of every pair that has one, in the order first earned.
class MedalBook {
 public:
  shared::Medal Best(std::string_view track, int car) const;
  // Keeps `medal` for the pair when it is better than the one kept (never a
  // worse one); true when it was kept. A track name the file could not hold
  // (empty, or with a control character) and a car outside 1..3 are refused.
  bool Earn(std::string_view track, int car, shared::Medal medal);
  // Pairs with a medal.
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<EarnedMedal>& entries() const { return entries_; }

 private:
  std::vector<EarnedMedal> entries_;
};

// The whole file text.
std::string MedalBookText(const MedalBook& book);
// nullopt for a damaged text: no "end" line with the right count as the last
// line (or anything after it), no line end after it, a line that is neither a
// comment nor "track, car, medal" with a known car and medal, a pair twice.
std::optional<MedalBook> ParseMedalBook(std::string_view text);

struct MedalBookLoad {
  MedalBook book;  // empty unless the file was read whole (or there was none)
  // Two lines to tell the player when the file could not be used; empty otherwise.
  std::array<std::string, 2> message;
  // False while a damaged file still lies where a save would replace it (it
  // could not be moved aside): nothing may be written over it.
  bool mayWrite = true;
};

// Reads medals.txt of `appFolder` (any letter case). No file: an empty book.
// A damaged, unreadable or oversized file gives an empty book, is renamed to
// the first free medals.damaged[-N].txt (kept whole, for the player or a
// later version to read) and the message says where it is.
MedalBookLoad LoadMedalBook(const std::filesystem::path& appFolder);

// Writes medals.txt safely (a new file renamed over the old one).
platform::WriteResult SaveMedalBook(const MedalBook& book, const std::filesystem::path& appFolder);

// The targets of `track` (the name the menu lists) for race car type 1..3:
// Maps/<track>.medals, when it is whole and was measured on the track file
// Maps/<track>.race_map as it is now. nullopt otherwise: the pair shows no
// medals and earns none.
std::optional<shared::MedalTimes> ReadMedalTargets(const std::filesystem::path& appFolder,
                                                   std::string_view track, int car);

}  // namespace dravo::launcher
