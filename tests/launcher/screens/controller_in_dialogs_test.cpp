// Every dialog of the launcher with a controller alone: which button acts in
// it and which one leaves it, as a player holding only a controller finds
// them. The controller is the scripted one, read by the launcher's own
// controller code (GamepadKeys), so the presses take the same way as a real
// controller's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/options/key_capture.h"
#include "launcher/options/options_screen.h"
#include "launcher/shell/dialog_windows.h"
#include "launcher/shell/gamepad_keys.h"
#include "launcher/widgets/about_screen.h"
#include "launcher/widgets/menu_art.h"
#include "platform/input/gamepad.h"
#include "platform/system/clock.h"

namespace dravo::launcher {
namespace {

using shared::PadInput;

// A connected controller whose presses go through the launcher's reader.
class Pad {
 public:
  // keys_ takes a factory and owns the gamepad it makes; pad_ just borrows it, to set the buttons
  // from outside.
  Pad()
      : keys_([this] {
          auto pad = std::make_unique<platform::ScriptedGamepad>();
          pad_ = pad.get();
          return pad;
        }) {
    // No button is down in this poll, so the first Press counts as a change. The factory must have
    // run by now, as Press uses pad_ unchecked.
    keys_.Poll();  // connected: the baseline
  }
  // One poll sees the button go down and one sees it come up. Without the second, {A, A} would
  // look like one button held.
  void Press(PadInput input) {
    pad_->Set(input, true);
    keys_.Poll();
    pad_->Set(input, false);
    keys_.Poll();
  }

