// The controller in the real main menu window: SDL's virtual controller, read
// by the launcher's controller code, moves through the menu as the keyboard
// does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>
#include <QTest>

#include "launcher/shell/gamepad_keys.h"
#include "launcher/shell/main_menu_window.h"
#include "launcher/support/menu_window_fixture.h"
#include "support/virtual_controller.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;

// The real menu window, shown.
struct Menu : testing::MenuWindow {
  Menu() { EXPECT_TRUE(Start()); }
};

// Runs `act`; the modal screen it opens (by its name) is noted and closed.
std::string ScreenOpenedBy(const std::function<void()>& act) {
  std::string opened;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* screen = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = screen->objectName().toStdString();
      screen->done(0);
    }
  });
  watch.start(50);
  act();
  Menu::Settle();
  return opened;
}

TEST(GamepadMenu, DpadDownTwiceThenAOpensTheScreenThatDownTwiceThenEnterOpens) {
  std::string byKeys, byPad;
  int tileByKeys = -1, tileByPad = -1;
  {
    Menu m;
    for (int i = 0; i < 2; ++i) {
      QTest::keyClick(m.window->focusWidget(), Qt::Key_Down);
      Menu::Settle();
    }
    tileByKeys = m.window->Menu().view().focusedTile;
    byKeys = ScreenOpenedBy([&] { QTest::keyClick(m.window->focusWidget(), Qt::Key_Return); });
  }
  {
    Menu m;
    dravo::testing::VirtualController pad;
    GamepadKeys keys([&] { return platform::CreateSdlGamepad(m.app.folder); });
    keys.Poll();
    ASSERT_TRUE(keys.Connected());
    auto click = [&](SDL_GameControllerButton button) {
      pad.Press(button);
      keys.Poll();
      Menu::Settle();
      pad.Press(button, false);
      keys.Poll();
    };
    click(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    click(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    tileByPad = m.window->Menu().view().focusedTile;
    byPad = ScreenOpenedBy([&] { click(SDL_CONTROLLER_BUTTON_A); });
  }
  EXPECT_EQ(tileByKeys, 2);
  EXPECT_EQ(tileByPad, tileByKeys);
  EXPECT_EQ(byKeys, "frmSetup") << "the options screen";
  EXPECT_EQ(byPad, byKeys);
}

}  // namespace
}  // namespace dravo::launcher
