/*
 * Turns a track of the Maps folder into one package file to share, and brings such a file back in
 * as a new track. Export judges the track, gathers its bytes, a picture and the matching ghosts,
 * then encodes and writes them. Import works in two stages: a check that decodes and judges
 * without writing, and a second stage that writes the files of a check that holds a package. Both
 * directions put the track and its ghosts through the same tests. The dialogue with the player
 * wraps both import stages and reads the file again after each refused name.
 */
#include "track_sharing.h"

#include <algorithm>
#include <system_error>

#include "platform/system/files.h"
#include "shared/car_parts.h"
#include "shared/ghost_lap.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"
#include "track_document.h"

namespace dravo::editor {

namespace fs = std::filesystem;
using shared::TrackPackage;

namespace {

// The track as race.ini and the ghost files name it.
std::string TrackPathOf(const std::string& name) { return "\\Maps\\" + name + ".race_map"; }

// A name as a message may show it: control characters as '?', at most 60 bytes.
std::string Shown(const std::string& name) {
  std::string s;
  for (unsigned char ch : name.substr(0, 60)) s += ch < 32 || ch == 127 ? '?' : static_cast<char>(ch);
  // The limit applies to the name, not the result: a name of 61 bytes comes out as 60 bytes and
  // three dots.
  return name.size() > 60 ? s + "..." : s;
}

// True for text a file name and the menu can show: well-formed UTF-8 (lead
// bytes and their continuation bytes; over-long forms of 3 and 4 bytes are
// let through, as the file system lets them).
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra;
    // `extra` is the number of continuation bytes the lead byte asks for: 0xC3 asks for one. 0xC0
    // and 0xC1 could only begin over-long forms, and bytes above 0xF4 lie beyond the last Unicode
    // code point, so they are refused along with stray continuation bytes.
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if ((c & 0xF0) == 0xE0) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    // The letter needs extra + 1 bytes. With a two-byte lead as the last byte, 1 <= 1 refuses it
    // before the loop below would read past the end.
    if (text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// Whether the race would take `bytes` as a track in `app`: empty, or why not.
// `doc` gets the parsed track.
std::string JudgeTrack(const fs::path& app, const std::vector<uint8_t>& bytes, TrackDocument& doc) {
  std::string error;
  auto parsed = ParseTrackFile(bytes, &error);
  if (!parsed) return "The track file is damaged: " + error;
  doc = std::move(*parsed);
  const std::vector<std::string> sets = TextureSets(app);
  const std::string wanted = shared::LowerAscii(doc.content.textureSet);
  // Matched without regard to case, and the folder's own spelling goes to TreeTriangles: a track
  // that names "desert" finds a folder "Desert" even where the file system tells the two apart.
  const auto set = std::find_if(sets.begin(), sets.end(), [&](const std::string& s) { return shared::LowerAscii(s) == wanted; });
  if (doc.content.textureSet.empty() || set == sets.end())
    return "The track needs the texture set \"" + Shown(doc.content.textureSet) + "\", which this game does not have";
  const CheckResult check = CheckContent(doc.content, TreeTriangles(app, *set));
  if (check.fault) return "The race would refuse the track: " + check.message;
  return "";
}

// Empty when `ghost` is the lap of the record `doc` holds for `car` (1..3),
// as the race checks before it shows a ghost; else why not.
std::string GhostMismatch(const std::vector<uint8_t>& ghost, const TrackDocument& doc, int car) {
  const auto lap = shared::DecodeGhostLap(ghost);
  if (!lap) return "it is damaged";
  if (lap->carType != car) return "it is a lap of another car";
  // The key comes before the time because the slot below is decoded with the document's key; a lap
  // with another key belongs to a track file saved in another state.
  if (lap->trackKey != doc.recordKey) return "it is a lap of another version of the track";
  shared::RecordSlot slot{};
  // Each car owns 16 of the 48 record bytes: car 1 starts at 0, car 2 at 16, car 3 at 32. Any
  // other car number would read outside the array, so callers must pass 1 to 3.
  std::copy_n(doc.records.begin() + 16 * (car - 1), 16, slot.begin());
  std::string holder;
  int32_t time = 0;
  shared::DecodeRecordSlot(slot, shared::RecordSlotKey(doc.recordKey, car), holder, time);
  // Only the time decides; the decoded holder name is not compared.
  if (lap->lapTime != time) return "it is not the lap of the track's record";
  return "";
}

bool IsJpeg(const std::vector<uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Cars count from 1 and the name table from 0; the number is not checked here.
std::string CarName(int car) { return shared::CarNames[static_cast<size_t>(car - 1)]; }

// The path of the ghost of `name` and car 1..3 in `app`.
std::optional<fs::path> GhostPath(const fs::path& app, const std::string& name, int car) {
  const auto names = shared::GhostFileNamesFor(TrackPathOf(name), CarName(car));
  if (!names) return std::nullopt;
  return platform::ResolveGamePath(app, names->ghost);
}

// The error_code form makes a missing or unreachable file a plain false instead of an exception.
// Folders give false too.
bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

// ---- Export ------------------------------------------------------------------

std::optional<TrackPackage> PackTrack(const fs::path& app, const std::string& name, bool withGhosts,
                                      std::string* error) {
  // Every refusal below leaves through here, so `error` is set whenever nullopt is returned,
  // provided the caller passed one.
  auto fail = [&](const std::string& why) -> std::optional<TrackPackage> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (const std::string why = CheckTrackName(name); !why.empty()) return fail("\"" + Shown(name) + "\": " + why);
  const auto file = TrackFilePath(app, name);
  if (!file || !IsRegularFile(*file)) return fail("There is no track called \"" + name + "\" in Maps");
  std::error_code ec;
  if (fs::file_size(*file, ec) > shared::MaxPackageTrackSize)
    return fail("The track \"" + name + "\" is too large to share");
  auto bytes = platform::ReadFileBytes(*file, shared::MaxPackageTrackSize);
  if (!bytes) return fail("Cannot read " + file->string());

  TrackPackage p;
  p.name = file->stem().string();  // as the player's file spells it
  TrackDocument doc;
  if (const std::string why = JudgeTrack(app, *bytes, doc); !why.empty())
    return fail("The track \"" + p.name + "\" cannot be shared: " + why);
  // Moved only now, since JudgeTrack had to read the bytes first. The package carries the file's
  // own bytes, not a document written out again, so the records and their key arrive unchanged and
  // the ghosts still match them.
  p.track = std::move(*bytes);

  const auto picture = TrackPicturePath(app, p.name);
  std::optional<std::vector<uint8_t>> pictureBytes;
  if (picture && IsRegularFile(*picture)) pictureBytes = platform::ReadFileBytes(*picture, shared::MaxPackagePictureSize);
  // A picture is never a reason to refuse the export: when the file is missing, unreadable or no
  // JPEG, one is drawn from the track's content.
  p.picture = pictureBytes && IsJpeg(*pictureBytes) ? std::move(*pictureBytes) : TrackPictureJpg(p.name, doc.content);

  if (withGhosts) {
    for (int car = 1; car <= 3; ++car) {
      const auto ghost = GhostPath(app, p.name, car);
      // A car without a ghost file is normal and is passed over without a message, as is a ghost
      // that fails the test below.
      if (!ghost || !IsRegularFile(*ghost)) continue;
      auto ghostBytes = platform::ReadFileBytes(*ghost, shared::MaxGhostFileSize);
      // Only the lap of the record the track holds: any other would never be shown.
      if (ghostBytes && GhostMismatch(*ghostBytes, doc, car).empty())
        p.ghosts.push_back({car, std::move(*ghostBytes)});
    }
  }
  // The last gate, on the assembled package, so that what is handed out has passed the shared
  // package rules as a whole.
  if (const std::string why = shared::CheckTrackPackage(p); !why.empty()) return fail(why);
  return p;
}

ExportResult ExportTrack(const fs::path& app, const std::string& name, const fs::path& file, ExportOptions options) {
  ExportResult r;
  const auto package = PackTrack(app, name, options.withGhosts, &r.message);
  if (!package) return r;
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone also counts as an
  // existing file.
  if (!options.mayReplace && fs::symlink_status(file, ec).type() != fs::file_type::not_found) {
    r.message = file.string() + " already exists; nothing was written (choose another file name)";
    return r;
  }
  const std::vector<uint8_t> bytes = shared::EncodeTrackPackage(*package);
  // The test above only gives a clear early message. The file could still appear between that test
  // and this write, so the variant for new files is used unless replacing is allowed.
  const platform::WriteResult written =
      options.mayReplace ? platform::WriteFileAtomically(file, bytes) : platform::WriteNewFileAtomically(file, bytes);
  if (!written) {
    r.message = "Could not write " + file.string() + " (" + written.Reason() + ")";
    return r;
  }
  std::string ghosts;
  for (const shared::PackagedGhost& g : package->ghosts) ghosts += (ghosts.empty() ? "" : ", ") + CarName(g.carType);
  r.ok = true;
  r.message = "Wrote " + file.string() + " (" + std::to_string(bytes.size()) + " bytes): the track \"" +
              package->name + "\", its picture" +
              (ghosts.empty() ? (options.withGhosts ? " and no ghost (it has none)" : "")
                              : " and the ghost" + std::string(package->ghosts.size() > 1 ? "s" : "") + " of " + ghosts);
  return r;
}

// ---- Import ------------------------------------------------------------------

bool TrackNameIsFree(const fs::path& app, const std::string& name) {
  // The folder is listed and compared in lower case, because "Oval" and "oval" are the same file
  // on some systems and two files on others.
  const std::string lower = shared::LowerAscii(name);
  std::vector<std::string> taken = {lower + ".race_map", lower + ".jpg", lower + ".medals"};
  for (int car = 1; car <= 3; ++car)
    if (const auto names = shared::GhostFileNamesFor(TrackPathOf(name), CarName(car))) {
      taken.push_back(fs::path(names->ghost).filename().string());
      taken.push_back(fs::path(names->candidate).filename().string());
    }
  const auto maps = platform::ResolveGamePath(app, "Maps");
  if (!maps) return true;
  std::error_code ec;
  for (fs::directory_iterator it(*maps, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = shared::LowerAscii(it->path().filename().string());
    if (std::find(taken.begin(), taken.end(), file) != taken.end()) return false;
  }
  return true;
}

// Judges a package without writing anything. `package` is set only at the very end, so its absence
// means a refusal, with the reason in `message`; ImportTrack relies on this.
ImportCheck CheckTrackImport(const fs::path& app, std::span<const uint8_t> bytes) {
  ImportCheck c;
  shared::TrackPackageRead read = shared::DecodeTrackPackage(bytes);
  if (!read.package) {
    c.message = read.message;
    return c;
  }
  TrackPackage& p = *read.package;
  if (!IsUtf8(p.name)) {
    c.message = "The track's name is not readable text; the file was not made by Dravo";
    return c;
  }
  if (const std::string why = CheckTrackName(p.name); !why.empty()) {
    c.message = "The track's name \"" + Shown(p.name) + "\" cannot be used: " + why;
    return c;
  }
  c.name = p.name;
  TrackDocument doc;
  // Must run before the ghosts are looked at: it fills `doc`, whose records and key they are
  // compared with.
  if (const std::string why = JudgeTrack(app, p.track, doc); !why.empty()) {
    c.message = why;
    return c;
  }
  if (!p.picture.empty() && !IsJpeg(p.picture)) {
    c.message = "The track's picture is not a JPEG picture; the file is damaged";
    return c;
  }
  std::vector<shared::PackagedGhost> kept;
  // A ghost that does not fit the record is dropped with a note instead of refusing the whole
  // track.
  for (shared::PackagedGhost& g : p.ghosts) {
    if (const std::string why = GhostMismatch(g.bytes, doc, g.carType); !why.empty())
      c.leftOut.push_back("the ghost for " + CarName(g.carType) + ": " + why);
    else
      kept.push_back(std::move(g));
  }
  p.ghosts = std::move(kept);
  c.clash = !TrackNameIsFree(app, p.name);
  c.freeName = p.name;
  // Tries "Oval (2)", "Oval (3)" and so on until one is free. Without a clash the loop does not
  // run and the package's own name stands.
  for (int n = 2; c.clash && n < 10000; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The base is shortened so that base and suffix together keep to the length limit: " (2)"
    // takes 4 bytes from it, " (10)" takes 5.
    std::string base = p.name.substr(0, std::min(p.name.size(), shared::MaxPackageNameBytes - suffix.size()));
    while (!base.empty() && !CheckTrackName(base + suffix).empty()) base.pop_back();  // a cut inside a letter
    const std::string candidate = base + suffix;
    if (TrackNameIsFree(app, candidate)) {
      c.freeName = candidate;
      break;
    }
  }
  c.package = std::move(p);
  return c;
}

ImportCheck CheckTrackImportFile(const fs::path& app, const fs::path& file) {
  ImportCheck c;
  std::error_code ec;
  // fs::status follows links, so a link to a regular file is accepted, while a link to nothing is
  // reported as no file.
  const auto status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    c.message = "There is no file " + file.string();
    return c;
  }
  if (!fs::is_regular_file(status)) {
    c.message = file.string() + " is not a file";
    return c;
  }
  const uintmax_t size = fs::file_size(file, ec);
  // Tested before reading, so a huge file picked by mistake is not loaded. If the size cannot be
  // had, the read below decides.
  if (!ec && size > shared::MaxTrackPackageSize) {
    c.message = "This is not a Dravo track file: it is far too large (" + std::to_string(size) + " bytes)";
    return c;
  }
  const auto bytes = platform::ReadFileBytes(file, shared::MaxTrackPackageSize);
  if (!bytes) {
    c.message = "Cannot read " + file.string();
    return c;
  }
  return CheckTrackImport(app, *bytes);
}

ImportResult ImportTrack(const fs::path& app, const ImportCheck& check, const std::string& asName) {
  ImportResult r;
  if (!check.package) {
    r.message = check.message;
    return r;
  }
  // The name may be one the player typed, not the one checked with the package, so it goes through
  // the name rules again. The test for a free name is repeated too, as Maps may have changed since
  // the check.
  if (const std::string why = CheckTrackName(asName); !why.empty()) {
    r.message = "\"" + Shown(asName) + "\" cannot be a track's name: " + why;
    return r;
  }
  if (!TrackNameIsFree(app, asName)) {
    r.message = "There is already a track called \"" + asName + "\"; nothing was imported";
    return r;
  }
  std::error_code ec;
  // The folder may not exist yet. A failure here is not reported on its own; the first write then
  // fails and gives the reason.
  if (const auto maps = platform::ResolveGamePath(app, "Maps")) fs::create_directories(*maps, ec);
  const TrackPackage& p = *check.package;
  const auto trackFile = TrackFilePath(app, asName);
  const auto pictureFile = TrackPicturePath(app, asName);
  if (!trackFile || !pictureFile) {
    r.message = "The name leads out of the Maps folder";
    return r;
  }
  // A copy, because the check is const and a package may come without a picture; one is then drawn
  // under the new name.
  std::vector<uint8_t> picture = p.picture;
  if (picture.empty()) {
    if (auto doc = ParseTrackFile(p.track)) picture = TrackPictureJpg(asName, doc->content);
  }
  // The parts, the track last; a part that fails takes back the ones before.
  std::vector<std::pair<fs::path, const std::vector<uint8_t>*>> parts;
  // The list holds pointers, not copies: `picture` and the check's package must stay alive and
  // unchanged until the writing loop is done.
  parts.push_back({*pictureFile, &picture});
  for (const shared::PackagedGhost& g : p.ghosts)
    if (const auto path = GhostPath(app, asName, g.carType)) parts.push_back({*path, &g.bytes});
  // The editor lists tracks by their .race_map files, so the track appears only once its picture
  // and ghosts are in place.
  parts.push_back({*trackFile, &p.track});
  std::vector<fs::path> written;
  for (const auto& [path, bytes] : parts) {
    if (auto w = platform::WriteNewFileAtomically(path, *bytes); !w) {
      // `written` holds only files this call has created, so taking them back cannot remove
      // anything that was in Maps before.
      for (const fs::path& done : written) fs::remove(done, ec);
      r.message = "Could not write " + path.string() + " (" + w.Reason() + "); nothing was imported";
      return r;
    }
    written.push_back(path);
  }
  r.imported = true;
  r.name = asName;
  const size_t ghosts = p.ghosts.size();
  r.message = "Imported the track \"" + asName + "\"" +
              (asName != p.name ? " (sent as \"" + p.name + "\"" + (check.clash ? ", a name already in use)" : ")")
                                : std::string()) +
              (ghosts ? " with " + std::to_string(ghosts) + (ghosts > 1 ? " ghosts" : " ghost") : std::string());
  for (const std::string& note : check.leftOut) r.message += "; left out " + note;
  return r;
}

// Returns the name the track was stored under, or an empty string when nothing was imported. Each
// outcome is told to the player, except when the player cancels the question for a name.
std::string ImportTrackWithPlayer(const fs::path& app, const fs::path& file, const AskImportName& askName,
                                  const TellPlayer& tell) {
  constexpr const char* NotImported = "The track was not imported:";
  ImportCheck check = CheckTrackImportFile(app, file);
  if (!check.package) {
    tell(NotImported, check.message);
    return "";
  }
  // Without a clash this is the package's own name and nothing is asked; with one it is the
  // numbered suggestion that the question offers.
  std::string name = check.freeName;
  if (check.clash) {
    std::string question = "There is already a track called \"" + check.name + "\".";
    for (;;) {
      const auto chosen = askName(question, name);
      if (!chosen) return "";  // the player's own track stays as it is
      const std::string why = CheckTrackName(*chosen);
      if (why.empty() && TrackNameIsFree(app, *chosen)) {
        name = *chosen;
        break;
      }
      // An empty `why` means the name itself is allowed but in use; otherwise the broken rule
      // becomes the text of the next question.
      question = why.empty() ? "There is already a track called \"" + *chosen + "\"." : why + ".";
      // Looked at again: a name offered before may have been taken meanwhile.
      check = CheckTrackImportFile(app, file);
      if (!check.package) {
        tell(NotImported, check.message);
        return "";
      }
      name = check.freeName;
    }
  }
  // Uses the latest check, which may come from reading the file again in the loop. ImportTrack
  // tests the name once more, so a name taken since the answer ends in a message, not in an
  // overwritten track.
  const ImportResult r = ImportTrack(app, check, name);
  tell(r.imported ? "Track imported:" : NotImported, r.message);
  return r.imported ? r.name : "";
}

}  // namespace dravo::editor
