// The main menu window on a real X display (its car preview needs GL).
#include "launcher/shell/main_menu_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "launcher/preview/car_view.h"
#include "launcher/shell/settings.h"
#include "launcher/support/counting_sound.h"
#include "launcher/support/launcher_fixture.h"
#include "launcher/support/menu_window_fixture.h"
#include "launcher/widgets/sel_region.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;

using Window = testing::MenuWindow;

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

TEST(MainMenuWindow, ThePreviewLoadsItsGlOnlyOnceTheMenuIsOnTheScreen) {
  Window w;
  fs::copy(fs::path(DRAVO_GAME_DIR) / "Cars", w.app.folder / "Cars", fs::copy_options::recursive);
  fs::copy_file(fs::path(DRAVO_GAME_DIR) / "Texture" / "Blick.jpg", w.app.folder / "Texture" / "Blick.jpg");
  // Notes whether the preview had its GL device when the menu first painted.
  struct FirstPaint final : QObject {
    CarView* preview = nullptr;
    bool painted = false, glThen = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && !painted) {
        painted = true;
        glThen = preview->Renderer().device != nullptr;
      }
      return false;
    }
  } first;
  first.preview = w.window->Preview();
  w.window->installEventFilter(&first);
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(first.painted);
  EXPECT_FALSE(first.glThen) << "the menu's first picture waited for the preview's GL";
  CarView* preview = w.window->Preview();
  (void)QTest::qWaitFor([&] { return preview->FramesDrawn() > 0; }, 60000);
  ASSERT_GT(preview->FramesDrawn(), 0);
  // The window shows the preview's picture where the preview is.
  const QImage picture = preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
  const QImage shown = w.window->grab(preview->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), picture.size());
  int differ = 0, car = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      differ += (shown.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF);
      car += (picture.pixel(x, y) & 0xFFFFFF) != 0x405060u;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(car, 256 * 192 / 20) << "the Arrow is in the preview";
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

TEST(MainMenuWindow, AfterAReturnFromARaceTheArrowKeysMoveTheHighlight) {
  for (bool withDialog : {false, true}) {
    SCOPED_TRACE(withDialog ? "a finished task with its result dialog" : "a free race quit at once");
    Window w;
    // The result of the race that has just ended: the Arrow on alpine.
    w.app.WriteResult(0, 1, 153344, withDialog ? 40000 : 0, "\\maps\\alpine.race_map");
    // The player closes the result dialog with Enter.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++dialogs;
        QTest::keyClick(modal, Qt::Key_Return);
      }
    });
    closer.start(100);
    ASSERT_TRUE(w.Start());
    (void)QTest::qWaitFor([&] { return !fs::exists(w.app.folder / "race.ini") && w.window->Menu().view().enabled; },
                    60000);
    closer.stop();
    ASSERT_FALSE(fs::exists(w.app.folder / "race.ini")) << "the result was taken";
    EXPECT_EQ(dialogs, withDialog ? 1 : 0);
    // The keys go to the window's focused widget once the window is active.
    // Which window the X server makes active is not this test's to decide
    // (other GUI tests may share the display), so the window's own focus
    // widget is asked, not the application's.
    QWidget* keys = w.window->focusWidget();
    ASSERT_EQ(keys, w.window->Tile(0)) << "the highlighted tile has the keyboard";
    QTest::keyClick(keys, Qt::Key_Down);
    EXPECT_EQ(w.window->Menu().view().focusedTile, 1);
  }
}

// Counts every sound the menu plays.
class CountingSounds final : public sound::Device {
 public:
  std::unique_ptr<sound::Buffer> LoadWav(const std::filesystem::path& file) override {
    auto buffer = std::make_unique<testing::CountingBuffer>();
    (file.filename() == "Click.wav" ? click : move) = buffer.get();
    return buffer;
  }
  testing::CountingBuffer* click = nullptr;
  testing::CountingBuffer* move = nullptr;
};

TEST(MainMenuWindow, AStartWithSettingsOfItsOwnIsSilentUntilThePlayerActs) {
  Window w;
  fs::create_directories(w.app.folder / "Sound");
  fs::copy(fs::path(DRAVO_GAME_DIR) / "Sound", w.app.folder / "Sound", fs::copy_options::recursive);
  LauncherState played;
  played.options.value = {4, 0, 0, 0, 7, 1, 0};  // every slider away from its design value
  ASSERT_TRUE(SaveSettings(played, w.app.folder));
  CountingSounds* sounds = nullptr;
  w.app.platform.makeSound = [&sounds] {
    auto device = std::make_unique<CountingSounds>();
    sounds = device.get();
    return device;
  };
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(sounds && sounds->click);
  EXPECT_EQ(w.state.options.value, played.options.value);
  EXPECT_EQ(sounds->click->plays, 0) << "loading the options' sliders clicked";
}

}  // namespace
}  // namespace dravo::launcher
