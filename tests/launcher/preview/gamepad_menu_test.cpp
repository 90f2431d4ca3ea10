// The controller in the real main menu window: SDL's virtual controller, read
// by the launcher's controller code, moves through the menu as the keyboard
// does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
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
  (void)QTest::qWaitFor([&] { return !opened.empty(); }, 60000);
  return opened;
}

TEST(GamepadMenu, DpadDownTwiceThenAOpensTheScreenThatDownTwiceThenEnterOpens) {
  std::string byKeys, byPad;
  int tileByKeys = -1, tileByPad = -1;
  {
    Menu m;
    for (int i = 0; i < 2; ++i) QTest::keyClick(m.window->focusWidget(), Qt::Key_Down);
    tileByKeys = m.window->Menu().view().focusedTile;
    byKeys = ScreenOpenedBy([&] { QTest::keyClick(m.window->focusWidget(), Qt::Key_Return); });
  }
  {
    Menu m;
    dravo::testing::VirtualController pad;
    GamepadKeys keys([&] { return platform::CreateSdlGamepad(m.app.folder); });
    keys.Poll();
    ASSERT_TRUE(keys.Connected());
    // A press and its release, each once the controller shows it.
    auto click = [&](SDL_GameControllerButton button) {
      pad.Press(button);
      keys.Poll();
      pad.Press(button, false);
      keys.Poll();
    };
    for (int moved = 1; moved <= 2; ++moved) {
      click(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
      (void)QTest::qWaitFor([&] { return m.window->Menu().view().focusedTile == moved; }, 60000);
    }
    tileByPad = m.window->Menu().view().focusedTile;
    byPad = ScreenOpenedBy([&] { click(SDL_CONTROLLER_BUTTON_A); });
  }
  EXPECT_EQ(tileByKeys, 2);
  EXPECT_EQ(tileByPad, tileByKeys);
  EXPECT_EQ(byKeys, "frmSetup") << "the options screen";
  EXPECT_EQ(byPad, byKeys);
}

// A held across the line of a task race: the launcher comes back with the
// result dialog while A is still down. That A is no press: the dialog stays
// until A is let go and pressed again.
TEST(GamepadMenu, AButtonHeldWhenTheMenuComesBackDoesNotDismissTheResult) {
  testing::MenuWindow w;
  w.app.WriteResult(0, 1, 153344, 40000, "\\maps\\alpine.race_map");  // a finished task: its result dialog
  dravo::testing::VirtualController pad;
  pad.Press(SDL_CONTROLLER_BUTTON_A);
  GamepadKeys keys([&] { return platform::CreateSdlGamepad(w.app.folder); });
  QElapsedTimer since;
  bool sawDialog = false, stillOpenWhileHeld = false, closedByPress = false;
  int phase = 0;  // 0 waiting for the dialog, 1 A held, 2 A let go, 3 A pressed again
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (phase == 0 && modal) {
      sawDialog = true;
      since.start();
      phase = 1;
    } else if (phase == 1 && since.elapsed() > 1500) {
      stillOpenWhileHeld = modal != nullptr;  // many polls have seen A held by now
      pad.Press(SDL_CONTROLLER_BUTTON_A, false);
      since.start();
      phase = 2;
    } else if (phase == 2 && since.elapsed() > 300) {
      pad.Press(SDL_CONTROLLER_BUTTON_A);
      since.start();
      phase = 3;
    } else if (phase == 3 && !modal) {
      closedByPress = true;
      phase = 4;
    } else if (phase == 3 && since.elapsed() > 20000 && modal) {
      modal->close();  // give up; the test fails below
      phase = 4;
    }
  });
  watch.start(20);
  ASSERT_TRUE(w.Start());
  (void)QTest::qWaitFor([&] { return phase == 4; }, 60000);
  watch.stop();
  EXPECT_TRUE(sawDialog);
  EXPECT_TRUE(stillOpenWhileHeld) << "the held A dismissed the result unseen";
  EXPECT_TRUE(closedByPress) << "a fresh press of A closes it";
}

}  // namespace
}  // namespace dravo::launcher
