/*
 * Polls one SDL game controller and keeps a table, indexed by PadInput, of which inputs are held.
 * Update() drops a detached controller, opens the first one that works and refills the table;
 * IsDown() and Connected() only read what it left behind. Until the first Update() nothing counts
 * as connected, even with a controller plugged in.
 */
#include <SDL.h>

#include <utility>

#include "platform/system/files.h"
#include "platform/input/gamepad.h"
#include "platform/system/sdl_start.h"

namespace dravo::platform {

namespace {

// The controller's buttons by SDL's standard names.
constexpr std::pair<PadInput, SDL_GameControllerButton> Buttons[] = {
    {PadInput::A, SDL_CONTROLLER_BUTTON_A},
    {PadInput::B, SDL_CONTROLLER_BUTTON_B},
    {PadInput::X, SDL_CONTROLLER_BUTTON_X},
    {PadInput::Y, SDL_CONTROLLER_BUTTON_Y},
    {PadInput::Back, SDL_CONTROLLER_BUTTON_BACK},
    {PadInput::Start, SDL_CONTROLLER_BUTTON_START},
    {PadInput::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {PadInput::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {PadInput::DpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {PadInput::DpadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {PadInput::DpadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {PadInput::DpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

class SdlGamepad final : public Gamepad {
 public:
  explicit SdlGamepad(const std::filesystem::path& appFolder) {
    // Controllers keep being read while another program has the focus: the
    // launcher's dialogs are windows of their own.
    started_ = SdlStart(SDL_INIT_GAMECONTROLLER, {{SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"}});
    // From here on started_ stays false, so Update() returns early and the object reports no
    // controller and no held input.
    if (!started_) return;
    // State is read by polling; events would only pile up in a queue nobody
    // reads (the launcher has none of SDL's).
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    // SDL_IsGameController accepts only joysticks that have a mapping, so the extra mappings are
    // added before the first Update() looks for a controller.
    if (auto db = ResolveGamePath(appFolder, "gamecontrollerdb.txt"); db && std::filesystem::exists(*db))
      SDL_GameControllerAddMappingsFromFile(db->string().c_str());
  }
  ~SdlGamepad() override {
    // The controller is closed before this object's share of the subsystem it belongs to is given
    // up.
    if (controller_) SDL_GameControllerClose(controller_);
    if (started_) SdlStop(SDL_INIT_GAMECONTROLLER);
  }

  void Update() override {
    // The old table is kept for the axis decisions below, then cleared, so that both early returns
    // leave nothing held.
    const std::array<bool, shared::PadInputCount> before = down_;
    down_.fill(false);
    if (!started_) return;
    SDL_GameControllerUpdate();
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
    if (!controller_) {
      for (int i = 0, n = SDL_NumJoysticks(); i < n && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
      if (!controller_) return;
      // Reads the state of the controller just opened, so its inputs count in this same call.
      SDL_GameControllerUpdate();
    }
    for (const auto& [input, button] : Buttons)
      down_[static_cast<int>(input)] = SDL_GameControllerGetButton(controller_, button) != 0;
    const int x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
    // PadAxisHeld also gets whether the input was held after the previous Update(), so the answer
    // can depend on more than the current reading.
    const auto axis = [&](PadInput input, int amount) {
      down_[static_cast<int>(input)] = shared::PadAxisHeld(amount, before[static_cast<int>(input)]);
    };
    // Each stick axis feeds two opposite inputs: x = -20000 gives StickLeft 20000 and StickRight
    // -20000. SDL's y grows downwards, so up is -y. Negating in int keeps -32768 from overflowing.
    axis(PadInput::StickLeft, -x);
    axis(PadInput::StickRight, x);
    axis(PadInput::StickUp, -y);
    axis(PadInput::StickDown, y);
    axis(PadInput::LeftTrigger, SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    axis(PadInput::RightTrigger, SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  }

  bool IsDown(PadInput input) const override { return down_[static_cast<int>(input)]; }
  bool Connected() const override { return controller_ != nullptr; }

 private:
  bool started_ = false;
  SDL_GameController* controller_ = nullptr;
  std::array<bool, shared::PadInputCount> down_{};
};

}  // namespace

std::unique_ptr<Gamepad> CreateSdlGamepad(const std::filesystem::path& appFolder) {
  return std::make_unique<SdlGamepad>(appFolder);
}

}  // namespace dravo::platform
