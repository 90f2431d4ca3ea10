// Record laps sent between players. A record lap's replay (kept beside its
// ghost, Maps/<track>.<car>.replay) is exported with its holder's name as a
// sent lap (shared/replay_package.h, "<name>.dravo-replay"). Importing one
// plays it again on this player's own copy of the track: only a lap whose
// replay drives the same lap times here is kept, as the track and car's
// imported ghost (drawn from the lap played here, so it is exactly the lap
// that was proved) with the sent file beside it, which names the holder. An
// imported lap is something to race against, nothing more: it never changes
// a record, a medal or the player's progress.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/ghost_lap.h"
#include "shared/replay.h"

namespace dravo::launcher {

struct SharedLapOutcome {
  bool ok = false;
  std::string message;  // what was done, or why not: a sentence for the player
};

// Writes the record lap of `track` (its name in Maps/, any letter case) and
// car 1..3 to `file` as a sent lap, with the record's holder. Refused when
// the track, its record or the record lap's replay is missing, or the replay
// is not the record's lap. Never replaces an existing file.
SharedLapOutcome ExportRecordLap(const std::filesystem::path& app, const std::string& track, int car,
                                 const std::filesystem::path& file);

// Plays `replay` again on the player's track `track` (its name in Maps/):
// empty when it drives the lap times it claims, with `ghost` the fastest of
// them as driven here; otherwise why not, for the player. The launcher's is
// records/lap_proof.h ProveLapHere (the race's physics); a build without the
// physics has none and imports no laps.
using LapProver = std::function<std::string(const std::filesystem::path& app, const std::string& track,
                                            const shared::Replay& replay, shared::GhostLap& ghost)>;

// A sent lap read and proved, ready to be kept.
struct LapImportCheck {
  SharedLapOutcome outcome;  // ok: proved; otherwise why it is refused
  std::string track;         // the player's track it was proved on (its name in Maps/)
  int car = 0;               // 1..3
  std::string holder;
  int32_t lapTime = 0;        // ticks
  shared::GhostLap ghost;     // the lap as it was driven here
  std::vector<uint8_t> file;  // the sent lap's bytes
};

// Reads the sent lap `file` and plays it again on the player's track of the
// same layout (the one of the sent name first, otherwise any track in Maps/
// with the same layout, so a track imported under another name still
// matches) with its car. Refused, with the reason, when the file is no sent
// lap or is damaged, when no track here has the layout it was driven on,
// and with the replay's own message when playing it again does not give its
// lap times.
LapImportCheck CheckLapImport(const std::filesystem::path& app, const std::filesystem::path& file,
                              const LapProver& prove);

// Keeps a proved lap as the imported ghost of its track and car (replacing
// an earlier imported lap of that pair), safely: the ghost and the sent file
// are each written whole or not at all.
SharedLapOutcome KeepImportedLap(const std::filesystem::path& app, const LapImportCheck& check);

// The imported lap of a track and car, as the menu names it.
struct ImportedLap {
  std::string holder;
  int32_t lapTime = 0;
};
// nullopt when the pair has none (or its file is damaged).
std::optional<ImportedLap> ImportedLapOf(const std::filesystem::path& app, const std::string& track, int car);

// What the menu can offer to watch for a track and car: the record lap's
// replay when it is there and is the stored record's lap, and the last
// race's replay (Replays/last.replay) when that race was driven on this
// track's layout with this car.
bool HasRecordLapReplay(const std::filesystem::path& app, const std::string& track, int car);
bool LastRaceWasOn(const std::filesystem::path& app, const std::string& track, int car);

// Whether `file` begins as a sent lap (rather than a sent track).
bool IsSentLapFile(const std::filesystem::path& file);

}  // namespace dravo::launcher