 private:
  // Declared before keys_: members are initialised in this order, so the null cannot wipe the
  // pointer that the factory stores.
  platform::ScriptedGamepad* pad_ = nullptr;
  GamepadKeys keys_;
};

// Runs `presses` on the controller once the modal window `show` opens is
// up; afterwards notes whether a window was still open (and closes it, so
// the test goes on).
struct Outcome {
  bool leftByPad = false;
};
// show has to block in an event loop until its window closes, as the modal dialogs do. The lambda
// is queued first, runs inside that loop and uses this function's locals by reference, so they
// must still be alive when it fires.
Outcome PressWhileShown(const std::vector<PadInput>& presses, const std::function<void()>& show) {
  Outcome outcome;
  QTimer::singleShot(0, [&] {
    (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    modal->activateWindow();
    Pad pad;
    for (PadInput input : presses) pad.Press(input);
    // Lets events that a press has queued run before the result is read.
    QTest::qWait(20);
    // The pointer is just compared here, since a window that was left may be gone. It is used
    // again below only if it is still the active modal window.
    outcome.leftByPad = QApplication::activeModalWidget() != modal;
    if (!outcome.leftByPad) {
      // Rejected makes the forced close count as a cancel, so it cannot pass for an accepted
      // answer.
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
      else modal->close();
    }
  });
  show();
  return outcome;
}

class ControllerInDialogs : public ::testing::Test {
 protected:
  ControllerInDialogs() : art(MenuArt::Load(DRAVO_GAME_DIR)), dialogs(state, art, nullptr, nullptr) {
    // A counter stands in for saving, so no settings reach the disk and a test can see how often
    // they would have.
    dialogs.SetSaveSettings([this] {
      ++saves;
      return platform::WriteResult{};
    });
  }
  // Members are built in this order, and dialogs is handed state and art, so it has to stay below
  // both.
  LauncherState state;
  MenuArt art;
  QtDialogs dialogs;
  int saves = 0;
};

TEST_F(ControllerInDialogs, AActsAndBLeavesInEachOfTheGamesDialogs) {
  using P = PadInput;
  struct Case {
    const char* what;
    std::vector<PadInput> presses;
    bool leaves;
    std::string answer;  // what the dialog answered, when it has an answer
  };
  const std::vector<Case> messageCases = {
      {"A closes the message", {P::A}, true, ""},
      {"B closes the message", {P::B}, true, ""},
      {"Y leaves the message up", {P::Y}, false, ""},
  };
  // A message gives no answer, so just the closing is checked; Y shows that not every button
  // closes it.
  for (const Case& c : messageCases) {
    const Outcome o = PressWhileShown(c.presses, [&] { dialogs.ShowMessage("Good race,", "new track available"); });
    EXPECT_EQ(o.leftByPad, c.leaves) << c.what;
  }
  const std::vector<Case> resultCases = {
      {"A closes the race result", {P::A}, true, ""},
      {"B closes the race result", {P::B}, true, ""},
  };
  for (const Case& c : resultCases) {
    const Outcome o = PressWhileShown(c.presses, [&] { dialogs.ShowRaceResult("1:57.18", "2:00.00"); });
    EXPECT_EQ(o.leftByPad, c.leaves) << c.what;
  }
  const std::vector<Case> taskCases = {
      {"A presses Start, which has the focus", {P::A}, true, "start"},
      {"B cancels the task", {P::B}, true, "cancel"},
      {"right to Cancel, then A cancels", {P::DpadRight, P::A}, true, "cancel"},
  };
  for (const Case& c : taskCases) {
    bool start = false;
    const Outcome o = PressWhileShown(c.presses, [&] { start = dialogs.ShowTask("alpine", "Arrow", "Laps: 2"); });
    EXPECT_EQ(o.leftByPad, c.leaves) << c.what;
    EXPECT_EQ(start ? "start" : "cancel", c.answer) << c.what;
  }
  // Cancel has the focus at first, so a hasty A keeps the results; deleting takes a move to the
  // right.
  const std::vector<Case> bonusCases = {
      {"A presses Cancel, which has the focus", {P::A}, true, "kept"},
      {"B cancels", {P::B}, true, "kept"},
      {"right to Delete results, then A", {P::DpadRight, P::A}, true, "deleted"},
  };
  for (const Case& c : bonusCases) {
    bool cleared = false;
    const Outcome o = PressWhileShown(c.presses, [&] { cleared = dialogs.ShowBonus(); });
    EXPECT_EQ(o.leftByPad, c.leaves) << c.what;
    EXPECT_EQ(cleared ? "deleted" : "kept", c.answer) << c.what;
  }
  // All the name cases share this one box, which is why its text is set again before each showing.
  auto* box = dialogs.Name()->findChild<QLineEdit*>("txtName");
  struct NameCase {
    const char* what;
    const char* offered;
    std::vector<PadInput> presses;
    bool leaves;
    std::string name;
  };
  // With an offered name A confirms at once, while a blank box starts on the letter A. In the grid
  // case Down goes from A to N, thirteen letters on; Up and Right then reach B, and Up, Left, Left
  // reach OK, giving "NB".
  const std::vector<NameCase> nameCases = {
      {"A takes the offered name", "Ann", {P::A}, true, "Ann"},
      {"B takes a letter back, then A takes the rest", "Ann", {P::B, P::A}, true, "An"},
      {"X takes a letter back too", "Ann", {P::X, P::A}, true, "An"},
      {"on a blank box A types the A", "", {P::A, P::A}, false, ""},
      {"letters from the grid, then left round to OK", "", {P::DpadDown, P::A, P::DpadUp, P::DpadRight, P::A,
                                                            P::DpadUp, P::DpadLeft, P::DpadLeft, P::A},
       true, "NB"},
      {"B does not leave a blank box", "", {P::B}, false, ""},
  };
  for (const NameCase& c : nameCases) {
    box->setText(c.offered);
    std::string name;
    const Outcome o = PressWhileShown(c.presses, [&] { name = dialogs.AskRecordName(); });
    EXPECT_EQ(o.leftByPad, c.leaves) << c.what;
    // A dialog left by the controller is judged by the name it returned. One still up was closed
    // by force, so its box is read instead: AA after two presses of A, blank after B.
    if (c.leaves) EXPECT_EQ(name, c.name) << c.what;
    else EXPECT_EQ(box->text().toStdString(), c.presses.front() == P::A ? "AA" : "") << c.what;
  }
}

TEST_F(ControllerInDialogs, TheNameDialogShowsItsLetterGridWhileAControllerIsConnected) {
  auto* box = dialogs.Name()->findChild<QLineEdit*>("txtName");
  box->setText("");
  // These start values differ from the expected ones, so the checks fail if the lambda does not
  // run.
  bool before = true, grid = false;
  int height = 0;
  LetterCursor cursor{-1, -1};
  QTimer::singleShot(0, [&] {
    // Has to be read before the Pad exists, to show that connecting it is what brings up the grid.
    before = dialogs.Name()->LetterGridShown();
    Pad pad;  // connected now; the launcher notices it at its next poll
    (void)QTest::qWaitFor([&] { return dialogs.Name()->LetterGridShown(); }, 2000);
    grid = dialogs.Name()->LetterGridShown();
    height = dialogs.Name()->height();
    cursor = dialogs.Name()->Cursor();
    pad.Press(PadInput::X);  // nothing to take back: the box stays blank
    // Ends AskRecordName below, which blocks until the dialog closes.
    dialogs.Name()->done(QDialog::Rejected);
  });
  dialogs.AskRecordName();
  EXPECT_FALSE(before) << "no grid without a controller";
  EXPECT_TRUE(grid);
  EXPECT_EQ(height, 154 + NameDialog::LetterGridHeight);
  EXPECT_EQ(cursor, (LetterCursor{0, 0})) << "a blank box starts on A";
}

TEST_F(ControllerInDialogs, BLeavesTheOptionsSavedAndTheKeyCaptureUnchanged) {
  const Outcome options = PressWhileShown({PadInput::B}, [&] { dialogs.ShowOptions(); });
  EXPECT_TRUE(options.leftByPad) << "B goes back to the menu";
  // saves counts through the whole test, so it is checked before the options are opened again.
  EXPECT_EQ(saves, 1) << "as \"Main Menu\" does, the settings are saved";
  const Outcome stays = PressWhileShown({PadInput::A, PadInput::DpadDown}, [&] { dialogs.ShowOptions(); });
  EXPECT_FALSE(stays.leftByPad) << "A and the D-pad work the controls";

  // Starts at 0, so the -1 can only come from Run.
  int code = 0;
  const Outcome capture = PressWhileShown({PadInput::B}, [&] { code = KeyCapture::Run("Accelerate", nullptr); });
  EXPECT_TRUE(capture.leftByPad);
  EXPECT_EQ(code, -1) << "B cancels the key capture";
}

TEST_F(ControllerInDialogs, AOrBLeavesTheAboutScreenOnceItIsRevealed) {
  for (PadInput input : {PadInput::A, PadInput::B}) {
    // This clock moves only when set, so the test decides when the reveal ends. It is declared
    // before the screen that is given it, and so outlives it.
    platform::ManualClock clock(1000);
    AboutScreen about(nullptr, art.credits, nullptr, clock);
    // show returns at once, so the presses can follow in line, without the queued lambda of
    // PressWhileShown.
    about.show();
    clock.Set(100000);  // the reveal is over
    ASSERT_TRUE(QTest::qWaitFor([&] { return !about.Revealing(); }, 5000));
    about.activateWindow();
    Pad pad;
    pad.Press(input);
    QTest::qWait(20);
    const Outcome o{!about.isVisible()};
    EXPECT_TRUE(o.leftByPad) << (input == PadInput::A ? "A" : "B");
  }
}

TEST_F(ControllerInDialogs, TheTrackImportDialogsAnswerAAndB) {
  struct Case {
    const char* what;
    PadInput input;
    bool named;
  } const nameCases[] = {
      {"A imports under the offered name", PadInput::A, true},
      {"B cancels the import", PadInput::B, false},
  };
  for (const Case& c : nameCases) {
    std::optional<std::string> name;
    const Outcome o = PressWhileShown(
        {c.input}, [&] { name = dialogs.AskImportName("There is already a track called alpine", "alpine (2)"); });
    EXPECT_TRUE(o.leftByPad) << c.what;
    EXPECT_EQ(name.has_value(), c.named) << c.what;
    // EXPECT does not stop the test, so the name is read only if there is one.
    if (name) EXPECT_EQ(*name, "alpine (2)") << c.what;
  }
  for (PadInput input : {PadInput::A, PadInput::B}) {
    const Outcome o = PressWhileShown({input}, [&] { dialogs.TellImport("Track imported:", "alpine (2)"); });
    EXPECT_TRUE(o.leftByPad) << "the import's outcome";
  }
  std::string focused;
  // Written out here because the focus has to be read while the chooser is open, which
  // PressWhileShown gives no chance to do.
  QTimer::singleShot(0, [&] {
    (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    QWidget* chooser = QApplication::activeModalWidget();
    (void)QTest::qWaitFor([&] { return chooser->focusWidget() && chooser->focusWidget()->inherits("QAbstractItemView"); },
                          2000);
    focused = chooser->focusWidget() ? chooser->focusWidget()->objectName().toStdString() : "";
    static_cast<QDialog*>(chooser)->done(QDialog::Rejected);
  });
  (void)dialogs.ChooseTrackFile();
  // Qt's own file dialog has two file views, listView for the list and treeView for the details;
  // either one will do.
  EXPECT_TRUE(focused == "listView" || focused == "treeView") << "the D-pad walks the files, not the name box: "
                                                                << focused;
  // Starts with a path in it, so an empty value afterwards proves that the chooser returned a
  // cancel.
  std::optional<std::filesystem::path> file = std::filesystem::path("not cancelled");
  const Outcome chooser = PressWhileShown({PadInput::B}, [&] { file = dialogs.ChooseTrackFile(); });
  EXPECT_TRUE(chooser.leftByPad) << "B cancels the file chooser";
  EXPECT_FALSE(file.has_value());
}

}  // namespace
}  // namespace dravo::launcher
