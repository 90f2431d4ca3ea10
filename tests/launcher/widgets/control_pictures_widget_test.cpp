// Not checks: pictures of the controls for a person to look at, written when
// DRAVO_GRAB_DIR names a folder (run under xvfb-run with QT_QPA_PLATFORM=xcb
// to see them as on a desktop).
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "control_test_support.h"
#include "launcher/widgets/button.h"
#include "launcher/widgets/fader.h"
#include "launcher/widgets/menu_art.h"
#include "launcher/widgets/sel_region.h"

namespace dravo::launcher {
namespace {

using testing::MenuContext;

// A plain parent for the controls that paints a flat colour and, if it has one, a picture over it
// at the top left, unscaled. With a null picture only the colour shows.
class Backdrop : public QWidget {
 public:
  QImage picture;
  QColor fill{40, 44, 60};

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), fill);
    if (!picture.isNull()) p.drawImage(0, 0, picture);
  }
};

TEST(ControlPictures, ButtonsSlidersAndMenuTiles) {
  const QByteArray dir = qgetenv("DRAVO_GRAB_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "set DRAVO_GRAB_DIR to write the pictures";
  MenuContext menu;
  const MenuArt art = MenuArt::Load(DRAVO_GAME_DIR);

  // Declared after menu, so the panel and the controls it owns go before the context they point
  // to.
  Backdrop panel;
  panel.resize(300, 120);
  auto* plainButton = new Button(&panel, art.buttonFace, art.buttonSelected, &menu.context);
  auto* focusedButton = new Button(&panel, art.buttonFace, art.buttonSelected, &menu.context);
  auto* plainFader = new Fader(&panel, art.faderTrack, art.faderKnob, &menu.context);
  auto* focusedFader = new Fader(&panel, art.faderTrack, art.faderKnob, &menu.context);
  auto* fineFader = new Fader(&panel, art.faderTrack, art.faderKnob, &menu.context);
  plainButton->move(20, 20);
  focusedButton->move(20, 50);
  plainFader->move(150, 20);
  focusedFader->move(150, 50);
  fineFader->move(150, 80);
  plainFader->SetMax(5);
  plainFader->SetValue(2);
  focusedFader->SetMax(10);
  focusedFader->SetValue(7);
  fineFader->SetMax(40);  // no ticks
  fineFader->SetValue(30);
  testing::ShowActive(panel);
  // Only one control can have the focus at a time, so the focused slider and the focused button
  // need a picture each.
  focusedFader->setFocus();
  // Lets the focus change be painted before the grab.
  QTest::qWait(20);
  panel.grab().save(QString(dir) + "/controls_fader_focused.png");
  focusedButton->setFocus();
  QTest::qWait(20);
  panel.grab().save(QString(dir) + "/controls_button_focused.png");

  Backdrop host;
  host.picture = art.background;
  host.setFixedSize(800, 600);
  std::vector<SelRegion*> tiles;
  for (int i = 0; i < 9; ++i) {
    auto* tile = new SelRegion(&host, &menu.context);
    tile->SetPicture(art.tiles[i]);
    // The tile gets the same picture that the host paints behind it.
    tile->SetHostBackground(art.background);
    // Tiles 0 to 4 form a column with a step of 29 pixels, from y 427 to 543; tiles 5 to 8 stand
    // in a row at y 250, each with its own x.
    tile->move(i < 5 ? QPoint(614, 427 + 29 * i) : QPoint(std::array{36, 261, 500, 728}[i - 5], 250));
    tiles.push_back(tile);
  }
  testing::ShowActive(host);
  QTest::qWait(20);
  host.grab().save(QString(dir) + "/menu_unselected.png");
  // Selects one tile of the column, at (614, 456), and one of the row, at (261, 250), to show both
  // places in one picture.
  tiles[1]->SetSelected(true);
  tiles[6]->SetSelected(true);
  QTest::qWait(20);
  host.grab().save(QString(dir) + "/menu_tiles_1_and_6_selected.png");
}

}  // namespace
}  // namespace dravo::launcher
