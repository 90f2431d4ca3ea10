/*
 * Checks the about screen against a clock set by hand: how fast the credits picture appears and
 * what may close the window. About builds and shows the screen, RunTo moves the clock and lets
 * events run until the reveal has caught up, and the tests send input before or after that point.
 * The blocks come from a timer, so a new clock time shows nothing until events run.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "control_test_support.h"
#include "launcher/widgets/about_screen.h"
#include "launcher/widgets/menu_art.h"

namespace dravo::launcher {
namespace {

using testing::MenuContext;

// Red changes with each column and green with each row, so a block drawn slightly out of place
// fails the comparison. Pixel (250, 10) is qRgb(90, 70, 150).
QImage Credits() {
  QImage image(800, 600, QImage::Format_RGB32);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) image.setPixel(x, y, qRgb(40 + x % 200, 60 + y % 180, 150));
  return image;
}

struct About {
  // The screen is built from menu, clock and next, so they must stay declared before it: members
  // are built in this order and destroyed in reverse.
  MenuContext menu;
  platform::ManualClock clock{1000};  // milliseconds
  int next = 0;
  AboutScreen screen{nullptr, Credits(), &menu.context, clock, [this] { return next += 37; }};
  About() {
    screen.show();
    QApplication::processEvents();
  }
  // Lets the reveal run up to `ms` after its start: until its timer has
  // shown every block the clock allows (a minute at most on a loaded machine).
  void RunTo(int64_t ms) {
    clock.Set(ms);
    // The goal stops at Cells, since waiting for more blocks than the picture has would take the
    // whole minute.
    const int due = std::min(AboutReveal::AllowedBy(static_cast<double>(ms) / 1000.0), AboutReveal::Cells);
    (void)QTest::qWaitFor([&] { return screen.Reveal().Shown() >= due; }, 60000);
  }
};

TEST(AboutScreenWidget, RevealsAtTheBlockRateOfItsClock) {
  About about;
  EXPECT_TRUE(about.screen.Revealing());
  EXPECT_EQ(about.screen.Reveal().Shown(), 1);
  about.RunTo(300);
  // One block shows at the start; 2401 after 0.3 s fits 8000 more each second.
  EXPECT_EQ(about.screen.Reveal().Shown(), 2401);
  about.RunTo(600);
  EXPECT_FALSE(about.screen.Revealing());
  // QImage's == also compares the formats, so the grab is first brought to that of Credits().
  const QImage seen = about.screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The window may not cover the whole picture, so only the shared part is compared, and the width
  // check keeps that part from being trivially small.
  const QRect shown = QRect(0, 0, 800, 600) & seen.rect();
  ASSERT_GT(shown.width(), 700);
  EXPECT_EQ(seen.copy(shown), Credits().copy(shown));
}

TEST(AboutScreenWidget, ClicksKeysAndSwitchingAwayAreIgnoredWhileRevealing) {
  About about;
  QTest::mouseClick(&about.screen, Qt::LeftButton, {}, QPoint(100, 100));
  // Escape closes a plain QDialog, so the screen has to hold it back itself.
  QTest::keyClick(&about.screen, Qt::Key_Escape);
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&about.screen, &deactivate);
  EXPECT_TRUE(about.screen.isVisible());
  EXPECT_EQ(about.menu.clicks(), 0);
}

TEST(AboutScreenWidget, AfterTheRevealAClickAKeyOrSwitchingAwayClosesWithTheClickSound) {
  struct Case {
    const char* what;
    std::function<void(QWidget&)> act;
  };
  const Case cases[] = {
      {"left click", [](QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(10, 10)); }},
      {"right click", [](QWidget& w) { QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(10, 10)); }},
      {"a letter key", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Q); }},
      {"Escape", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"switching to another program",
       [](QWidget& w) {
         QEvent deactivate(QEvent::WindowDeactivate);
         QApplication::sendEvent(&w, &deactivate);
       }},
  };
  for (const Case& c : cases) {
    About about;
    about.RunTo(700);
    ASSERT_FALSE(about.screen.Revealing()) << c.what;
    c.act(about.screen);
    EXPECT_FALSE(about.screen.isVisible()) << c.what;
    // Escape too must give Accepted, where QDialog's own handling would give Rejected.
    EXPECT_EQ(about.screen.result(), QDialog::Accepted) << c.what;
    EXPECT_EQ(about.menu.clicks(), 1) << c.what;
  }
}

TEST(AboutScreenWidget, FillsAScreenExactly800PixelsWide) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 800) << "the offscreen screen is 800 x 800";
  About about;
  EXPECT_TRUE(about.screen.windowState() & Qt::WindowMaximized);
}

// Not a check: pictures of the about screen for a person to look at, written
// when DRAVO_GRAB_DIR names a folder.
TEST(AboutScreenWidget, Pictures) {
  const QByteArray dir = qgetenv("DRAVO_GRAB_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "set DRAVO_GRAB_DIR to write the pictures";
  MenuContext menu;
  platform::ManualClock clock(1000);
  const MenuArt art = MenuArt::Load(DRAVO_GAME_DIR);
  AboutScreen screen(nullptr, art.credits, &menu.context, clock);
  screen.show();
  // The wait gives the timer a chance to draw the blocks that the new time allows.
  clock.Set(300);
  QTest::qWait(30);
  screen.grab().save(QString(dir) + "/about_mid.png");
  clock.Set(700);
  QTest::qWait(30);
  screen.grab().save(QString(dir) + "/about_done.png");
}

}  // namespace
}  // namespace dravo::launcher
