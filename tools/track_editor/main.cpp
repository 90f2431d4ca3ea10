// te: the track editor. `te [track name]` opens Maps/<track name>.race_map of
// the application folder; without a name (or with the launcher's argument,
// the seconds since midnight) it starts a new track. The race started by a
// test drive starts it again with the track's name; the editor then shows
// the test drive's result.
#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor_window.h"
#include "platform/system/app_folder.h"
#include "platform/system/files.h"
#include "platform/system/process.h"
#include "platform/system/session_bus.h"
#include "shared/command_line.h"
#include "shared/settings_line.h"

namespace {

bool LooksLikeNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravo;
  if (auto info = shared::InfoRequested(argc, argv, shared::EditorHelp())) {
    std::fputs(info->c_str(), stdout);
    return 0;
  }
  platform::KeepTheSessionBusFromAutolaunching();  // before Qt starts its threads
  QApplication app(argc, argv);
  QApplication::setApplicationName("Track editor");
  const platform::AppFolders folders = platform::UseApplicationFolder();
  if (!folders.error.empty()) {
    std::fprintf(stderr, "te: %s\n", folders.error.c_str());
    if (folders.application.empty()) {
      QMessageBox::critical(nullptr, "Track editor", QString::fromStdString(folders.error));
      return 1;
    }
  }
  const std::filesystem::path& game = folders.application;
  platform::SystemProcessStarter starter;
  editor::EditorWindow window(game);
  window.programFolder = folders.programs;
  window.raceStarter = &starter;
  if (argc > 1) {
    std::string arg = argv[1];
    arg.erase(0, arg.find_first_not_of(' '));
    arg.erase(arg.find_last_not_of(' ') + 1);
    const auto names = editor::TrackNames(game);
    // The race names the track in lower case: the spelling of Maps/ is kept.
    for (const std::string& listed : names)
      if (shared::LowerAscii(listed) == shared::LowerAscii(arg)) arg = listed;
    const auto path = editor::TrackFilePath(game, arg);
    const bool known = std::find(names.begin(), names.end(), arg) != names.end() ||
                       (path && std::filesystem::exists(*path));
    if (known) window.openTrack(arg);
    else if (!LooksLikeNumber(arg)) window.newTrack(arg);
  }
  // Back from a test drive (or a result left from one): shown, and taken
  // away before the menu could find it.
  window.takeTestDriveResult();
  window.show();
  return app.exec();
}
