/*
 * Packs the player's record lap into a file to send, and takes in such a file from someone else as
 * the imported ghost. Export goes from the stored record to the replay of that very lap and on to
 * a package with track name and holder. Import takes two steps: CheckLapImport decodes the file,
 * finds the local track by its fingerprint and has the prover play the lap, writing nothing
 * itself; KeepImportedLap then stores what the check gathered. ImportedLapOf reads the stored
 * package back.
 */
#include "launcher/records/shared_laps.h"

#include <algorithm>
#include <fstream>

#include "launcher/records/records.h"
#include "platform/system/files.h"
#include "race/core/replay_player.h"
#include "race/core/replay_recorder.h"
#include "shared/car_parts.h"
#include "shared/medals.h"
#include "shared/race_ini.h"
#include "shared/race_time.h"
#include "shared/replay.h"
#include "shared/replay_package.h"
#include "shared/settings_line.h"

namespace dravo::launcher {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TrackExtension = ".race_map";

std::string TrackPath(const std::string& track) { return "\\Maps\\" + track + TrackExtension.data(); }

std::optional<shared::GhostFileNames> NamesOf(const std::string& track, int car) {
  if (car < 1 || car > 3) return std::nullopt;
  return shared::GhostFileNamesFor(TrackPath(track), shared::CarNames[static_cast<size_t>(car - 1)]);
}

SharedLapOutcome Refused(std::string why) { return {false, std::move(why)}; }

// No range check here: callers must have established that the car is 1..3, or the index falls
// outside the names.
std::string CarText(int car) { return shared::CarNames[static_cast<size_t>(car - 1)]; }

// The track's name as its file in Maps/ is called (the letter case on the
// disk), for a name given in any letter case; nullopt when there is none.
std::optional<std::string> TrackOnDisk(const fs::path& app, const std::string& track) {
  const auto file = platform::ResolveGamePath(app, "Maps/" + track + std::string(TrackExtension));
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
  const std::string name = file->filename().string();
  // The extension is cut by length, not by text, so its letter case does not matter:
  // "Alpine.RACE_MAP" has 15 characters, less 9 leaves "Alpine".
  return name.substr(0, name.size() - TrackExtension.size());
}

// A track file above 1 MiB or one that cannot be read has no fingerprint. Callers compare the
// optional directly with a number, and an empty one equals no number, so such a file simply never
// matches.
std::optional<uint32_t> FingerprintOf(const fs::path& trackFile) {
  const auto bytes = platform::ReadFileBytes(trackFile, 1 << 20);
  if (!bytes) return std::nullopt;
  return shared::TrackFingerprint(*bytes);
}

// The player's track of the layout `fingerprint`: the one called `sent`
// (someone else's text) when that is a plain name of a track of that layout, otherwise the first
// in Maps/ by name that is.
std::optional<std::string> TrackOfLayout(const fs::path& app, const std::string& sent, uint32_t fingerprint) {
  // The sender's text goes into a path only after PlainFileName has accepted it. A name that
  // fails, or whose track has another layout, is no refusal yet: the search through Maps below may
  // still find the layout under another name.
  if (const auto named = shared::PlainFileName(sent) ? TrackOnDisk(app, sent) : std::nullopt) {
    const auto file = platform::ResolveGamePath(app, "Maps/" + *named + std::string(TrackExtension));
    if (file && FingerprintOf(*file) == fingerprint) return named;
  }
  const auto maps = platform::ResolveGamePath(app, "Maps");
  std::error_code ec;
  if (!maps || !fs::is_directory(*maps, ec)) return std::nullopt;
  std::vector<fs::path> tracks;
  for (const auto& entry : fs::directory_iterator(*maps, ec)) {
    const std::string name = entry.path().filename().string();
    // The strict comparison keeps the subtraction from wrapping around on short names, and also
    // skips a file called just ".race_map", which would leave an empty track name.
    if (name.size() > TrackExtension.size() &&
        shared::LowerAscii(name.substr(name.size() - TrackExtension.size())) == TrackExtension &&
        entry.is_regular_file(ec))
      tracks.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting makes the same track win each time when
  // several share the layout.
  std::sort(tracks.begin(), tracks.end());
  for (const fs::path& t : tracks)
    if (FingerprintOf(t) == fingerprint) {
      const std::string name = t.filename().string();
      return name.substr(0, name.size() - TrackExtension.size());
    }
  return std::nullopt;
}

}  // namespace

// Looks at the first 8 bytes only, and a shorter file counts as no sent lap. True is therefore
// just a hint about the kind of file; CheckLapImport does the full decoding.
bool IsSentLapFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  if (!in.read(head, sizeof head)) return false;
  return shared::LooksLikeReplayPackage(std::span(reinterpret_cast<const uint8_t*>(head), sizeof head));
}

