#include "launcher/shell/gamepad_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <limits>


namespace dravo::launcher {

using shared::PadInput;

const std::array<PadMenuKey, 14> PadMenuKeys{{
    {PadInput::DpadUp, Qt::Key_Up},
    {PadInput::StickUp, Qt::Key_Up},
    {PadInput::DpadDown, Qt::Key_Down},
    {PadInput::StickDown, Qt::Key_Down},
    {PadInput::DpadLeft, Qt::Key_Left},
    {PadInput::StickLeft, Qt::Key_Left},
    {PadInput::DpadRight, Qt::Key_Right},
    {PadInput::StickRight, Qt::Key_Right},
    {PadInput::A, Qt::Key_Return},
    {PadInput::B, Qt::Key_Escape},
    {PadInput::X, Qt::Key_Backspace},
    {PadInput::X, Qt::Key_R},
    {PadInput::Y, Qt::Key_L},
    {PadInput::Back, (Qt::CTRL | Qt::Key_I).toCombined()},
}};

bool IsMenuOnlyKey(int key) { return key == Qt::Key_R || key == Qt::Key_L; }

namespace {

// Where a controller key goes: the focus widget of the application, or, when
// the launcher does not have the desktop's keyboard focus (a player who only
// uses the controller may never have clicked it) or the desktop has not yet
// handed it to a dialog just opened, the focus widget of its open modal
// screen or of its visible window. The controller then works where the
// keyboard would need the window activated first.
QWidget* KeyTarget() {
  // The application's focus widget, unless it lies outside the modal window
  // on top or has been hidden: the focus moves over to a newly shown dialog
  // only when the desktop activates it, and until then it may still name a
  // button of the dialog that has just closed.
  QWidget* modal = QApplication::activeModalWidget();
  if (QWidget* focus = QApplication::focusWidget())
    if (focus->isVisible() && (!modal || focus->window() == modal)) return focus;
  QWidget* window = modal;
  if (!window) window = QApplication::activeWindow();
  if (!window)
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && !top->isMinimized()) {
        window = top;
        break;
      }
  if (!window) return nullptr;
  return window->focusWidget() ? window->focusWidget() : window;
}

}  // namespace

PadInputs ReadPad(const platform::Gamepad& pad) {
  PadInputs inputs{};
  for (int i = 0; i < shared::PadInputCount; ++i) inputs[i] = pad.IsDown(static_cast<PadInput>(i));
  return inputs;
}

std::vector<int> PadKeysPressed(const PadInputs& before, const PadInputs& now) {
  std::vector<int> keys;
  for (const PadMenuKey& k : PadMenuKeys) {
    if (std::find(keys.begin(), keys.end(), k.key) != keys.end()) continue;
    bool wasDown = false, isDown = false;
    for (const PadMenuKey& other : PadMenuKeys)
      if (other.key == k.key) {
        wasDown = wasDown || before[static_cast<int>(other.input)];
        isDown = isDown || now[static_cast<int>(other.input)];
      }
    if (isDown && !wasDown) keys.push_back(k.key);
  }
  return keys;
}

std::vector<int> PadMenuReader::Read(const PadInputs& now, bool connected, int64_t nowMs) {
  static constexpr std::array<int, 4> Moves = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
  const bool baseline = connected && !connected_;
  connected_ = connected;
  const PadInputs before = last_;
  last_ = now;
  if (baseline || !connected) {
    // Held now: not pressed by the player since we looked, so no move and
    // no repeat until pressed again.
    nextRepeat_.fill(std::numeric_limits<int64_t>::max());
    return {};
  }
  std::vector<int> keys = PadKeysPressed(before, now);
  for (size_t m = 0; m < Moves.size(); ++m) {
    bool held = false;
    for (const PadMenuKey& k : PadMenuKeys) held = held || (k.key == Moves[m] && now[static_cast<int>(k.input)]);
    if (!held) continue;
    if (std::find(keys.begin(), keys.end(), Moves[m]) != keys.end()) {
      nextRepeat_[m] = nowMs + RepeatDelayMs;  // a fresh press
    } else if (nowMs >= nextRepeat_[m]) {
      keys.push_back(Moves[m]);
      nextRepeat_[m] = nowMs + RepeatIntervalMs;
    }
  }
  return keys;
}

GamepadKeys::GamepadKeys(MakeGamepad make, std::function<bool()> keyboardOnly, std::function<int64_t()> nowMs)
    : make_(std::move(make)), keyboardOnly_(std::move(keyboardOnly)), nowMs_(std::move(nowMs)) {
  if (!nowMs_)
    nowMs_ = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  timer_.setTimerType(Qt::CoarseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start(500);
}

void GamepadKeys::Poll() {
  if (!pad_ && make_) pad_ = make_();
  if (!pad_) return;
  pad_->Update();
  const std::vector<int> keys = reader_.Read(ReadPad(*pad_), pad_->Connected(), nowMs_());
  timer_.setInterval(pad_->Connected() ? 30 : 500);
  if (pad_->Connected())
    if (QWidget* target = KeyTarget())
      if (auto* receiver = dynamic_cast<PadReceiver*>(target->window())) receiver->PadPresent();
  if (keys.empty() || (keyboardOnly_ && keyboardOnly_())) return;
  for (int key : keys) {
    // The menu's own letters go to the menu alone: a dialog or the key
    // capture would take them as typed or as a key to bind.
    if (IsMenuOnlyKey(key) && QApplication::activeModalWidget()) continue;
    QWidget* target = KeyTarget();
    if (!target) return;
    if (auto* receiver = dynamic_cast<PadReceiver*>(target->window()); receiver && receiver->TakePadKey(key)) continue;
    // Sent, not posted: each press is handled (and may open a dialog) before
    // the next key is looked at.
    const auto modifiers = Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask);
    const int bare = key & ~Qt::KeyboardModifierMask;
    QKeyEvent press(QEvent::KeyPress, bare, modifiers);
    QApplication::sendEvent(target, &press);
    if (QWidget* now = KeyTarget()) target = now;
    QKeyEvent release(QEvent::KeyRelease, bare, modifiers);
    QApplication::sendEvent(target, &release);
  }
}

}  // namespace dravo::launcher
