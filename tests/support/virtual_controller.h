// A game controller made by SDL in software (its virtual joystick), for
// tests that drive the programs' real controller code without hardware.
// It has the standard controller's buttons and axes, in SDL's order, so SDL
// maps it as a game controller.
#pragma once
#include <SDL.h>

namespace dravo::testing {

class VirtualController {
 public:
  VirtualController();   // plugged in at once
  ~VirtualController();  // pulled out, if still in
  VirtualController(const VirtualController&) = delete;
  VirtualController& operator=(const VirtualController&) = delete;

  bool Plugged() const { return joystick_ != nullptr; }
  // Takes effect at the reader's next update.
  void Press(SDL_GameControllerButton button, bool down = true);
  void Move(SDL_GameControllerAxis axis, int value);  // -32768..32767
  void PullOut();

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace dravo::testing