namespace {

std::optional<shared::Replay> ReplayIn(const fs::path& app, const std::string& relative) {
  const auto file = platform::ResolveGamePath(app, relative);
  const auto bytes = file ? platform::ReadFileBytes(*file, shared::MaxReplayFileSize) : std::nullopt;
  return bytes ? shared::DecodeReplay(*bytes) : std::nullopt;
}

// The record lap's replay of a track (its name on the disk) and car, when
// it is the lap of the stored record.
std::optional<std::vector<uint8_t>> RecordLapReplayBytes(const fs::path& app, const std::string& track,
                                                         int car) {
  // Each step runs only if the one before succeeded, so a decoded replay implies that names and
  // record are set too. The last lap time is the one compared, since a replay is promoted beside a
  // new record only when its last lap is that record. The undecoded bytes are returned because the
  // package carries them as they are.
  const auto names = NamesOf(track, car);
  const auto record = names ? ReadRecord(app, TrackPath(track), car) : std::nullopt;
  const auto file = record ? platform::ResolveGamePath(app, names->replay) : std::nullopt;
  auto bytes = file ? platform::ReadFileBytes(*file, shared::MaxReplayFileSize) : std::nullopt;
  const auto replay = bytes ? shared::DecodeReplay(*bytes) : std::nullopt;
  if (!replay || replay->lapTimes.empty() || replay->lapTimes.back() != record->time) return std::nullopt;
  return bytes;
}

}  // namespace

bool HasRecordLapReplay(const fs::path& app, const std::string& track, int car) {
  const auto onDisk = TrackOnDisk(app, track);
  return onDisk && RecordLapReplayBytes(app, *onDisk, car);
}

bool LastRaceWasOn(const fs::path& app, const std::string& track, int car) {
  const auto onDisk = TrackOnDisk(app, track);
  if (!onDisk || car < 1 || car > 3) return false;
  const auto replay = ReplayIn(app, race::LastReplayFile);
  const auto file = platform::ResolveGamePath(app, "Maps/" + *onDisk + std::string(TrackExtension));
  // The fingerprint is taken from the track file as it is now, so a track changed since the race
  // no longer counts as the one raced on.
  return replay && replay->carType == car && file && FingerprintOf(*file) == replay->trackFingerprint;
}

SharedLapOutcome ExportRecordLap(const fs::path& app, const std::string& track, int car,
                                 const fs::path& file) {
  const auto onDisk = TrackOnDisk(app, track);
  if (!onDisk) return Refused("there is no track called \"" + track + "\"");
  const auto record = ReadRecord(app, TrackPath(*onDisk), car);
  if (car < 1 || car > 3 || !record) return Refused("the records of \"" + *onDisk + "\" cannot be read");
  const auto bytes = RecordLapReplayBytes(app, *onDisk, car);
  if (!bytes)
    return Refused("the record of \"" + *onDisk + "\" with " + CarText(car) + " has no replay of its lap");
  const auto package =
      shared::EncodeReplayPackage({*onDisk, record->name.empty() ? "?" : record->name, *bytes});
  if (!package) return Refused("the record's holder \"" + record->name + "\" cannot be sent");
  const platform::WriteResult written = platform::WriteNewFileAtomically(file, *package);
  if (!written) return Refused(file.string() + ": " + written.Reason());
  return {true, "Wrote the record lap of \"" + *onDisk + "\" with " + CarText(car) + " (" + record->name +
                    ", " + shared::TimeToText(record->time) + ") to " + file.string()};
}

