#include "launcher/records/medals.h"

#include <system_error>

#include "launcher/launcher.h"
#include "shared/settings_line.h"

namespace dravo::launcher {

namespace {

namespace fs = std::filesystem;
using shared::Medal;

constexpr std::string_view TrackExtension = ".race_map";
// Tried names for a damaged file before giving up: medals.damaged.txt, then -2 .. -99.
constexpr int MaxDamagedCopies = 99;

// The medal files name the cars as the menu does, in lower case.
constexpr bool SameCarName(std::string_view menu, std::string_view file) {
  if (menu.size() != file.size()) return false;
  for (size_t i = 0; i < menu.size(); ++i)
    if ((menu[i] >= 'A' && menu[i] <= 'Z' ? menu[i] - 'A' + 'a' : menu[i]) != file[i]) return false;
  return true;
}
static_assert(SameCarName(CarNames[0], shared::MedalCarNames[0]) &&
              SameCarName(CarNames[1], shared::MedalCarNames[1]) &&
              SameCarName(CarNames[2], shared::MedalCarNames[2]));

bool SameTrack(std::string_view a, std::string_view b) {
  return shared::LowerAscii(a) == shared::LowerAscii(b);
}

// A name the file keeps as it is: not empty, no spaces at its ends (the
// reader trims them), no control characters (a line end would split it).
bool KeepableTrackName(std::string_view track) {
  if (track.empty() || track.front() == ' ' || track.back() == ' ') return false;
  for (char c : track)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// The lines of a text that ends with a line end; nullopt when it does not
// (a file cut short). A '\r' before the '\n' is dropped.
std::optional<std::vector<std::string_view>> WholeLines(std::string_view text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  return shared::MedalFileLines(text);
}

// "end, <count>" with a plain decimal count; nullopt for any other line.
std::optional<size_t> EndLineCount(std::string_view line) {
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos || shared::TrimSpaces(line.substr(0, comma)) != "end")
    return std::nullopt;
  const std::string_view number = shared::TrimSpaces(line.substr(comma + 1));
  if (number.empty() || number.size() > 9) return std::nullopt;
  size_t count = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<size_t>(c - '0');
  }
  return count;
}

// "track, car, medal": the last two fields are the car and the medal.
std::optional<EarnedMedal> MedalLine(std::string_view line) {
  const size_t medalComma = line.rfind(',');
  if (medalComma == std::string_view::npos || medalComma == 0) return std::nullopt;
  const size_t carComma = line.rfind(',', medalComma - 1);
  if (carComma == std::string_view::npos) return std::nullopt;
  const std::string_view track = shared::TrimSpaces(line.substr(0, carComma));
  const int car =
      shared::MedalCarType(shared::TrimSpaces(line.substr(carComma + 1, medalComma - carComma - 1)));
  const auto medal = shared::MedalFromName(shared::TrimSpaces(line.substr(medalComma + 1)));
  if (!KeepableTrackName(track) || car == 0 || !medal) return std::nullopt;
  return EarnedMedal{std::string(track), car, *medal};
}

// Renames a damaged medals file to the first free "medals.damaged[-N].txt";
// the name it now has, or why it could not be moved.
struct MovedAside {
  std::string name;
  platform::WriteResult result;
};
MovedAside MoveAside(const fs::path& file) {
  for (int n = 1; n <= MaxDamagedCopies; ++n) {
    const std::string name =
        std::string(DamagedMedalsStem) + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt";
    const fs::path target = file.parent_path() / name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    return {name, platform::RenameOver(file, target)};
  }
  return {"", platform::WriteResult{std::make_error_code(std::errc::file_exists)}};
}

}  // namespace

Medal MedalBook::Best(std::string_view track, int car) const {
  for (const EarnedMedal& e : entries_)
    if (e.car == car && SameTrack(e.track, track)) return e.medal;
  return Medal::None;
}

bool MedalBook::Earn(std::string_view track, int car, Medal medal) {
  if (!KeepableTrackName(track) || car < 1 || car > 3 || medal == Medal::None) return false;
  for (EarnedMedal& e : entries_)
    if (e.car == car && SameTrack(e.track, track)) {
      if (medal <= e.medal) return false;
      e.medal = medal;
      return true;
    }
  entries_.push_back({std::string(track), car, medal});
  return true;
}

