// The game controller in the launcher's screens: the D-pad and the left stick
// move as the arrow keys do, A acts as Enter, B as Escape, X as Backspace
// (a folder up in the file chooser) and Back as Ctrl+I (import a track or a
// lap); in the menu alone, with no dialog up, X is also R (watch the record
// lap) and Y is L (watch the last race). Each input that goes down gives one
// key press, handed to the widget with the keyboard focus as the keyboard's
// own press would be, so every screen and dialog answers it with the same
// focus and sound rules; a direction held repeats its move as a held arrow
// key does. A window that is a PadReceiver is offered each press first: the
// name dialog of a new record takes them all for its letter grid, the task
// and bonus dialogs and the options screen take B as their way back.
#pragma once
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/input/gamepad.h"

namespace dravo::launcher {

// Which Qt key each controller input stands for in the menus.
struct PadMenuKey {
  shared::PadInput input;
  int key;  // Qt::Key, with Qt::KeyboardModifier bits for a combination (Ctrl+I)
};
extern const std::array<PadMenuKey, 14> PadMenuKeys;

// A window that answers some of the controller's presses in its own way
// rather than as the keyboard's key (the keyboard keeps its own meaning).
class PadReceiver {
 public:
  virtual ~PadReceiver() = default;
  // `key`: the controller's press as its PadMenuKeys key. True when taken:
  // no key event is sent for it.
  virtual bool TakePadKey(int key) = 0;
  // Told at every poll while the window is up and a controller connected.
  virtual void PadPresent() {}
};
// Whether a key of PadMenuKeys is only for the menu itself (R, L).
bool IsMenuOnlyKey(int key);

// The controller's inputs as last seen.
using PadInputs = std::array<bool, shared::PadInputCount>;
PadInputs ReadPad(const platform::Gamepad& pad);

// The keys to press for the change from `before` to `now`: a key whose inputs
// were all up and of which one is now down, in PadMenuKeys order, each once.
std::vector<int> PadKeysPressed(const PadInputs& before, const PadInputs& now);

// The keys of successive readings of one controller: presses for inputs
// going down (PadKeysPressed), and a held direction's move again after
// RepeatDelayMs, then every RepeatIntervalMs (Enter and Escape never
// repeat). The first reading after the controller is connected (opened,
// plugged in again) is only the baseline: buttons already held then (A held
// across the line of a task race) give nothing until released and pressed.
class PadMenuReader {
 public:
  static constexpr int64_t RepeatDelayMs = 400;
  static constexpr int64_t RepeatIntervalMs = 90;
  // `connected`: whether a controller is connected at this reading (its
  // inputs all up otherwise); `nowMs`: a monotonic time in milliseconds.
  std::vector<int> Read(const PadInputs& now, bool connected, int64_t nowMs);

 private:
  PadInputs last_{};
  bool connected_ = false;
  std::array<int64_t, 4> nextRepeat_{};  // Up, Down, Left, Right
};

// Reads the controller on a timer in the Qt event loop and posts the keys.
// Polls every 30 ms while a controller is connected and every 500 ms while
// none is (to notice one being plugged in), so an idle menu without a
// controller wakes twice a second for it. The controller is made on the
// first tick, after the menu is up.
class GamepadKeys final : public QObject {
 public:
  using MakeGamepad = std::function<std::unique_ptr<platform::Gamepad>()>;
  // `keyboardOnly`: true while controller keys must not be handed out
  // (empty: never). `nowMs`: the clock of the repeats (empty: a monotonic system clock).
  explicit GamepadKeys(MakeGamepad make, std::function<bool()> keyboardOnly = {},
                       std::function<int64_t()> nowMs = {});

  // One poll now (tests); also what the timer does.
  void Poll();
  bool Connected() const { return pad_ && pad_->Connected(); }

 private:
  MakeGamepad make_;
  std::function<bool()> keyboardOnly_;
  std::function<int64_t()> nowMs_;
  std::unique_ptr<platform::Gamepad> pad_;
  PadMenuReader reader_;
  QTimer timer_;
};

}  // namespace dravo::launcher
