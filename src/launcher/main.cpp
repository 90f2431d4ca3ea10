// Dravo: the launcher. Shows the main menu, takes back the result of the race
// that has just ended, and hands the next race to the race program.
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "launcher/launcher.h"
#include "launcher/preview/car_view.h"
#include "launcher/records/lap_proof.h"
#include "launcher/records/track_of_the_day_maker.h"
#include "launcher/shell/dialog_windows.h"
#include "launcher/shell/gamepad_keys.h"
#include "launcher/shell/main_menu_window.h"
#include "launcher/shell/shared_tracks.h"
#include "launcher/widgets/fonts.h"
#include "platform/system/app_folder.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/system/folder_lock.h"
#include "platform/input/gamepad.h"
#include "platform/system/session_bus.h"
#include "platform/system/process.h"
#include "platform/sound/sound.h"
#include "shared/command_line.h"

int main(int argc, char** argv) {
  using namespace dravo;
  if (auto info = shared::InfoRequested(argc, argv, shared::LauncherHelp())) {
    std::fputs(info->c_str(), stdout);
    return 0;
  }
  using Action = shared::LauncherCommand::Action;
  const shared::LauncherCommand command = shared::ParseLauncherCommand(argc, argv);
  if (command.action == Action::Wrong) {
    std::fprintf(stderr, "dravo: %s\n", command.error.c_str());
    return 2;
  }
  if (command.action == Action::ExportTrack || command.action == Action::ExportLap ||
      command.action == Action::Import) {
    // No window. An import only adds files under free names, each written
    // whole and never over another (track_sharing.h), or replaces the
    // imported lap's two files, each whole, so it is safe beside a running
    // game without its lock; the lock is taken only when free, to
    // make or bring up to date a player's folder that a first import may find
    // missing, as the game's start would.
    platform::AppFolders folders = platform::LocateApplicationFolder();
    if (folders.application.empty()) {
      std::fprintf(stderr, "dravo: %s\n", folders.error.c_str());
      return 1;
    }
    platform::FolderLock folderLock;
    std::error_code made;
    std::filesystem::create_directories(folders.application, made);
    if (folderLock.TryTake(folders.application)) {
      if (const std::string error = platform::MakeOrUpdateUserFolder(folders); !error.empty())
        std::fprintf(stderr, "dravo: %s\n", error.c_str());
    }
    std::string out, err;
    const int status = launcher::RunTrackCommand(command, folders.application, out, err, launcher::ProveLapHere);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return status;
  }
  platform::KeepTheSessionBusFromAutolaunching();  // before Qt starts its threads
  // The car preview draws with the fixed-function pipeline.
  launcher::UseFixedFunctionGl();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dravo");
  launcher::InstallFontSubstitutes();

  platform::AppFolders folders = platform::LocateApplicationFolder();
  if (folders.application.empty()) {
    std::fprintf(stderr, "Dravo: %s\n", folders.error.c_str());
    QMessageBox::critical(nullptr, "Dravo", QString::fromStdString(folders.error));
    return 1;
  }
  // One game per player's folder: a second start while the game runs (the
  // menu or a race) says so and ends; the folder is made or brought up to
  // date only under the lock.
  std::error_code made;
  std::filesystem::create_directories(folders.application, made);
  platform::FolderLock folderLock;
  if (!folderLock.TryTake(folders.application, std::chrono::seconds(1))) {
    if (!qEnvironmentVariableIsEmpty("DRAVO_TRACE")) std::fprintf(stderr, "dravo: already running\n");
    if (command.action == Action::OpenFile) {
      // A track file opened while the game runs: imported beside it (safe
      // without the lock, see above); the menu lists it at its next start.
      launcher::PlainDialogs dialogs;
      const std::string name = launcher::ImportTrackFile(folders.application, command.file, dialogs, launcher::ProveLapHere);
      if (!name.empty())
        dialogs.ShowMessage("Dravo is running:", "\"" + name + "\" shows in the menu when the game is started again.");
      return name.empty() ? 1 : 0;
    }
    QMessageBox::information(nullptr, "Dravo", "Dravo is already running.");
    return 0;
  }
  folders.error = platform::MakeOrUpdateUserFolder(folders);
  if (!folders.error.empty()) std::fprintf(stderr, "Dravo: %s\n", folders.error.c_str());

  platform::SystemClock clock;
  platform::SystemProcessStarter starter;
  launcher::LauncherPlatform platform;
  platform.appFolder = folders.application;
  platform.programFolder = folders.programs;
  platform.clock = &clock;
  platform.starter = &starter;
  platform.folderLock = &folderLock;
  platform.makeSound = [] { return sound::CreateSdlAudioDevice(); };
  platform.openUrl = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
  platform.pumpEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
  platform.proveLap = launcher::ProveLapHere;
  platform.prepareTrackOfTheDay = [](const std::filesystem::path& app) {
    return launcher::PrepareTrackOfTheDay(app, launcher::LocalToday()).error;
  };

  launcher::LauncherState state;
  launcher::MainMenuWindow window(state, platform);
  if (command.action == Action::OpenFile) window.ImportAfterStart(command.file);
  if (!window.Start()) return 1;
  // The controller is looked for on the first tick, after the menu is up.
  launcher::GamepadKeys gamepadKeys([app = folders.application] { return platform::CreateSdlGamepad(app); });
  return app.exec();
}
