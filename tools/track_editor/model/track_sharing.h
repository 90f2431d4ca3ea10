// Sharing tracks between players: a player's track (with its menu picture
// and, when asked, its record ghosts) packed into one .dravo-track file, and
// such a file, sent by someone else, put into Maps/. No window, no Qt: the
// launcher's command line, its menu and the editor's menu all come here.
//
// An import is judged whole before anything is written: the package's
// framing and checksum, the track's name (it must stay in Maps/ and be a name
// the editor would give), the track file against the race's own rules with
// the tree shapes of its texture set, the picture's kind. It never replaces
// a file: every part is written under a name that is free (the system's
// no-replace rename), so a track of the same name, in any letter case, is a
// clash the caller settles by choosing another name. Because it only adds
// new files and touches none of the player's (not their progress, records or
// other tracks), an import is safe while the game runs and needs no folder
// lock.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/track_package.h"

namespace dravo::editor {

// ---- Export ------------------------------------------------------------------

struct ExportOptions {
  bool withGhosts = false;  // the record ghosts of the track, one per car that has one
  bool mayReplace = false;  // the player has agreed to replace `file` (a save dialog asked)
};

struct ExportResult {
  bool ok = false;
  // What was written ("Wrote summer day.dravo-track: track, picture, 1 ghost
  // (Spider)"), or why nothing was, in words a player understands.
  std::string message;
};

// The package of the player's track `name` (found in Maps/ in any letter
// case), or nullopt with `error` set: no such track, a track the race would
// refuse, a part too large to share. A track without a picture gets the one
// the editor draws.
std::optional<shared::TrackPackage> PackTrack(const std::filesystem::path& app, const std::string& name,
                                              bool withGhosts, std::string* error);
// PackTrack, written to `file` safely. An existing `file` is never replaced
// unless `options.mayReplace`.
ExportResult ExportTrack(const std::filesystem::path& app, const std::string& name, const std::filesystem::path& file,
                         ExportOptions options);

// ---- Import ------------------------------------------------------------------

// What a sent file would come to, judged without writing anything.
struct ImportCheck {
  // Set when the file can be imported (under `name` or another free name).
  std::optional<shared::TrackPackage> package;
  std::string message;  // why not, in plain words (when no package)
  std::string name;     // the name it was sent under (when it could be read)
  // A track of `name` (any letter case), or a file of its, is in Maps/: the
  // import must go under another name or not at all.
  bool clash = false;
  // A name the import can use: `name`, or on a clash the first free of
  // "<name> (2)", "<name> (3)", ...
  std::string freeName;
  // The ghosts of the package that are not laps of this track's records and
  // will be left out, one line each ("the ghost for Vulcan: ...").
  std::vector<std::string> leftOut;
};

// Judges package bytes for the folder `app`.
ImportCheck CheckTrackImport(const std::filesystem::path& app, std::span<const uint8_t> bytes);
// Judges the file `file`: its size is checked before it is read.
ImportCheck CheckTrackImportFile(const std::filesystem::path& app, const std::filesystem::path& file);

struct ImportResult {
  bool imported = false;
  std::string name;     // the track's name in Maps/ (when imported)
  std::string message;  // what was written, or why nothing was
};

// Writes the package that `check` accepted into Maps/ under `asName`: the
// picture and the ghosts that match the track first, the track last (so the
// menu never lists a track whose parts are still being written). `asName`
// must pass CheckTrackName and be free; a name in use, a part that cannot be
// written, and the files of this import already written are removed again:
// nothing of a failed import is left.
ImportResult ImportTrack(const std::filesystem::path& app, const ImportCheck& check, const std::string& asName);

// The import of a track file with the player, as the menu and the editor do
// it: a refused file is told (`tell(heading, why)`); on a clash the player
// is asked for a name (`askName(question, offered)`, the free name offered;
// nullopt cancels and nothing is written), asked again while the name given
// is in use or no track's name; the outcome is told. The name the track got,
// empty when nothing was imported.
using AskImportName = std::function<std::optional<std::string>(const std::string& question, const std::string& offered)>;
using TellPlayer = std::function<void(const std::string& heading, const std::string& text)>;
std::string ImportTrackWithPlayer(const std::filesystem::path& app, const std::filesystem::path& file,
                                  const AskImportName& askName, const TellPlayer& tell);

// True when no file of Maps/ belongs to a track called `name` (any letter
// case): no track, picture, medals, ghost or ghost candidate of that name.
bool TrackNameIsFree(const std::filesystem::path& app, const std::string& name);

}  // namespace dravo::editor
