// The launcher's part in sharing tracks: the command line's --export-track
// and --import (no window: what was done goes to standard output, what went
// wrong to standard error), and the menu's import of a chosen or opened
// track file through the Dialogs. The procedures themselves are the track
// editor model's (track_sharing.h); this is only who asks and who is told.
#pragma once
#include <filesystem>
#include <string>

#include "launcher/records/shared_laps.h"
#include "launcher/shell/dialogs.h"
#include "shared/command_line.h"

namespace dravo::launcher {

// Runs an ExportTrack, ExportLap or Import command on the application
// folder `app`; the exit status (0 done, 1 refused or failed, 2 no such
// command). An import never replaces a track: a name in use (any letter
// case) is replaced by the free name offered, and the output says so; a name
// given with --as that is in use is refused. A lap file (records/shared_laps.h)
// is proved with `prove` and kept as its track and car's imported ghost.
int RunTrackCommand(const shared::LauncherCommand& command, const std::filesystem::path& app, std::string& out,
                    std::string& err, const LapProver& prove = {});

// Imports the track file `file` with the player through the menu's dialogs
// (track_sharing.h ImportTrackWithPlayer). The name the track got; empty
// when nothing was imported. A lap file is proved with `prove` and kept as
// an imported ghost, and the player told how it went (no track is added:
// empty).
std::string ImportTrackFile(const std::filesystem::path& app, const std::filesystem::path& file, Dialogs& dialogs,
                            const LapProver& prove = {});

}  // namespace dravo::launcher
