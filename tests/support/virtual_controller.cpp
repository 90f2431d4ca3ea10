/*
 * Attaches a software joystick to SDL on construction and feeds it button and axis states until it
 * is pulled out. Press, Move and PullOut share joystick_; once it is null they do nothing, so
 * pulling out twice or pressing after a pull-out is harmless. The destructor goes through PullOut
 * before it quits the subsystem, because the open handle depends on that subsystem.
 */
#include "support/virtual_controller.h"

#include <stdexcept>
#include <string>

namespace dravo::testing {

VirtualController::VirtualController() {
  // Set before the init, which is when SDL would install its own signal handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    throw std::runtime_error(std::string("SDL game controllers: ") + SDL_GetError());
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual test controller";
  index_ = SDL_JoystickAttachVirtualEx(&desc);
  if (index_ < 0) throw std::runtime_error(std::string("virtual controller: ") + SDL_GetError());
  joystick_ = SDL_JoystickOpen(index_);
  if (!joystick_) throw std::runtime_error(std::string("virtual controller: ") + SDL_GetError());
}

VirtualController::~VirtualController() {
  PullOut();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void VirtualController::Press(SDL_GameControllerButton button, bool down) {
  if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
}

void VirtualController::Move(SDL_GameControllerAxis axis, int value) {
  if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
}

void VirtualController::PullOut() {
  if (!joystick_) return;
  // Read before the close, which invalidates the handle. Device indices shift as controllers come
  // and go, so the loop finds the current one by instance ID.
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
}

}  // namespace dravo::testing
