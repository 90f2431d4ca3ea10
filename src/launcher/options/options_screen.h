// The options screen: seven sliders (display, detail, volume, gears,
// steering), nine key buttons for the race's controls, the ghost's slider,
// plus "Main Menu",
// which saves Kesh.ini and goes back. Built once and kept hidden between
// uses. The sliders show and edit LauncherState::options, the key buttons
// LauncherState::keyCodes.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "launcher/launcher.h"
#include "launcher/options/options_rules.h"
#include "launcher/shell/dialog_windows.h"
#include "launcher/widgets/menu_sounds.h"

class QLabel;

namespace dravo::launcher {

class Button;
class Fader;
struct MenuArt;

class OptionsScreen final : public FramedWindow, public PadReceiver {  // frmSetup
 public:
  // The controller's B goes back to the menu as "Main Menu" does (settings
  // saved); the keyboard's Escape does nothing here.
  bool TakePadKey(int key) override;

  // `state`, `art` and `context` (may be null: silent) must outlive the screen.
  OptionsScreen(LauncherState& state, const MenuArt& art, const ControlContext* context, QWidget* owner = nullptr);

  // Writes Kesh.ini; false when it could not (the player is told).
  void SetSaveSettings(std::function<platform::WriteResult()> save) { save_ = std::move(save); }
  // The message dialog, for a failed save.
  void SetShowMessage(std::function<void(const std::string&, const std::string&)> show) {
    showMessage_ = std::move(show);
  }
  // Asks for a key for the named action: its virtual-key code, or -1 for no
  // change. By default the key-capture window.
  void SetKeyCapture(std::function<int(const std::string& action)> capture) { capture_ = std::move(capture); }

  // Sets every slider and key label from the launcher state (after the
  // settings were loaded; Exec does it too).
  void LoadFromState();
  // Shows the screen modally until "Main Menu" is pressed.
  void Exec();

  Fader* Slider(Option o) const { return sliders_[static_cast<int>(o)]; }
  Button* KeyButton(int key) const { return keyButtons_[key]; }
  Button* MainMenuButton() const { return mainMenu_; }
  // The value label of row `row` (0..18) of the row table.
  QLabel* ValueLabel(int row) const { return values_[row]; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void SliderChanged(Option o);
  void KeyPressed(int key, const char* caption, bool pressed);
  void BackToMenu();

  LauncherState& state_;
  const ControlContext* context_;
  std::array<Fader*, OptionCount> sliders_{};
  std::array<Button*, shared::DrivingKeyCount> keyButtons_{};
  Button* mainMenu_ = nullptr;
  std::array<QLabel*, OptionsRows.size() - 1> values_{};
  std::function<platform::WriteResult()> save_;
  std::function<void(const std::string&, const std::string&)> showMessage_;
  std::function<int(const std::string&)> capture_;
};

}  // namespace dravo::launcher
