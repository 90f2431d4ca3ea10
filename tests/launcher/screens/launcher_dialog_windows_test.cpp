// The five small dialogs as a player meets them: what closes them, what they
// answer, where they sit and what their backgrounds look like.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "launcher/shell/dialog_windows.h"
#include "launcher/widgets/button.h"
#include "launcher/widgets/menu_art.h"

namespace dravo::launcher {
namespace {

// Runs `steps` once the next modal window is up, then makes sure the window
// goes away (a window still open after 3 s fails the test).
void WhileShown(QDialog* dialog, std::function<void()> steps) {
  // The timer cannot fire until an event loop runs, and the next one to run is the loop inside the
  // blocking show call. So WhileShown has to come before that call. The steps may hold references
  // to the caller's locals, because the show call returns only after the dialog has closed.
  QTimer::singleShot(0, dialog, std::move(steps));
  QTimer::singleShot(3000, dialog, [dialog] {
    if (dialog->isVisible()) {
      ADD_FAILURE() << dialog->objectName().toStdString() << " did not close";
      // Ending the dialog lets the blocked show call return, so a failed case is reported instead
      // of hanging the test program.
      dialog->done(QDialog::Rejected);
    }
  });
}

// QColor built from a QRgb value ignores the alpha byte and is opaque, so the result compares
// equal to the colours made by Shade.
QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }
// The brightest background colour, RGB(164, 187, 203), darkened by d in all three channels alike.
// Shade(50) is RGB(114, 137, 153). d must not exceed 164, or red would turn negative.
QColor Shade(int d) { return QColor(164 - d, 187 - d, 203 - d); }

// Google Test builds a new fixture for each test, so first-showing behaviour and the remembered
// name start afresh every time. Within one test the same dialog objects are shown again and again.
class LauncherDialogs : public ::testing::Test {
 protected:
  LauncherDialogs() : art(MenuArt::Load(DRAVO_GAME_DIR)), dialogs(state, art, nullptr, nullptr) {}
  QLabel* Label(QWidget* w, const char* name) { return w->findChild<QLabel*>(name); }
  Button* ButtonOf(QWidget* w, const char* name) { return w->findChild<Button*>(name); }

