/*
 * Carries out requests to share a track or a lap and passes on the message that comes back: to the
 * out and err buffers for a command, or to the dialogs for the menu. Both routes ask IsSentLapFile
 * first, so a lap file is checked and kept as a lap, and any other file is handled as a track. A
 * check's result is handed to the step that stores the import, so the check has to run first.
 */
#include "launcher/shell/shared_tracks.h"

#include "launcher/records/shared_laps.h"
#include "shared/medals.h"
#include "shared/settings_line.h"
#include "track_document.h"
#include "track_sharing.h"

namespace dravo::launcher {

namespace fs = std::filesystem;
using Action = shared::LauncherCommand::Action;

int RunTrackCommand(const shared::LauncherCommand& command, const fs::path& app, std::string& out, std::string& err,
                    const LapProver& prove) {
  if (command.action == Action::ExportTrack) {
    const editor::ExportResult r =
        editor::ExportTrack(app, command.track, command.file, {command.withGhosts, /*mayReplace=*/false});
    (r.ok ? out : err) += (r.ok ? "" : "dravo: ") + r.message + "\n";
    return r.ok ? 0 : 1;
  }
  if (command.action == Action::ExportLap) {
    const int car = shared::MedalCarType(shared::LowerAscii(command.car));
    // MedalCarType gets the name in lower case, so "CAR" and "car" are the same here. Its 0 means
    // no such car: the export is then not tried, and the refusal is reported like a failed export.
    const SharedLapOutcome r = car == 0 ? SharedLapOutcome{false, "there is no car called \"" + command.car + "\""}
                                        : ExportRecordLap(app, command.track, car, command.file);
    (r.ok ? out : err) += (r.ok ? "" : "dravo: ") + r.message + "\n";
    return r.ok ? 0 : 1;
  }
  if (command.action != Action::Import) return 2;
  if (IsSentLapFile(command.file)) {
    // Refused before the file is checked, so a useless --as does not cost a lap proof.
    if (!command.asName.empty()) {
      err += "dravo: --as names a track, and " + command.file + " is a lap file\n";
      return 1;
    }
    const LapImportCheck check = CheckLapImport(app, command.file, prove);
    const SharedLapOutcome r = KeepImportedLap(app, check);
    (r.ok ? out : err) += (r.ok ? "" : "dravo: " + command.file + ": ") + r.message + "\n";
    return r.ok ? 0 : 1;
  }
  const editor::ImportCheck check = editor::CheckTrackImportFile(app, command.file);
  if (!check.package) {
    err += "dravo: " + command.file + ": " + check.message + "\n";
    return 1;
  }
  std::string name = command.asName.empty() ? check.freeName : command.asName;
  // Only a name picked here needs this notice. It is added before the import runs, so it stays in
  // out even when the import then fails and the status is 1.
  if (command.asName.empty() && check.clash)
    out += "There is already a track called \"" + check.name + "\"; importing it as \"" + name + "\"\n";
  const editor::ImportResult r = editor::ImportTrack(app, check, name);
  if (!r.imported) {
    err += "dravo: " + r.message + (command.asName.empty() ? "" : " (choose another name with --as)") + "\n";
    return 1;
  }
  out += r.message + "\n";
  return 0;
}

std::string ImportTrackFile(const fs::path& app, const fs::path& file, Dialogs& dialogs, const LapProver& prove) {
  if (IsSentLapFile(file)) {
    const SharedLapOutcome r = KeepImportedLap(app, CheckLapImport(app, file, prove));
    dialogs.TellImport(r.ok ? "Lap imported" : "The lap was not imported:", r.message);
    return {};
  }
  return editor::ImportTrackWithPlayer(
      app, file, [&](const std::string& q, const std::string& offered) { return dialogs.AskImportName(q, offered); },
      [&](const std::string& heading, const std::string& text) { dialogs.TellImport(heading, text); });
}

}  // namespace dravo::launcher
