// The main menu window on a real X display (its car preview needs GL).
#include "launcher/shell/main_menu_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "launcher/preview/car_view.h"
#include "launcher/shell/settings.h"
#include "launcher/support/launcher_fixture.h"
#include "launcher/widgets/sel_region.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;

struct Window {
  Window() {
    // The menu's own pictures, so tiles show what the player sees.
    fs::create_directories(app.folder / "Texture");
    fs::copy(fs::path(DRAVO_GAME_DIR) / "Texture" / "Menu", app.folder / "Texture" / "Menu",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    window = std::make_unique<MainMenuWindow>(state, app.platform);
  }
  bool Start() {
    const bool started = window->Start();
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      QTest::qWait(10);
    }
    return started;
  }
  testing::LauncherFolder app;
  LauncherState state;
  std::unique_ptr<MainMenuWindow> window;
};

TEST(MainMenuWindow, ControlsAreDrawnByTheWindowNotAsNativeWindowsOfTheirOwn) {
  Window w;
  ASSERT_TRUE(w.Start());
  // A GL child in a window that was made too early turns every control into
  // a native window, which the window's GL composition draws black.
  for (QWidget* child : w.window->findChildren<QWidget*>()) {
    if (child->isWindow()) continue;
    EXPECT_EQ(child->internalWinId(), 0u) << child->objectName().toStdString();
  }
}

TEST(MainMenuWindow, UnselectedTilesShowTheBackgroundAndTheHighlightedOneStandsOut) {
  Window w;
  ASSERT_TRUE(w.Start());
  const QImage background = MenuArt::Load(w.app.folder).background;
  const QImage shot = w.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int tileDifferent = 0, quietDifferent = 0;
  for (int i = 0; i < TileCount; ++i) {
    SelRegion* tile = w.window->Tile(i);
    const QRect r = tile->geometry();
    int differ = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (shot.pixel(x, y) != (background.pixel(x, y) | 0xFF000000u)) ++differ;
    if (i == w.window->Menu().view().focusedTile) tileDifferent = differ;
    else quietDifferent += differ;
  }
  EXPECT_EQ(w.window->Menu().view().focusedTile, 0);
  EXPECT_GT(tileDifferent, 27 * 128 / 4) << "the highlighted tile lights up";
  EXPECT_EQ(quietDifferent, 0) << "the other tiles cannot be told from the background";
}

TEST(MainMenuWindow, TheLabelsShowTheMenuAndTheCarIsInThePreview) {
  Window w;
  ASSERT_TRUE(w.Start());
  auto text = [&](const char* name) { return w.window->findChild<QLabel*>(name)->text().toStdString(); };
  EXPECT_EQ(text("labTrack"), "alpine");
  EXPECT_EQ(text("labCar"), "Arrow");
  EXPECT_EQ(text("labMsg0"), "Race and set");
  EXPECT_TRUE(w.window->Preview()->TimerRunning());
  EXPECT_FALSE(w.window->Preview()->Locked());
  QTest::keyClick(w.window->Tile(0), Qt::Key_Left);
  EXPECT_EQ(w.window->Menu().view().focusedTile, 8);
  QTest::keyClick(w.window->Tile(8), Qt::Key_Return);
  EXPECT_EQ(text("labCar"), "Spider");
  EXPECT_TRUE(w.window->Preview()->Locked()) << "the Spider waits for level 2";
}

}  // namespace
}  // namespace dravo::launcher
