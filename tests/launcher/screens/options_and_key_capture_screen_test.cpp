// The options screen and the key-capture window as a player uses them:
// labels after loading, walking the rows with the arrows, changing sliders,
// binding keys, and the bound key being the one the race reads.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

#include "launcher/options/key_capture.h"
#include "launcher/options/key_names.h"
#include "launcher/options/options_rules.h"
#include "launcher/options/options_screen.h"
#include "launcher/widgets/button.h"
#include "launcher/widgets/fader.h"
#include "launcher/widgets/menu_art.h"
#include "launcher/widgets/menu_sounds.h"
#include "platform/input/keyboard_sdl.h"
#include "platform/sound/sound.h"

namespace dravo::launcher {
namespace {

// Runs `steps` on the next modal window once it is up; a window still open
// 3 s later fails the test and is closed.
void OnNextModal(std::function<void(QWidget*)> steps) {
  // This has to be called before the action that opens the window, because that action blocks in
  // its own event loop, and there the timer fires. The steps are copied into the timer and run
  // once.
  QTimer::singleShot(0, [steps] {
    QWidget* modal = QApplication::activeModalWidget();
    // Without a modal window there is nothing to close, so the guard timer is not started either.
    if (!modal) {
      ADD_FAILURE() << "no modal window";
      return;
    }
    // The capture window may be destroyed soon after the steps close it. QPointer then turns null,
    // and the late check does not touch a dead widget.
    QPointer<QWidget> guard(modal);
    steps(modal);
    QTimer::singleShot(3000, modal, [guard] {
      if (guard && guard->isVisible()) {
        ADD_FAILURE() << guard->objectName().toStdString() << " did not close";
        static_cast<QDialog*>(guard.data())->done(QDialog::Rejected);
      }
    });
  });
}

// Each test calls Build itself, and the screen works on the fixture's state, so a test can change
// that state afterwards and look at the result there. screen is declared last so that it is
// destroyed before the state and art it was given.
class OptionsScreenTest : public ::testing::Test {
 protected:
  OptionsScreenTest() : art(MenuArt::Load(DRAVO_GAME_DIR)) {}
  // The label must exist: a misspelt name makes findChild return null, which is dereferenced here.
  QString Value(const char* label) { return screen->findChild<QLabel*>(label)->text(); }
  void Build() { screen = std::make_unique<OptionsScreen>(state, art, nullptr, nullptr); }