  // state and art must stay declared before dialogs: members are built in declaration order, and
  // dialogs receives both in its constructor.
  LauncherState state;
  MenuArt art;
  QtDialogs dialogs;
};

TEST_F(LauncherDialogs, OnlyTheMessageAndResultCloseOnTheirKeys) {
  struct Case {
    const char* dialogName;
    Qt::Key key;
    bool closes;
  };
  // Each row sends one key to a newly shown dialog. The rows with false matter as much as the
  // others: they show that an ordinary key does not dismiss the message, and that Escape gives no
  // way around the buttons or the name box.
  const Case cases[] = {
      {"frmMsg", Qt::Key_Escape, true},        {"frmMsg", Qt::Key_Space, true},   {"frmMsg", Qt::Key_Return, true},
      {"frmMsg", Qt::Key_Enter, true},         {"frmMsg", Qt::Key_A, false},      {"frmRes", Qt::Key_Escape, true},
      {"frmRes", Qt::Key_Space, true},         {"frmRes", Qt::Key_F5, false},     {"frmTask", Qt::Key_Escape, false},
      {"frmInp", Qt::Key_Escape, false},       {"frmCrearBonus", Qt::Key_Escape, false},
  };
  for (const Case& c : cases) {
    QDialog* dialog = nullptr;
    std::function<void()> show;
    const std::string name = c.dialogName;
    // The comma joins two assignments into one statement, so both the dialog and its show call
    // depend on the if.
    if (name == "frmMsg") dialog = dialogs.Message(), show = [&] { dialogs.ShowMessage("Hello", ""); };
    if (name == "frmRes") dialog = dialogs.Result(), show = [&] { dialogs.ShowRaceResult("1:00.00", "2:00.00"); };
    if (name == "frmTask") dialog = dialogs.Task(), show = [&] { dialogs.ShowTask("Alpine", "Arrow", "3 laps"); };
    if (name == "frmInp") dialog = dialogs.Name(), show = [&] { dialogs.AskRecordName(); };
    if (name == "frmCrearBonus") dialog = dialogs.Bonus(), show = [&] { dialogs.ShowBonus(); };
    // A name in the table that matches none of the branches stops here, before the null dialog is
    // used.
    ASSERT_NE(dialog, nullptr);
    bool openAfterKey = false;
    WhileShown(dialog, [&, dialog] {
      QTest::keyClick(dialog, c.key);
      // keyClick delivers the key before it returns, so a dialog that reacts to it is already
      // hidden at this point.
      openAfterKey = dialog->isVisible();
      // A dialog that ignored the key still needs a proper way out. Otherwise show() would stay
      // blocked until the 3 s guard reports a failure.
      if (!openAfterKey) return;
      // close it the way it is meant to be closed
      if (name == "frmTask") QTest::keyClick(ButtonOf(dialog, "bCancel"), Qt::Key_Return);
      else if (name == "frmCrearBonus") QTest::keyClick(ButtonOf(dialog, "bExit"), Qt::Key_Return);
      else if (name == "frmInp") {
        auto* box = dialog->findChild<QLineEdit*>("txtName");
        // The box has to hold a non-blank name first, because Return on a blank one leaves the
        // dialog open.
        box->setText("Ann");
        QTest::keyClick(box, Qt::Key_Return);
      } else QTest::mouseClick(dialog, Qt::LeftButton);
    });
    show();
    EXPECT_EQ(!openAfterKey, c.closes) << c.dialogName << " key " << QTest::toString(c.key);
  }
}

TEST_F(LauncherDialogs, MessageAndResultCloseOnAClickOnThemOrTheirTexts) {
  struct Case {
    const char* dialogName;
    const char* clicked;  // label, or "" for the window
  };
  const Case cases[] = {{"frmMsg", ""},           {"frmMsg", "labCaption0"},  {"frmMsg", "labCaption1"},
                        {"frmRes", ""},           {"frmRes", "Label1"},       {"frmRes", "Label3"},
                        {"frmRes", "Label2"},     {"frmRes", "labCtrl"},      {"frmRes", "labRes"}};
  for (const Case& c : cases) {
    const bool message = std::string(c.dialogName) == "frmMsg";
    // The cast gives both branches of the conditional one common type, since the two dialogs have
    // different classes.
    QDialog* dialog = message ? static_cast<QDialog*>(dialogs.Message()) : dialogs.Result();
    WhileShown(dialog, [&, dialog] {
      // An empty string has the terminator as its first character, so the test is false and the
      // click goes to the dialog itself.
      QWidget* target = *c.clicked ? static_cast<QWidget*>(Label(dialog, c.clicked)) : dialog;
      // Inside the lambda a failed ASSERT leaves just the lambda. The dialog then stays up until
      // the 3 s guard closes it.
      ASSERT_NE(target, nullptr) << c.clicked;
      QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
      EXPECT_FALSE(dialog->isVisible()) << c.dialogName << " clicked on " << c.clicked;
    });
    if (message) dialogs.ShowMessage("Error", "Load model");
    else dialogs.ShowRaceResult("1:00.00", "2:00.00");
  }
}

TEST_F(LauncherDialogs, ShowTheirTextsAndKeepThemBetweenUses) {
  // The texts are read after the show call has returned, so these checks also prove that closing a
  // dialog does not clear its labels.
  WhileShown(dialogs.Message(), [&] { QTest::keyClick(dialogs.Message(), Qt::Key_Space); });
  dialogs.ShowMessage("Good race,", "");
  EXPECT_EQ(Label(dialogs.Message(), "labCaption0")->text(), "Good race,");
  EXPECT_EQ(Label(dialogs.Message(), "labCaption1")->text(), "");

  WhileShown(dialogs.Result(), [&] { QTest::keyClick(dialogs.Result(), Qt::Key_Return); });
  dialogs.ShowRaceResult("1:59.50", "2:00.00");
  EXPECT_EQ(Label(dialogs.Result(), "labRes")->text(), "1:59.50");
  EXPECT_EQ(Label(dialogs.Result(), "labCtrl")->text(), "2:00.00");

  // The key goes to the button rather than to the dialog: the task window is answered through its
  // buttons, and the true result below comes from bOk.
  WhileShown(dialogs.Task(), [&] { QTest::keyClick(ButtonOf(dialogs.Task(), "bOk"), Qt::Key_Return); });
  EXPECT_TRUE(dialogs.ShowTask("Alpine", "Spider", "3 laps in 2:00.00"));
  EXPECT_EQ(Label(dialogs.Task(), "labTrack")->text(), "Alpine");
  EXPECT_EQ(Label(dialogs.Task(), "labCar")->text(), "Spider");
  EXPECT_EQ(Label(dialogs.Task(), "labTask")->text(), "3 laps in 2:00.00");
}

TEST_F(LauncherDialogs, TaskAnswersStartOrCancelOnlyOnARealPress) {
  struct Case {
    const char* button;
    bool started;
  };
  // bOk comes a second time after bCancel to show that an earlier answer does not stick to the
  // reused dialog.
  for (const Case& c : {Case{"bOk", true}, Case{"bCancel", false}, Case{"bOk", true}}) {
    bool openAfterShowing = false;
    WhileShown(dialogs.Task(), [&] {
      openAfterShowing = dialogs.Task()->isVisible();  // the Press(false) of showing closed nothing
      QTest::keyClick(ButtonOf(dialogs.Task(), c.button), Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.ShowTask("Alpine", "Arrow", "3 laps"), c.started) << c.button;
    EXPECT_TRUE(openAfterShowing);
  }
}

TEST_F(LauncherDialogs, TaskMovesDownEightyPixelsOnItsFirstShowingOnly) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // 404 by 154 is the whole window, 4 pixels more each way than its 400 by 150 client area. On a
  // 1920 by 1080 screen at the origin this gives top (1080 - 154) / 2 = 463 and left (1920 - 404)
  // / 2 = 758. The screen's own origin is added for desktops where it is not at zero.
  const int centredTop = screen->geometry().y() + (screen->geometry().height() - 154) / 2;
  const int centredLeft = screen->geometry().x() + (screen->geometry().width() - 404) / 2;
  // Before the first showing the window is still centred, so the shift belongs to showing it and
  // not to building it.
  EXPECT_EQ(dialogs.Task()->y(), centredTop);
  // Three showings tell a single shift from a repeated one: moving each time would put the second
  // showing at centredTop + 160.
  for (int showing = 1; showing <= 3; ++showing) {
    int topWhileShown = 0;
    WhileShown(dialogs.Task(), [&] {
      topWhileShown = dialogs.Task()->y();
      QTest::keyClick(ButtonOf(dialogs.Task(), "bCancel"), Qt::Key_Space);
    });
    dialogs.ShowTask("Alpine", "Arrow", "3 laps");
    EXPECT_EQ(topWhileShown, centredTop + 80) << "showing " << showing;
    EXPECT_EQ(dialogs.Task()->x(), centredLeft);
  }
  // the others stay centred
  WhileShown(dialogs.Message(), [&] { QTest::keyClick(dialogs.Message(), Qt::Key_Space); });
  dialogs.ShowMessage("a", "b");
  EXPECT_EQ(dialogs.Message()->y(), centredTop);
}

TEST_F(LauncherDialogs, NameBoxWantsANonBlankNameOfAtMostTwelveCharacters) {
  auto* box = dialogs.Name()->findChild<QLineEdit*>("txtName");
  ASSERT_NE(box, nullptr);
  bool openAfterSpaces = false;
  QString afterThirteen;
  WhileShown(dialogs.Name(), [&] {
    QTest::keyClicks(box, "   ");
    QTest::keyClick(box, Qt::Key_Return);
    openAfterSpaces = dialogs.Name()->isVisible();
    QTest::keyClick(box, Qt::Key_Escape);  // does not close it either
    // The three spaces typed before would otherwise use up part of the twelve characters.
    box->clear();
    QTest::keyClicks(box, " ABCDEFGHIJKLM");  // a 13th character is refused
    afterThirteen = box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  // The leading space counts towards the limit but is trimmed from the answer. Of the 14
  // characters typed, the box keeps the space and A to K, which makes 12, and the returned name is
  // the 11 letters.
  EXPECT_EQ(dialogs.AskRecordName(), "ABCDEFGHIJK");
  EXPECT_TRUE(openAfterSpaces);
  EXPECT_EQ(afterThirteen, " ABCDEFGHIJK");
}

TEST_F(LauncherDialogs, NameBoxOffersTheLastNameAgain) {
  auto* box = dialogs.Name()->findChild<QLineEdit*>("txtName");
  WhileShown(dialogs.Name(), [&] {
    QTest::keyClicks(box, "  Ann Lee ");
    QTest::keyClick(box, Qt::Key_Enter);
  });
  EXPECT_EQ(dialogs.AskRecordName(), "Ann Lee");
  QString offered;
  WhileShown(dialogs.Name(), [&] {
    // Read before any key is sent, so this is what the dialog itself put in or left in the box.
    offered = box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.AskRecordName(), "Ann Lee");
  // Trimming applies to the answer alone; the box offers the text exactly as it was typed, spaces
  // included.
  EXPECT_EQ(offered, "  Ann Lee ");
}

TEST_F(LauncherDialogs, NameBoxTakesOnlySingleByteCharacters) {
  auto* box = dialogs.Name()->findChild<QLineEdit*>("txtName");
  WhileShown(dialogs.Name(), [&] {
    // typed characters outside ASCII: e with diaeresis, euro sign
    for (const QString& text : {QString("Z"), QString("o"), QString::fromUtf8("\xc3\xab"), QString::fromUtf8("\xe2\x82\xac"),
                                QString("!")}) {
      // The event carries the character as text with no real key code, as an input method or a
      // foreign layout might deliver it.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
      // sendEvent handles the event at once and does not take ownership, so an event on the stack
      // is fine here; postEvent would need one on the heap.
      QApplication::sendEvent(box, &press);
    }
    QTest::keyClick(box, Qt::Key_Return);
  });
  // The two non-ASCII characters are dropped one by one, and the typing around them goes on as
  // normal.
  EXPECT_EQ(dialogs.AskRecordName(), "Zo!");
}

TEST_F(LauncherDialogs, DeleteResultsOnlyOnARealPress) {
  // Any non-zero level would do; it makes the reset to 0 below visible.
  state.progressLevel = 4;
  // shown and left with Cancel: the Press(false) of showing deletes nothing
  bool openAfterShowing = false;
  WhileShown(dialogs.Bonus(), [&] {
    openAfterShowing = dialogs.Bonus()->isVisible();
    QTest::keyClick(ButtonOf(dialogs.Bonus(), "bExit"), Qt::Key_Return);
  });
  // The test plays the caller here: the level is reset when ShowBonus answers true, and Cancel
  // must answer false.
  if (dialogs.ShowBonus()) state.progressLevel = 0;
  EXPECT_TRUE(openAfterShowing);
  EXPECT_EQ(state.progressLevel, 4);

  WhileShown(dialogs.Bonus(), [&] { QTest::keyClick(ButtonOf(dialogs.Bonus(), "bClear"), Qt::Key_Space); });
  if (dialogs.ShowBonus()) state.progressLevel = 0;
  EXPECT_EQ(state.progressLevel, 0);
}

TEST_F(LauncherDialogs, DiagonalGradientRunsFromTheBrightBandToDarkCorners) {
  // grab() paints the widget into a pixmap even while it is hidden, so the background can be
  // checked without showing the dialog.
  const QImage image = dialogs.Message()->Client()->grab().toImage();
  ASSERT_EQ(image.size(), QSize(400, 150));
  struct Case {
    int x, y;
    QColor colour;
  };
  // The values fit half the horizontal distance to the bright band, which runs through (100, 0)
  // and (200, 75). At (0, 75) the band is 200 pixels away, giving Shade(100); at (399, 0) it is
  // 299 away, and 149.5 is cut to Shade(149).
  const Case cases[] = {
      {100, 0, Shade(0)},   {200, 75, Shade(0)},   {104, 3, Shade(0)},  // the brightest band
      {0, 0, Shade(50)},    {0, 75, Shade(100)},   {399, 75, Shade(99)},
      {399, 0, Shade(149)},  // top-right corner: the last line drawn
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(image, c.x, c.y), c.colour) << c.x << "," << c.y;
  // Nothing darker than the darkest colour of the formula, RGB(14, 37, 53),
  // which only the first line (ending at the bottom-left corner) has.
  int darkest = 255;
  // Red alone is enough to find the darkest pixel, since a shade lowers the three channels by the
  // same amount.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, Pixel(image, x, y).red());
  // Red 14 is Shade(150) and red 15 is Shade(149), so either the very first line or its nearest
  // neighbour may be the darkest one visible.
  EXPECT_GE(darkest, 14);
  EXPECT_LE(darkest, 15);
  // the result and name dialogs share it
  EXPECT_EQ(dialogs.Result()->Client()->grab().toImage().pixel(399, 0), image.pixel(399, 0));
  // One pixel from each side of the band is compared, which is enough to tell this gradient from
  // the fade of the task and bonus dialogs.
  EXPECT_EQ(dialogs.Name()->Client()->grab().toImage().pixel(0, 75), image.pixel(0, 75));
}

TEST_F(LauncherDialogs, FadeRunsFromLightTopRightToDarkBottomLeft) {
  // Line i starts at (0, i - 100): the left column shows every line's shade.
  struct Case {
    int x, y;
    QColor colour;
  };
  // At the left edge row y shows line y + 100, whose shade is (y + 200) * 0.45. The bottom row, y
  // = 149, gives 349 * 0.45 = 157.05, hence Shade(157).
  const Case cases[] = {
      {0, 0, Shade(90)},      // line 100: 200 * 0.45
      {0, 20, Shade(99)},     // line 120
      {0, 50, Shade(112)},    // line 150: 250 * 0.45f is exactly 112.5, half to even
      {0, 149, Shade(157)},   // the darkest line, RGB(7, 30, 46), from the bottom-left corner
      {399, 0, Shade(0)},     // the lightest line ends in the top-right corner
      {200, 0, Shade(45)},    // line 0 crosses the top edge near the middle
  };
  for (QDialog* dialog : {static_cast<QDialog*>(dialogs.Task()), static_cast<QDialog*>(dialogs.Bonus())}) {
    // The list holds plain QDialog pointers, so the cast is needed to reach Client(). It is valid
    // just for dialogs built on FramedWindow; a dialog of another kind must not be added to this
    // list.
    const QImage image = static_cast<FramedWindow*>(dialog)->Client()->grab().toImage();
    ASSERT_EQ(image.size(), QSize(400, 150));
    for (const Case& c : cases)
      EXPECT_EQ(Pixel(image, c.x, c.y), c.colour) << dialog->objectName().toStdString() << " " << c.x << "," << c.y;
  }
  // Ties the helper to a literal colour, so that a mistake in Shade cannot cancel itself out in
  // the cases above.
  EXPECT_EQ(Shade(157), QColor(7, 30, 46));
}

}  // namespace
}  // namespace dravo::launcher
