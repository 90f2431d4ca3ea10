/*
 * Checks how a SelRegion blends its overlay into the picture behind it, when it captures that
 * picture, and which signals it sends for clicks, moves and keys. Host paints a known gradient and
 * Menu puts a half-tinted tile on it, so a grabbed window can be compared with colours worked out
 * in the test. Picture, background and position are set before the window is shown, since with a
 * loaded menu the tile has captured its background once the window is up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "control_test_support.h"
#include "launcher/widgets/sel_region.h"

namespace dravo::launcher {
namespace {

using testing::MenuContext;
using testing::ShowActive;

// A menu-like window that paints a picture as its background.
class Host : public QWidget {
 public:
  QImage background;
  // The size comes from the member, because the parameter of the same type has already been moved
  // from.
  explicit Host(QImage picture) : background(std::move(picture)) { setFixedSize(background.size()); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, background); }
};

// Neighbouring pixels differ, so a tile drawn one pixel off shows up in a comparison. Pixel (10,
// 4) is (30, 20, 14).
QImage Gradient(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, (x + y) % 256));
  return image;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false passes the event on, so the watched widget still paints.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Menu {
  // Declared before host and so destroyed after it: the context outlives the window built on it.
  MenuContext menu;
  Host host{Gradient(QSize(200, 120))};
  SelRegion* tile;
  QImage overlay;
  Menu(bool loadedBeforeShow = true) {
    menu.loaded = loadedBeforeShow;
    overlay = QImage(QSize(40, 20), QImage::Format_RGB32);
    // Mid-grey 128 is the neutral value that leaves the background unchanged. The tinted half adds
    // 72 to red, takes 68 from green and leaves blue alone.
    overlay.fill(qRgb(128, 128, 128));
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < 20; ++y) overlay.setPixel(x, y, qRgb(200, 60, 128));  // left half tinted
    tile = new SelRegion(&host, &menu.context);
    tile->SetPicture(overlay);
    tile->SetHostBackground(host.background);
    tile->move(30, 50);
    ShowActive(host);
  }
  // Comparing QImages also compares their formats, hence the conversion to the format Gradient
  // uses.
  QImage Seen() { return host.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST(SelRegionWidget, UnselectedTileCannotBeToldFromTheBackground) {
  Menu m;
  ASSERT_TRUE(m.tile->Captured());
  EXPECT_EQ(m.tile->size(), QSize(40, 20));
  EXPECT_EQ(m.Seen(), m.host.background);
}

TEST(SelRegionWidget, SelectedTileShowsTheBackgroundComposedWithItsOverlay) {
  Menu m;
  m.tile->SetSelected(true);
  const QImage seen = m.Seen();
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QRgb bg = m.host.background.pixel(x, y);
      QRgb expected = bg;
      if (x >= 30 && x < 70 && y >= 50 && y < 70) {
        const QRgb ov = m.overlay.pixel(x - 30, y - 50);
        // At window pixel (30, 50) the background (90, 250, 80) meets the overlay (200, 60, 128)
        // and gives (162, 182, 80). Two rows down green is 4, and 4 + 60 - 128 is held at 0.
        auto ch = [](int a, int b) { return std::clamp(a + b - 128, 0, 255); };
        expected = qRgb(ch(qRed(bg), qRed(ov)), ch(qGreen(bg), qGreen(ov)), ch(qBlue(bg), qBlue(ov)));
      }
      ASSERT_EQ(seen.pixel(x, y), expected) << x << "," << y;
    }
  }
  m.tile->SetSelected(false);
  EXPECT_EQ(m.Seen(), m.host.background);
}

TEST(SelRegionWidget, HostAnswersCallPosWithThePlaceInItsBackground) {
  MenuContext menu;
  Host host(Gradient(QSize(200, 120)));
  auto* tile = new SelRegion(&host, &menu.context);
  QImage grey(QSize(10, 10), QImage::Format_RGB32);
  grey.fill(qRgb(128, 128, 128));
  tile->SetPicture(grey);
  tile->move(5, 5);
  // The host's background is offset: the tile lies over its (105, 65).
  QImage shifted = Gradient(QSize(300, 200));
  tile->SetHostBackground(shifted);
  // The slot changes its arguments in place, which is how the host hands back its answer: (5, 5)
  // becomes (105, 65).
  QObject::connect(tile, &SelRegion::CallPos, [](int& x, int& y) {
    x += 100;
    y += 60;
  });
  ShowActive(host);
  EXPECT_EQ(tile->grab().toImage().convertToFormat(QImage::Format_RGB32), shifted.copy(105, 65, 10, 10));
}

TEST(SelRegionWidget, CapturesOnlyOnceTheMenuHasLoaded) {
  Menu m(/*loadedBeforeShow=*/false);
  EXPECT_FALSE(m.tile->Captured());
  EXPECT_EQ(m.Seen(), m.host.background) << "draws nothing before the capture";
  m.menu.loaded = true;
  // The window came up while the flag was still false, so the test calls Shown() again by hand.
  m.tile->Shown();
  EXPECT_TRUE(m.tile->Captured());
  m.tile->SetSelected(true);
  EXPECT_NE(m.Seen(), m.host.background);
}

