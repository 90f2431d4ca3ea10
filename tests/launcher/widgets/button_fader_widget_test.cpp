/*
 * Checks the menu's Button and Fader through real Qt events, counting their signals with
 * QSignalSpy and their sounds with the counters of MenuContext. Each test builds a Panel, which
 * shows both kinds of control in one active window, then sends keys or mouse events and compares
 * the counts. Both controls already signal when first shown, so a test either clears the spy
 * before it acts or counts that first signal in. Sound counts are compared with a value taken just
 * before the action, because moving the focus may play sounds too.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "control_test_support.h"
#include "launcher/widgets/button.h"
#include "launcher/widgets/fader.h"
#include "launcher/widgets/menu_art.h"

namespace dravo::launcher {
namespace {

using testing::MenuContext;
using testing::ShowActive;

// A window with two buttons and a slider in focus order: button, slider, button.
struct Panel {
  // Declared before the window, so it is destroyed after the controls that hold a pointer to its
  // context.
  MenuContext menu;
  // The tests use no pictures from the game's folder, so they do not depend on its art.
  MenuArt art = MenuArt::Load("/nonexistent");
  QWidget window;
  // The window owns the three controls as their Qt parent. Their order of creation is also the
  // focus order that the arrow key tests expect.
  Button* first;
  Fader* fader;
  Button* second;
  std::unique_ptr<QSignalSpy> firstPress, secondPress, change;
  Panel() {
    window.resize(200, 100);
    first = new Button(&window, art.buttonFace, art.buttonSelected, &menu.context);
    fader = new Fader(&window, art.faderTrack, art.faderKnob, &menu.context);
    second = new Button(&window, art.buttonFace, art.buttonSelected, &menu.context);
    first->move(10, 10);
    fader->move(10, 40);
    second->move(10, 70);
    // The spies must exist before ShowActive, or they would miss the signals raised by the first
    // show.
    firstPress = std::make_unique<QSignalSpy>(first, &Button::Press);
    secondPress = std::make_unique<QSignalSpy>(second, &Button::Press);
    change = std::make_unique<QSignalSpy>(fader, &Fader::Change);
    ShowActive(window);
  }
};

TEST(ButtonWidget, TheFirstPressAHostSeesIsFalseWhenShown) {
  Panel panel;
  ASSERT_EQ(panel.firstPress->count(), 1);
  EXPECT_EQ(panel.firstPress->at(0).at(0).toBool(), false);
  panel.window.hide();
  panel.window.show();
  QApplication::processEvents();
  EXPECT_EQ(panel.firstPress->count(), 1) << "only on the first show";
}

TEST(ButtonWidget, EnterAndSpaceOnAFocusedButtonPressOnceWithAClick) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    Panel panel;
    panel.first->setFocus();
    const int clicksBefore = panel.menu.clicks();
    // Drops the false sent at show, so the count below is the key's alone.
    panel.firstPress->clear();
    QTest::keyClick(panel.first, key);
    ASSERT_EQ(panel.firstPress->count(), 1) << key;
    EXPECT_TRUE(panel.firstPress->at(0).at(0).toBool());
    EXPECT_EQ(panel.menu.clicks(), clicksBefore + 1);
  }
}

TEST(ButtonWidget, OnlyALeftPressOnTheHighlightPresses) {
  struct Case {
    const char* what;
    Qt::MouseButton button;
    bool focused;
    // Serves as the expected number of signals and of click sounds, as a press that counts gives
    // one of each.
    int presses;
  };
  const Case cases[] = {
      {"left press on the highlight", Qt::LeftButton, true, 1},
      {"right press", Qt::RightButton, true, 0},
      {"middle press", Qt::MiddleButton, true, 0},
      {"left press while not highlighted", Qt::LeftButton, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel panel;
    // The second button is used because Panel itself never focuses it. The mouse press comes
    // without a move before it, so hovering does not highlight the button first.
    if (c.focused) panel.second->setFocus();
    panel.secondPress->clear();
    const int clicksBefore = panel.menu.clicks();
    QTest::mousePress(panel.second, c.button, {}, QPoint(20, 8));
    // Counting after the release also shows that press and release together give one signal, not
    // two.
    QTest::mouseRelease(panel.second, c.button, {}, QPoint(20, 8));
    EXPECT_EQ(panel.secondPress->count(), c.presses);
    EXPECT_EQ(panel.menu.clicks(), clicksBefore + c.presses);
  }
}

TEST(ButtonWidget, HoverFocusesLightsUpAndPlaysTheMoveSoundOnce) {
  Panel panel;
  panel.first->setFocus();
  const int movesBefore = panel.menu.moves();
  QTest::mouseMove(panel.second, QPoint(5, 5));
  EXPECT_TRUE(panel.second->hasFocus());
  EXPECT_TRUE(panel.second->Highlighted());
  EXPECT_FALSE(panel.first->Highlighted());
  EXPECT_EQ(panel.menu.moves(), movesBefore + 1);
  // Both points lie inside the 48 x 16 button, so the pointer never leaves it.
  QTest::mouseMove(panel.second, QPoint(30, 9));
  QTest::mouseMove(panel.second, QPoint(40, 3));
  EXPECT_EQ(panel.menu.moves(), movesBefore + 1) << "moving within the button plays nothing more";
}

TEST(ButtonWidget, ArrowsMoveTheFocusLikeTabAndShiftTab) {
  struct Case {
    Qt::Key key;
    // A name and not a pointer, because the Panel with the controls is built anew for each case.
    const char* to;
  };
  // Left and Up from the first control wrap round to the last one.
  const Case cases[] = {{Qt::Key_Right, "fader"}, {Qt::Key_Down, "fader"}, {Qt::Key_Left, "second"}, {Qt::Key_Up, "second"}};
  for (const Case& c : cases) {
    Panel panel;
    panel.first->setFocus();
    QTest::keyClick(panel.first, c.key);
    QWidget* expected = std::string(c.to) == "fader" ? static_cast<QWidget*>(panel.fader) : panel.second;
    EXPECT_EQ(QApplication::focusWidget(), expected) << c.key;
    EXPECT_EQ(panel.firstPress->count(), 1) << "no press, only the one at show";
  }
}

TEST(ButtonWidget, KeepsItsSizeWhateverTheHostAsks) {
  Panel panel;
  panel.first->resize(100, 50);
  EXPECT_EQ(panel.first->size(), QSize(48, 16));
}

TEST(ButtonWidget, IsSilentBeforeTheMenuHasLoaded) {
  Panel panel;
  // The context holds a pointer to this flag, so the controls see the change although they were
  // built and shown while it was true.
  panel.menu.loaded = false;
  const int moves = panel.menu.moves(), clicks = panel.menu.clicks();
  QTest::mouseMove(panel.second, QPoint(5, 5));
  QTest::keyClick(panel.second, Qt::Key_Space);
  // Only the sounds depend on the flag; the press itself still reaches the host.
  EXPECT_EQ(panel.secondPress->count(), 2);  // false at show, then the press
  EXPECT_EQ(panel.menu.moves(), moves);
  EXPECT_EQ(panel.menu.clicks(), clicks);
}

TEST(FaderWidget, RaisesChangeOnceWhenFirstShown) {
  Panel panel;
  EXPECT_EQ(panel.change->count(), 1);
  EXPECT_EQ(panel.fader->Value(), 0);
}

TEST(FaderWidget, ArrowsPastTheEndsStillRaiseChangeAndClick) {
  struct Case {
    int max, start;
    Qt::Key key;
    int value;
  };
  // The wanted value is compared with the stored one before it is limited. Left at 0 asks for -1,
  // which differs from 0, so Change and the click come although the value ends at 0 again.
  const Case cases[] = {
      {5, 5, Qt::Key_Right, 5},  // Max + 1 differs from the stored value before limiting
      {5, 0, Qt::Key_Left, 0},
      {5, 2, Qt::Key_Right, 3},
      {5, 2, Qt::Key_Left, 1},
  };
  for (const Case& c : cases) {
    Panel panel;
    // Max is set first so that the start value lies within the range.
    panel.fader->SetMax(c.max);
    panel.fader->SetValue(c.start);
    panel.fader->setFocus();
    panel.change->clear();
    const int clicks = panel.menu.clicks();
    QTest::keyClick(panel.fader, c.key);
    EXPECT_EQ(panel.fader->Value(), c.value);
    EXPECT_EQ(panel.change->count(), 1);
    EXPECT_EQ(panel.menu.clicks(), clicks + 1);
  }
}

// Unlike an arrow key past the end, a written value equal to the stored one raises no Change and
// plays no click.
TEST(FaderWidget, WritingTheSameValueDoesNothing) {
  Panel panel;
  panel.fader->SetMax(10);
  panel.fader->SetValue(4);
  panel.change->clear();
  const int clicks = panel.menu.clicks();
  panel.fader->SetValue(4);
  EXPECT_EQ(panel.change->count(), 0);
  EXPECT_EQ(panel.menu.clicks(), clicks);
}

TEST(FaderWidget, LoweringMaxBelowTheValueBringsTheValueDownWithChange) {
  Panel panel;
  panel.fader->SetMax(10);
  panel.fader->SetValue(8);
  panel.change->clear();
  // The value 8 no longer fits and becomes 5, which the host must learn through one Change.
  panel.fader->SetMax(5);
  EXPECT_EQ(panel.fader->Value(), 5);
  EXPECT_EQ(panel.change->count(), 1);
  // Max never goes below 1: asking for 0 gives 1, and the value 5 follows it down to 1.
  panel.fader->SetMax(0);
  EXPECT_EQ(panel.fader->Max(), 1);
  EXPECT_EQ(panel.fader->Value(), 1);
}

TEST(FaderWidget, LeftPressAndDragSetTheValueHoverOnlyFocuses) {
  Panel panel;
  panel.fader->SetMax(5);
  panel.second->setFocus();
  const int moves = panel.menu.moves();
  // Hovers at the very point pressed next, so the step from 0 to 3 can only come from the button.
  QTest::mouseMove(panel.fader, QPoint(70, 10));
  EXPECT_TRUE(panel.fader->FocusBarShown());
  EXPECT_EQ(panel.menu.moves(), moves + 1);
  EXPECT_EQ(panel.fader->Value(), 0) << "hovering does not move the knob";
  QTest::mousePress(panel.fader, Qt::LeftButton, {}, QPoint(70, 10));
  EXPECT_EQ(panel.fader->Value(), 3);
  // Built by hand so that it says the left button is held: a move has NoButton as its own button
  // and lists the held ones separately.
  QMouseEvent drag(QEvent::MouseMove, QPointF(115, 10), panel.fader->mapToGlobal(QPointF(115, 10)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel.fader, &drag);
  EXPECT_EQ(panel.fader->Value(), 5);
  QTest::mouseRelease(panel.fader, Qt::LeftButton, {}, QPoint(115, 10));
  // At the left end of the slider, where a press that counted would lower the value from 5.
  QTest::mousePress(panel.fader, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(panel.fader->Value(), 5) << "a right press does nothing";
}

// Only Left and Right change the value. Up and Down go to the neighbours in the focus order, and
// the focus bar goes out when the focus leaves.
TEST(FaderWidget, UpAndDownMoveTheFocus) {
  Panel panel;
  panel.fader->setFocus();
  QTest::keyClick(panel.fader, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), panel.second);
  panel.fader->setFocus();
  QTest::keyClick(panel.fader, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), panel.first);
  EXPECT_FALSE(panel.fader->FocusBarShown());
}

}  // namespace
}  // namespace dravo::launcher
