// Dravo: the launcher. Shows the main menu, takes back the result of the race
// that has just ended, and hands the next race to the race program.
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>

#include "launcher/launcher.h"
#include "launcher/preview/car_view.h"
#include "launcher/shell/gamepad_keys.h"
#include "launcher/shell/main_menu_window.h"
#include "launcher/widgets/fonts.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gamepad.h"
#include "platform/session_bus.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "shared/command_line.h"

int main(int argc, char** argv) {
  using namespace dravo;
  if (auto info = shared::InfoRequested(argc, argv, "Dravo",
                                        "dravo [option]\n\n"
                                        "Starts Dravo, a 3D car-racing game: choose a track and a car, race,\n"
                                        "set records and win the task races that open new tracks and cars.")) {
    std::fputs(info->c_str(), stdout);
    return 0;
  }
  platform::KeepTheSessionBusFromAutolaunching();  // before Qt starts its threads
  // The car preview draws with the fixed-function pipeline.
  launcher::UseFixedFunctionGl();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dravo");
  launcher::InstallFontSubstitutes();

  const platform::AppFolders folders = platform::FindApplicationFolder();
  if (!folders.error.empty()) {
    std::fprintf(stderr, "Dravo: %s\n", folders.error.c_str());
    if (folders.application.empty()) {
      QMessageBox::critical(nullptr, "Dravo", QString::fromStdString(folders.error));
      return 1;
    }
  }

  platform::SystemClock clock;
  platform::SystemProcessStarter starter;
  launcher::LauncherPlatform platform;
  platform.appFolder = folders.application;
  platform.programFolder = folders.programs;
  platform.clock = &clock;
  platform.starter = &starter;
  platform.makeSound = [] { return sound::CreateSdlAudioDevice(); };
  platform.openUrl = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
  platform.pumpEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };

  launcher::LauncherState state;
  launcher::MainMenuWindow window(state, platform);
  if (!window.Start()) return 1;
  // The controller is looked for on the first tick, after the menu is up.
  launcher::GamepadKeys gamepadKeys([app = folders.application] { return platform::CreateSdlGamepad(app); });
  return app.exec();
}
