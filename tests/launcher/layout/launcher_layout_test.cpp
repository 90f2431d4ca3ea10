// The launcher on the screens players have today: a 1280 x 800 laptop and
// the same at twice the density (2560 x 1600 with Qt's scale factor 2). Every
// window fits on the screen, no text is cut by its label or its window, the
// art is drawn whole at the density (each picture pixel a square of device
// pixels: crisp, not smeared) and the text at the full density (sharp). The
// program is built twice, once for each screen (DRAVO_LAYOUT_SCALE), and run
// on an X server of that screen's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "launcher/options/key_capture.h"
#include "launcher/options/options_screen.h"
#include "launcher/shell/dialog_windows.h"
#include "launcher/support/menu_window_fixture.h"
#include "launcher/widgets/about_screen.h"
#include "launcher/widgets/menu_art.h"
#include "platform/system/clock.h"

namespace dravo::launcher {
namespace {

// Every shown label of `window` whose text sticks out of the label or out of
// the window (in the window's coordinates), as "name: why".
std::vector<std::string> CutTexts(QWidget* window) {
  std::vector<std::string> cut;
  const QRect inside = window->rect();
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->text().isEmpty()) continue;
    const QFontMetrics metrics(label->font());
    const QRect box = label->contentsRect();
    const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect text = metrics.boundingRect(box, flags, label->text());
    const QRect onWindow(label->mapTo(window, text.topLeft()), text.size());
    const std::string name = label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"";
    if (text.width() > box.width()) cut.push_back(name + ": wider than its label");
    if (text.height() > box.height() + 2) cut.push_back(name + ": taller than its label");
    if (!inside.contains(onWindow)) cut.push_back(name + ": out of its window");
  }
  return cut;
}

// The window, frame included as far as the window system tells it, lies on
// the screen's available area.
void ExpectOnScreen(QWidget* window) {
  const QRect area = window->screen()->availableGeometry();
  const QRect outer = window->frameGeometry();
  EXPECT_TRUE(area.contains(outer)) << window->objectName().toStdString() << " at " << outer.x() << "," << outer.y()
                                    << " " << outer.width() << "x" << outer.height() << " on " << area.width()
                                    << "x" << area.height();
}

void ExpectWhole(QWidget* window) {
  ExpectOnScreen(window);
  for (const std::string& c : CutTexts(window)) ADD_FAILURE() << window->objectName().toStdString() << ": " << c;
}

TEST(LauncherLayout, TheScreenIsTheOneThisProgramWasBuiltFor) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->size(), QSize(1280, 800)) << "in the launcher's own (logical) pixels";
  EXPECT_EQ(screen->devicePixelRatio(), DRAVO_LAYOUT_SCALE);
}

TEST(LauncherLayout, TheMenuAndEveryDialogFitOnTheScreenWithNoTextCut) {
  testing::MenuWindow menu;
  ASSERT_TRUE(menu.Start()) << "the screen is wide enough";
  ExpectWhole(menu.window.get());
  QtDialogs* dialogs = menu.window->WindowDialogs();
  ASSERT_NE(dialogs, nullptr);
  // The dialogs' texts as the game fills them, longest first.
  dialogs->Message()->findChild<QLabel*>("labCaption0")->setText("Good race,");
  dialogs->Message()->findChild<QLabel*>("labCaption1")->setText("new track & car available");
  dialogs->Result()->findChild<QLabel*>("labRes")->setText("9:59.00");
  dialogs->Result()->findChild<QLabel*>("labCtrl")->setText("3:45.00");
  dialogs->Task()->findChild<QLabel*>("labTrack")->setText("frost and sun");
  dialogs->Task()->findChild<QLabel*>("labCar")->setText("Vulcan");
  dialogs->Task()->findChild<QLabel*>("labTask")->setText("Laps: 5, time to beat: 3:45.00");
  dialogs->Name()->ShowLetterGrid();
  for (QWidget* w : std::vector<QWidget*>{dialogs->Message(), dialogs->Result(), dialogs->Task(), dialogs->Name(),
                                          dialogs->Bonus(), dialogs->Options()}) {
    w->show();
    testing::MenuWindow::Settle();
    ExpectWhole(w);
    w->hide();
  }
  KeyCapture capture;
  capture.show();
  testing::MenuWindow::Settle();
  ExpectWhole(&capture);
}

TEST(LauncherLayout, TheAboutScreenFitsOnTheScreen) {
  platform::ManualClock clock(1000);
  const MenuArt art = MenuArt::Load(DRAVO_GAME_DIR);
  AboutScreen about(nullptr, art.credits, nullptr, clock);
  about.show();
  testing::MenuWindow::Settle();
  ExpectOnScreen(&about);
}

// The menu as the screen shows it, in device pixels.
QImage Grab(QWidget* window) {
  const QPixmap picture = window->grab();
  EXPECT_EQ(picture.devicePixelRatio(), DRAVO_LAYOUT_SCALE);
  return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(LauncherLayout, TheMenusArtIsDrawnCrispAndItsTextAtTheFullDensity) {
  testing::MenuWindow menu;
  ASSERT_TRUE(menu.Start());
  const QImage screen = Grab(menu.window.get());
  const int s = DRAVO_LAYOUT_SCALE;
  ASSERT_EQ(screen.size(), QSize(MainMenuWindow::ClientWidth * s, MainMenuWindow::ClientHeight * s));
  const QImage art = MenuArt::Load(DRAVO_GAME_DIR).background.convertToFormat(QImage::Format_RGB32);
  // Plain background (no control over it): the top band and the frame
  // below the track picture; each art pixel is an s x s square of itself.
  int checked = 0, same = 0;
  for (int y = 4; y < 40; y += 3)
    for (int x = 4; x < 790; x += 7) {
      ++checked;
      bool square = true;
      for (int dy = 0; dy < s; ++dy)
        for (int dx = 0; dx < s; ++dx) square = square && screen.pixel(x * s + dx, y * s + dy) == art.pixel(x, y);
      same += square ? 1 : 0;
    }
  EXPECT_EQ(same, checked) << "art pixels drawn as squares of their own colour";

  // The hint lines' text (labMsg0, white on the background): at 2x its edges
  // fall inside the squares of the art's pixels, so its pixels are not all
  // alike in pairs, as a picture drawn at 1x and enlarged would be.
  QLabel* hint = menu.window->findChild<QLabel*>("labMsg0");
  ASSERT_NE(hint, nullptr);
  ASSERT_FALSE(hint->text().isEmpty());
  const QRect r(hint->mapTo(menu.window.get(), QPoint(0, 0)) * s, hint->size() * s);
  int splitSquares = 0;
  for (int y = r.top(); y + 1 < r.bottom(); y += 2)
    for (int x = r.left(); x + 1 < r.right(); x += 2) {
      const QRgb p = screen.pixel(x, y);
      if (screen.pixel(x + 1, y) != p || screen.pixel(x, y + 1) != p) ++splitSquares;
    }
  if (s == 1) SUCCEED();
  else EXPECT_GT(splitSquares, 50) << "text drawn at the screen's density";
}

}  // namespace
}  // namespace dravo::launcher