  LauncherState state;
  MenuArt art;
  std::unique_ptr<OptionsScreen> screen;
};

TEST_F(OptionsScreenTest, ValueLabelsShowTheLoadedState) {
  Build();
  state.options.Set(Option::Screen, 0);  // ScreenHeight 480 (or any unknown height)
  state.options.Set(Option::Vol, 7);     // Volume 75
  state.options.Set(Option::Gear, 1);
  state.options.Set(Option::Sens, 4);
  state.keyCodes[0] = 87;   // W
  state.keyCodes[8] = 123;  // F12
  // The state was changed after the screen was built, so the labels show the new values only once
  // they are loaded again.
  screen->LoadFromState();
  // Key names are padded with blanks to five characters, so "F12" gets two and "W" four. The
  // volume label shows ten times the slider value, 7 as "70", and the sensitivity label one more
  // than it, 4 as "5". Rows that were not set above show the defaults.
  const std::pair<const char*, const char*> want[] = {
      {"labScreen", "640*480"}, {"labBPP", "32 Bit"},     {"labTL", "Hardware"},     {"labDet", "High"},
      {"labVol", "70"},         {"labGear", "Manual"},    {"labSens", "5"},          {"labAcsel", "W    "},
      {"labBreak", "Down "},    {"labScreenShot", "F12  "}, {"labGhost", "Record"},     {"labRestart", "Back "},
  };
  for (const auto& [label, text] : want) EXPECT_EQ(Value(label).toStdString(), text) << label;
  EXPECT_EQ(screen->Slider(Option::Vol)->Value(), 7);
  EXPECT_EQ(screen->Slider(Option::Screen)->Value(), 0);
}

// The background behind the controls: each column in its own colour, the
// same in every row from the top of the client area to its bottom.
TEST_F(OptionsScreenTest, BackgroundIsAColourPerColumnDownTheWholeHeight) {
  Build();
  QWidget* client = screen->Client();
  ASSERT_EQ(client->size(), QSize(OptionsClientWidth, OptionsClientHeight));
  // Format_RGB32 always reads back with full alpha, which is what qRgb produces, so the raw pixel
  // values can be compared directly.
  QImage picture(client->size(), QImage::Format_RGB32);
  // A new QImage has undefined contents. Black makes an area the screen fails to paint show up as
  // wrong wherever black is not the expected colour.
  picture.fill(Qt::black);
  client->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);  // without the controls
  // Mismatches are counted so that a broken background gives one failure instead of one for each
  // pixel.
  int wrong = 0;
  for (int x = 0; x < picture.width(); ++x) {
    const Rgb c = OptionsColumnColour(x);
    for (int y = 0; y < picture.height(); ++y)
      if (picture.pixel(x, y) != qRgb(c.r, c.g, c.b)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(OptionsScreenTest, UpAndDownWalkTheRowsInFocusOrder) {
  Build();
  screen->show();
  screen->activateWindow();
  // focusWidget() is null while none of the program's windows is active, and the loop below
  // dereferences it, so the test must stop here if activation fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  screen->Slider(Option::Screen)->setFocus();
  std::vector<std::string> down{QApplication::focusWidget()->objectName().toStdString()};
  // N rows need N - 1 presses: the starting row is already in the list.
  for (size_t i = 0; i + 1 < OptionsRows.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    down.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  std::vector<std::string> want;
  for (const OptionsRow& row : OptionsRows) want.push_back(row.controlName);
  EXPECT_EQ(down, want);
  // The way back uses the same number of presses and must end on the row where the walk began.
  for (size_t i = 0; i + 1 < OptionsRows.size(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "fadScreen");
  screen->hide();
}

TEST_F(OptionsScreenTest, LeftAndRightChangeASliderAndItsStateAndLabel) {
  Build();
  struct Case {
    Option option;
    const char* slider;
    const char* label;
    Qt::Key key;
    int value;
    const char* text;
  };
  // The rows build on each other and their order matters. The volume starts at 1, so the first
  // Right gives 2 and the second 3; the ghost goes from 1 down to 0 and then up to 3, where a
  // further press changes nothing.
  const Case cases[] = {
      {Option::Vol, "fadVol", "labVol", Qt::Key_Right, 2, "20"},
      {Option::Vol, "fadVol", "labVol", Qt::Key_Right, 3, "30"},
      {Option::Screen, "fadScreen", "labScreen", Qt::Key_Left, 1, "800*600"},
      {Option::BPP, "fadBPP", "labBPP", Qt::Key_Right, 1, "32 Bit"},  // stops at Max
      {Option::Gear, "fadGear", "labGear", Qt::Key_Left, 0, "Automatic"},  // stops at 0
      {Option::Sens, "fadSens", "labSens", Qt::Key_Right, 3, "4"},
      {Option::Ghost, "fadGhost", "labGhost", Qt::Key_Left, 0, "Off"},
      {Option::Ghost, "fadGhost", "labGhost", Qt::Key_Right, 1, "Record"},
      {Option::Ghost, "fadGhost", "labGhost", Qt::Key_Right, 2, "My best"},
      {Option::Ghost, "fadGhost", "labGhost", Qt::Key_Right, 3, "Imported"},
      {Option::Ghost, "fadGhost", "labGhost", Qt::Key_Right, 3, "Imported"},  // stops at Max
  };
  for (const Case& c : cases) {
    // The key is sent straight to the slider, so the screen need not be shown or hold the focus.
    QTest::keyClick(screen->findChild<QWidget*>(c.slider), c.key);
    EXPECT_EQ(state.options.Get(c.option), c.value) << c.slider;
    EXPECT_EQ(Value(c.label).toStdString(), c.text) << c.slider;
  }
}

TEST_F(OptionsScreenTest, VolumeSliderSetsTheMenuSoundsVolume) {
  MenuSounds sounds;
  sounds.Init(sound::CreateNullDevice(), DRAVO_GAME_DIR);
  // The loop reads the click sound's volume through this pointer, so a sound that failed to load
  // has to end the test here.
  ASSERT_NE(sounds.click(), nullptr);
  // context points to sounds and the screen is given a pointer to context, so both are declared
  // before the screen and outlive it. The fixture's own screen is built without sounds and could
  // not be used here.
  ControlContext context{&sounds, nullptr};
  OptionsScreen withSound(state, art, &context, nullptr);
  auto* volume = withSound.findChild<QWidget*>("fadVol");
  // The last two steps both expect 0: pressing Left at the lower end leaves the option and the
  // sound volume as they are.
  const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2},
                                           {Qt::Key_Left, 1},  {Qt::Key_Left, 0},  {Qt::Key_Left, 0}};
  for (const auto& [key, expected] : steps) {
    QTest::keyClick(volume, key);
    EXPECT_EQ(state.options.Get(Option::Vol), expected);
    // The click sound stays 200 below the menu level at each step, so the level function alone is
    // not the expected value.
    EXPECT_EQ(sounds.click()->Volume(), MenuVolumeLevel(expected) - 200) << "volume " << expected;
  }
}

TEST_F(OptionsScreenTest, CancelledCaptureKeepsTheKeyAndRewritesItsLabel) {
  Build();
  state.keyCodes[1] = 83;  // S
  // A text no key would give. If cancelling merely left the label alone, the "?" would still be
  // there at the end.
  screen->findChild<QLabel*>("labBreak")->setText("?");
  std::string prompt;
  OnNextModal([&](QWidget* modal) {
    // The prompt is copied out while the window is up, as the window need not exist once the key
    // press below returns.
    prompt = static_cast<KeyCapture*>(modal)->Prompt().toStdString();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  // This call returns only after the capture window has closed, so the checks after it see the
  // final state.
  QTest::keyClick(screen->KeyButton(1), Qt::Key_Return);
  EXPECT_EQ(state.keyCodes[1], 83);
  EXPECT_EQ(Value("labBreak"), "S    ");
  EXPECT_EQ(prompt, "Press Break Key");
}

TEST_F(OptionsScreenTest, CapturedKeyIsStoredAndShown) {
  Build();
  struct Case {
    int key;  // index into keyCodes
    Qt::Key qtKey;
    uint8_t code;
    const char* label;
    const char* text;
  };
  const Case cases[] = {
      {0, Qt::Key_F5, 116, "labAcsel", "F5   "},
      {4, Qt::Key_Space, 32, "labHandBreak", "Space"},
      {7, Qt::Key_V, 86, "labCamera", "V    "},
      {9, Qt::Key_R, 82, "labRestart", "R    "},  // the restart key, rebound from Backspace
  };
  for (const Case& c : cases) {
    OnNextModal([&](QWidget* modal) { QTest::keyClick(modal, c.qtKey); });
    // KeyButton takes the same index as keyCodes, so one number picks both the button to press and
    // the entry that must change.
    QTest::keyClick(screen->KeyButton(c.key), Qt::Key_Space);
    EXPECT_EQ(state.keyCodes[c.key], c.code) << c.label;
    EXPECT_EQ(Value(c.label).toStdString(), c.text) << c.label;
  }
}

TEST_F(OptionsScreenTest, MainMenuSavesAndGoesBackTellingTheUserWhySavingFailed) {
  Build();
  // Both passes use the same screen. The setters replace the callbacks of the previous pass, and
  // the counter and the messages start empty each time.
  for (bool saved : {true, false}) {
    int saves = 0;
    std::vector<std::string> messages;
    screen->SetSaveSettings([&] {
      ++saves;
      return saved ? platform::WriteResult{} : platform::WriteResult{std::make_error_code(std::errc::no_space_on_device)};
    });
    // The two parts of the message are joined with a space, which is why the text expected below
    // reads as one line.
    screen->SetShowMessage([&](const std::string& a, const std::string& b) { messages.push_back(a + " " + b); });
    OnNextModal([&](QWidget*) { QTest::keyClick(screen->MainMenuButton(), Qt::Key_Return); });
    screen->Exec();
    // The screen closes in both passes: a failed save is reported but does not keep the player on
    // it.
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(messages.size(), saved ? 0u : 1u);
    // The EXPECT on the count does not stop the test, so the index needs its own check for an
    // empty list.
    if (!saved && !messages.empty()) {
      EXPECT_EQ(messages[0], "Cannot save Kesh.ini: No space left on device");
    }
  }
}

TEST_F(OptionsScreenTest, EscapeDoesNotLeaveTheScreenUnsaved) {
  Build();
  int saves = 0;
  // The comma operator counts the save and then returns an empty WriteResult, which means success.
  screen->SetSaveSettings([&] { return ++saves, platform::WriteResult{}; });
  OnNextModal([&](QWidget* modal) {
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_TRUE(modal->isVisible());
    // Escape has left the screen open, so the single save expected below must come from this
    // button.
    QTest::keyClick(screen->MainMenuButton(), Qt::Key_Return);
  });
  screen->Exec();
  EXPECT_EQ(saves, 1);
}

// --- key capture -------------------------------------------------------------

int CaptureWith(const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>& keys, bool* openAfterFirst = nullptr) {
  KeyCapture window;
  // The keys are queued before Capture starts its event loop. With the window as context, the
  // timer is dropped if the window is gone.
  QTimer::singleShot(0, &window, [&] {
    // Keys after the one that closes the window are not sent, so a list may end with an ignored
    // key followed by an accepted one.
    for (size_t i = 0; i < keys.size() && window.isVisible(); ++i) {
      QTest::keyClick(&window, keys[i].first, keys[i].second);
      if (i == 0 && openAfterFirst) *openAfterFirst = window.isVisible();
    }
    // If no key was accepted, the window is closed here so that Capture returns and the failure is
    // reported.
    if (window.isVisible()) {
      ADD_FAILURE() << "capture still open";
      window.done(0);
    }
  });
  return window.Capture("Accel");
}

TEST(KeyCaptureWindow, AnswersTheNamedKeyOrMinusOneForEscape) {
  struct Case {
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    int code;
    bool openAfterFirst;
  };
  // openAfterFirst is true just where the first key is ignored and a second one gives the answer.
  // Tab is answered with its code like other named keys and is not spent on moving the focus.
  const Case cases[] = {
      {{{Qt::Key_Escape, {}}}, -1, false},
      {{{Qt::Key_F5, {}}}, 116, false},
      {{{Qt::Key_CapsLock, {}}, {Qt::Key_F5, {}}}, 116, true},  // Caps Lock (20) has no name: ignored
      {{{Qt::Key_Tab, {}}}, 9, false},
      {{{Qt::Key_CapsLock, {}}, {Qt::Key_Escape, {}}}, -1, true},
  };
  for (const Case& c : cases) {
    bool open = false;
    EXPECT_EQ(CaptureWith(c.keys, &open), c.code) << QTest::toString(c.keys.front().first);
    EXPECT_EQ(open, c.openAfterFirst) << QTest::toString(c.keys.front().first);
  }
}

TEST(KeyCaptureWindow, PromptsForTheActionAndBlinksItsFrameEveryHalfSecond) {
  KeyCapture window;
  auto* timer = window.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 500);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(window.FrameColour(), QColor(Qt::black));
  // Blink is called directly instead of waiting for the timer. No events are processed between
  // these calls, so the running timer cannot add a blink of its own and the colours alternate
  // predictably.
  window.Blink();
  EXPECT_EQ(window.FrameColour(), QColor(164, 164, 255));
  window.Blink();
  EXPECT_EQ(window.FrameColour(), QColor(Qt::black));
  EXPECT_EQ(window.size(), QSize(352, 56));
  QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
  window.Capture("Steer Left");
  // The prompt can still be read after the window has closed; it is the action name placed between
  // "Press" and "Key".
  EXPECT_EQ(window.Prompt(), "Press Steer Left Key");
}

// A key bound in the options is the key the race reads: the code the capture
// window stores names the same physical key in the race's keyboard mapping
// (US layout).
TEST(KeyCaptureWindow, BoundKeyIsTheKeyTheRaceReads) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int scancode;
  };
  // The keypad rows differ from the main keys by their modifier alone. Shift and Control carry no
  // side in the Qt key, and the expected scancodes are those of the left-hand keys.
  const Case cases[] = {
      {Qt::Key_A, {}, SDL_SCANCODE_A},
      {Qt::Key_Z, {}, SDL_SCANCODE_Z},
      {Qt::Key_3, {}, SDL_SCANCODE_3},
      {Qt::Key_Up, {}, SDL_SCANCODE_UP},
      {Qt::Key_Space, {}, SDL_SCANCODE_SPACE},
      {Qt::Key_Return, {}, SDL_SCANCODE_RETURN},
      {Qt::Key_Backspace, {}, SDL_SCANCODE_BACKSPACE},  // the restart key's default
      {Qt::Key_F5, {}, SDL_SCANCODE_F5},
      {Qt::Key_F12, {}, SDL_SCANCODE_F12},
      {Qt::Key_7, Qt::KeypadModifier, SDL_SCANCODE_KP_7},
      {Qt::Key_Plus, Qt::KeypadModifier, SDL_SCANCODE_KP_PLUS},
      {Qt::Key_Shift, {}, SDL_SCANCODE_LSHIFT},
      {Qt::Key_Control, {}, SDL_SCANCODE_LCTRL},
      {Qt::Key_PageUp, {}, SDL_SCANCODE_PAGEUP},
      {Qt::Key_Comma, {}, SDL_SCANCODE_COMMA},
      {Qt::Key_BracketLeft, {}, SDL_SCANCODE_LEFTBRACKET},
  };
  for (const Case& c : cases) {
    const int code = CaptureWith({{c.key, c.modifiers}});
    // This must come before the casts below: a cancelled capture answers -1, which would become
    // 255 as an unsigned byte.
    ASSERT_GE(code, 0) << QTest::toString(c.key);
    EXPECT_TRUE(IsNamedKey(static_cast<uint8_t>(code))) << QTest::toString(c.key);
    EXPECT_EQ(platform::ScancodeForVirtualKey(static_cast<uint8_t>(code)), c.scancode) << QTest::toString(c.key);
  }
}

}  // namespace
}  // namespace dravo::launcher