// Fields are filled in as the checks proceed, so a refused result may already name a car, track or
// holder; outcome.ok decides whether they may be used.
LapImportCheck CheckLapImport(const fs::path& app, const fs::path& file, const LapProver& prove) {
  LapImportCheck c;
  const auto bytes = platform::ReadFileBytes(file, shared::MaxReplayPackageSize());
  if (!bytes) {
    c.outcome = Refused("it cannot be read, or it is too large to be a sent lap");
    return c;
  }
  const auto package = shared::DecodeReplayPackage(*bytes);
  const auto replay = package ? shared::DecodeReplay(package->replay) : std::nullopt;
  if (!replay) {
    c.outcome = Refused("it is no lap file of this game, or it is damaged");
    return c;
  }
  c.car = shared::MedalCarType(replay->carName);
  const auto track = TrackOfLayout(app, package->track, replay->trackFingerprint);
  // The car's name and its type number are stored separately in the replay and must agree; 0
  // stands for an unknown name. The test for empty lap times also protects the min_element below.
  if (c.car == 0 || c.car != replay->carType || !track || replay->lapTimes.empty()) {
    c.outcome = Refused(std::string(race::ReplayMismatchMessage));
    return c;
  }
  c.track = *track;
  c.holder = package->holder;
  // The fastest lap may be anywhere in the list: 10240, 9728, 9984 (40, 38 and 39 s at 1/256 s)
  // gives 9728.
  c.lapTime = *std::min_element(replay->lapTimes.begin(), replay->lapTimes.end());
  // Played here, on this player's copy of the track: the lap times it
  // measures must be the ones the file claims.
  const std::string why =
      prove ? prove(app, c.track, *replay, c.ghost) : "laps cannot be checked by this program";
  if (!why.empty()) {
    c.outcome = Refused(why);
    return c;
  }
  // The file's bytes are kept unchanged and only for a proven lap, so what is stored later is
  // exactly what was checked, even if the file changes in between.
  c.file = *bytes;
  c.outcome = {true, ""};
  return c;
}

// Expects the result of CheckLapImport and passes a refusal straight back, so an unproven lap
// writes nothing.
SharedLapOutcome KeepImportedLap(const fs::path& app, const LapImportCheck& check) {
  if (!check.outcome.ok) return check.outcome;
  const auto names = NamesOf(check.track, check.car);
  const auto ghost = names ? platform::ResolveGamePath(app, names->importedGhost) : std::nullopt;
  const auto lap = names ? platform::ResolveGamePath(app, names->importedLap) : std::nullopt;
  if (!ghost || !lap) return Refused("the track \"" + check.track + "\" cannot keep a ghost");
  // The sent file first: a ghost without it would have no holder to show.
  if (const auto w = platform::WriteFileAtomically(*lap, check.file); !w) return Refused(w.Reason());
  if (const auto w = platform::WriteFileAtomically(*ghost, shared::EncodeGhostLap(check.ghost)); !w) {
    std::error_code ec;
    // With the ghost not stored, the lap file is taken away again so that ImportedLapOf does not
    // report a lap whose import failed. The error code keeps a failed removal from throwing and
    // hiding the write's own reason.
    fs::remove(*lap, ec);
    return Refused(w.Reason());
  }
  return {true, "The lap of " + check.holder + " on \"" + check.track + "\" with " + CarText(check.car) +
                    " (" + shared::TimeToText(check.lapTime) +
                    ") is your imported ghost. Choose \"Imported\" for the " +
                    "ghost in the options to race against it."};
}

// Reads holder and time from the stored package without playing the lap again. The time is the
// smallest lap time, as in CheckLapImport, so both show the same one; a missing, damaged or
// lapless file gives nullopt.
std::optional<ImportedLap> ImportedLapOf(const fs::path& app, const std::string& track, int car) {
  const auto names = NamesOf(track, car);
  const auto lap = names ? platform::ResolveGamePath(app, names->importedLap) : std::nullopt;
  const auto bytes = lap ? platform::ReadFileBytes(*lap, shared::MaxReplayPackageSize()) : std::nullopt;
  const auto package = bytes ? shared::DecodeReplayPackage(*bytes) : std::nullopt;
  const auto replay = package ? shared::DecodeReplay(package->replay) : std::nullopt;
  if (!replay || replay->lapTimes.empty()) return std::nullopt;
  return ImportedLap{package->holder, *std::min_element(replay->lapTimes.begin(), replay->lapTimes.end())};
}

}  // namespace dravo::launcher
