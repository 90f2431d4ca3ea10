#include "race/core/keys.h"

#include "platform/input/gamepad.h"

namespace dravo::race {

bool KeyIsDown(Race& race, uint8_t code) {
  return race.platform.keyboard && race.platform.keyboard->IsDown(code);
}

uint8_t ActionKey(const Race& race, Action action) {
  const auto& s = race.settings;
  switch (action) {
    case Action::Accelerate: return s.KeyAcsel;
    case Action::Brake: return s.KeyBreak;
    case Action::Left: return s.KeyLeft;
    case Action::Right: return s.KeyRight;
    case Action::HandBrake: return s.KeyHandBreak;
    case Action::GearUp: return s.KeyGearUp;
    case Action::GearDown: return s.KeyGearDown;
    case Action::Camera: return s.KeyCameraPos;
    case Action::Screenshot: return s.KeyScreen;
    case Action::Quit: return vk::Escape;
    case Action::Yes: return vk::Y;
    case Action::No: return vk::N;
    case Action::Count: break;
  }
  return 0;
}

bool PadActionIsDown(const Race& race, Action action) {
  const platform::Gamepad* pad = race.platform.gamepad;
  if (!pad) return false;
  const shared::PadBinding& binding = shared::PadBindingFor(action);
  for (int i = 0; i < binding.count; ++i)
    if (pad->IsDown(binding.inputs[i])) return true;
  return false;
}

bool ActionIsDown(Race& race, Action action) {
  return KeyIsDown(race, ActionKey(race, action)) || PadActionIsDown(race, action);
}

}  // namespace dravo::race