std::string MedalBookText(const MedalBook& book) {
  std::string text = "# Medals earned in Dravo: track, car, best medal (bronze, silver, gold, author).\n";
  for (const EarnedMedal& e : book.entries())
    text += e.track + ", " + std::string(shared::MedalCarNames[static_cast<size_t>(e.car - 1)]) + ", " +
            std::string(shared::RuleOf(e.medal)->name) + "\n";
  text += "end, " + std::to_string(book.entries().size()) + "\n";
  return text;
}

std::optional<MedalBook> ParseMedalBook(std::string_view text) {
  const auto lines = WholeLines(text);
  if (!lines) return std::nullopt;
  MedalBook book;
  for (size_t i = 0; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    if (shared::TrimSpaces(line).empty() || line.front() == '#') continue;
    if (const auto count = EndLineCount(line)) {
      // The last line of all, and it counts every medal line.
      if (i + 1 != lines->size() || *count != book.entries().size()) return std::nullopt;
      return book;
    }
    const auto medal = MedalLine(line);
    if (!medal || book.Best(medal->track, medal->car) != Medal::None) return std::nullopt;
    book.Earn(medal->track, medal->car, medal->medal);
  }
  return std::nullopt;  // no end line
}

MedalBookLoad LoadMedalBook(const fs::path& appFolder) {
  MedalBookLoad load;
  const auto file = platform::ResolveGamePath(appFolder, MedalsFileName);
  std::error_code ec;
  if (!file || !fs::exists(fs::symlink_status(*file, ec))) return load;

  const bool regular = fs::is_regular_file(*file, ec);
  const auto bytes = regular ? platform::ReadFileBytes(*file, MaxMedalsFileBytes) : std::nullopt;
  if (bytes) {
    if (auto book =
            ParseMedalBook(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
      load.book = std::move(*book);
      return load;
    }
  }
  // Too large reads as damaged; a folder or a file that cannot be opened as unreadable.
  const bool tooLarge = regular && fs::file_size(*file, ec) > MaxMedalsFileBytes;
  load.message[0] = bytes || tooLarge ? "The medals file was damaged:" : "The medals file could not be read:";
  const MovedAside moved = MoveAside(*file);
  if (moved.result) {
    load.message[1] = "kept as " + moved.name;
  } else {
    load.message[1] = "not moved aside: " + moved.result.Reason();
    load.mayWrite = false;
  }
  return load;
}

platform::WriteResult SaveMedalBook(const MedalBook& book, const fs::path& appFolder) {
  const auto file = platform::ResolveGamePath(appFolder, MedalsFileName);
  if (!file) return platform::WriteResult{std::make_error_code(std::errc::invalid_argument)};
  const std::string text = MedalBookText(book);
  return platform::WriteFileAtomically(*file, std::vector<uint8_t>(text.begin(), text.end()));
}

std::optional<shared::MedalTimes> ReadMedalTargets(const fs::path& appFolder, std::string_view track,
                                                   int car) {
  if (track.empty() || car < 1 || car > 3) return std::nullopt;
  const std::string base = "Maps\\" + std::string(track);
  const auto targetsFile =
      platform::ResolveGamePath(appFolder, base + std::string(shared::MedalTargetsExtension));
  const auto trackFile = platform::ResolveGamePath(appFolder, base + std::string(TrackExtension));
  if (!targetsFile || !trackFile) return std::nullopt;
  const auto text = platform::ReadFileBytes(*targetsFile, shared::MaxMedalTargetsBytes);
  if (!text) return std::nullopt;
  const auto targets =
      shared::ParseMedalTargets(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!targets || !targets->cars[static_cast<size_t>(car - 1)]) return std::nullopt;
  const auto trackBytes = platform::ReadFileBytes(*trackFile);
  if (!trackBytes || shared::TrackFingerprint(*trackBytes) != targets->track) return std::nullopt;
  return targets->cars[static_cast<size_t>(car - 1)];
}

}  // namespace dravo::launcher
