// The real main menu window on a scratch launcher folder with the menu's own
// pictures (so tiles show what the player sees). Start() shows it and lets
// its first events run.
#pragma once
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "launcher/shell/main_menu_window.h"
#include "launcher/support/launcher_fixture.h"

namespace dravo::launcher::testing {

struct MenuWindow {
  MenuWindow() {
    namespace fs = std::filesystem;
    fs::create_directories(app.folder / "Texture");
    fs::copy(fs::path(DRAVO_GAME_DIR) / "Texture" / "Menu", app.folder / "Texture" / "Menu",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    window = std::make_unique<MainMenuWindow>(state, app.platform);
  }
  // Starts the window and waits until its menu is ready (or the launcher
  // ends): a minute at most, as a loaded machine under the sanitizers may
  // take seconds to paint.
  bool Start() {
    const bool started = window->Start();
    if (started) (void)QTest::qWaitFor([&] { return window->Ready() || window->Ending(); }, 60000);
    Settle();
    return started;
  }
  // Lets pending events run for about 200 ms.
  static void Settle() {
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      QTest::qWait(10);
    }
  }
  LauncherFolder app;
  LauncherState state;
  std::unique_ptr<MainMenuWindow> window;
};

}  // namespace dravo::launcher::testing