TEST(SelRegionWidget, SettingTheSameSelectionDoesNotRedraw) {
  Menu m;
  PaintCounter counter;
  m.tile->installEventFilter(&counter);
  m.Seen();  // settle
  QApplication::processEvents();
  counter.paints = 0;
  m.tile->SetSelected(false);
  // Repaints are queued, so without running the event loop the count would be zero whether or not
  // a redraw was asked for.
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  m.tile->SetSelected(true);
  QApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
  counter.paints = 0;
  m.tile->SetSelected(true);
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
}

TEST(SelRegionWidget, AnyMouseButtonClicks) {
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    Menu m;
    QSignalSpy clicks(m.tile, &SelRegion::Click);
    QTest::mousePress(m.tile, button, {}, QPoint(10, 10));
    QTest::mouseRelease(m.tile, button, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1) << button;
  }
}

TEST(SelRegionWidget, OnlyWholePixelMovesAreReported) {
  Menu m;
  QSignalSpy moves(m.tile, &SelRegion::MouseMove);
  struct Step {
    double x, y;
    int total;
  };
  const Step steps[] = {
      {5.2, 7.1, 1},  // first move
      {5.9, 7.8, 1},  // still pixel (5, 7)
      {6.0, 7.8, 2},  // x changed
      {6.3, 8.0, 3},  // y changed
      {6.3, 8.0, 3},  // no move at all
  };
  for (const Step& s : steps) {
    // Built by hand because QTest::mouseMove takes whole pixels, and the steps need fractions.
    QMouseEvent move(QEvent::MouseMove, QPointF(s.x, s.y), m.tile->mapToGlobal(QPointF(s.x, s.y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m.tile, &move);
    EXPECT_EQ(moves.count(), s.total) << s.x << "," << s.y;
  }
}

TEST(SelRegionWidget, KeysReachTheHostAsVirtualKeyCodesWithShiftState) {
  Menu m;
  m.tile->setFocus();
  QSignalSpy keys(m.tile, &SelRegion::KeyDown);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The shift value is a set of bits: Shift gives 1, Ctrl and Alt together give 6.
    int code, shift;
  };
  const Case cases[] = {
      {Qt::Key_Down, Qt::NoModifier, 40, 0},
      {Qt::Key_Return, Qt::NoModifier, 13, 0},
      {Qt::Key_Escape, Qt::NoModifier, 27, 0},
      {Qt::Key_A, Qt::ShiftModifier, 65, 1},
      {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, 32, 6},
  };
  for (const Case& c : cases) {
    keys.clear();
    QTest::keyClick(m.tile, c.key, c.modifiers);
    // Held modifiers arrive first as keys of their own (Shift 16, Ctrl 17, Alt 18), as on Windows.
    ASSERT_GE(keys.count(), 1) << c.key;
    // Looks at all keys but the last, which is the one the case names.
    for (int i = 0; i + 1 < keys.count(); ++i) EXPECT_THAT(keys.at(i).at(0).toInt(), ::testing::AnyOf(16, 17, 18));
    EXPECT_EQ(keys.last().at(0).toInt(), c.code);
    EXPECT_EQ(keys.last().at(1).toInt(), c.shift);
  }
}

}  // namespace
}  // namespace dravo::launcher
