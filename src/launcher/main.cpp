// Dravo: the launcher. Shows the main menu, takes back the result of the race
// that has just ended, and hands the next race to the race program.
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "launcher/launcher.h"
#include "launcher/preview/car_view.h"
#include "launcher/shell/main_menu_window.h"
#include "launcher/widgets/fonts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sound.h"

int main(int argc, char** argv) {
  using namespace dravo;
  // The car preview draws with the fixed-function pipeline.
  launcher::UseFixedFunctionGl();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dravo");
  launcher::InstallFontSubstitutes();

  platform::SystemClock clock;
  platform::SystemProcessStarter starter;
  launcher::LauncherPlatform platform;
  platform.appFolder = platform::ApplicationFolder();
  platform.clock = &clock;
  platform.starter = &starter;
  platform.makeSound = [] { return sound::CreateOpenAlDevice(); };
  platform.openUrl = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
  platform.pumpEvents = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };

  launcher::LauncherState state;
  launcher::MainMenuWindow window(state, platform);
  if (!window.Start()) return 1;
  return app.exec();
}
