/*
 * Turns keyboard and gamepad state into race actions: keys come from the settings or are fixed,
 * pad inputs from the shared bindings, and ActionIsDown accepts either. Restart acts on a key
 * press but on a pad hold, so RestartPressed keeps state between calls in race.restart.
 * PadActionIsDown reads that state to silence other actions on a button whose hold has already
 * restarted the race.
 */
#include "race/core/keys.h"

#include "platform/input/gamepad.h"
#include "race/core/trace.h"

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
    case Action::Restart: return s.KeyRestart;
    case Action::Quit: return vk::Escape;
    case Action::Yes: return vk::Y;
    case Action::No: return vk::N;
    case Action::Count: break;
  }
  return 0;
}

namespace {

const shared::PadBinding& RestartBinding() { return shared::PadBindingFor(Action::Restart); }

// The input is the restart button and its hold has restarted the race.
bool UsedByHold(const Race& race, shared::PadInput input) {
  if (!race.restart.padHoldDone) return false;
  const shared::PadBinding& hold = RestartBinding();
  for (int i = 0; i < hold.count; ++i)
    if (hold.inputs[i] == input) return true;
  return false;
}

}  // namespace

bool PadActionIsDown(const Race& race, Action action) {
  const platform::Gamepad* pad = race.platform.gamepad;
  if (!pad) return false;
  const shared::PadBinding& binding = shared::PadBindingFor(action);
  // A binding with a hold time still reads as down after the hold has fired; otherwise
  // RestartPressed would take the button for released and begin a new hold.
  for (int i = 0; i < binding.count; ++i)
    if (pad->IsDown(binding.inputs[i]) && (binding.holdMs > 0 || !UsedByHold(race, binding.inputs[i]))) return true;
  return false;
}

bool RestartPressed(Race& race) {
  RestartControl& r = race.restart;
  const bool keyDown = KeyIsDown(race, ActionKey(race, Action::Restart));
  const bool keyPress = keyDown && !r.keyWasDown;
  r.keyWasDown = keyDown;

  bool held = false;
  if (PadActionIsDown(race, Action::Restart)) {
    r.padHeldTicks += race.clock.Ticks;
    // Ticks count as 1/256 of a second: for a hold of 500 ms, 128 ticks make both sides 128000 and
    // the restart fires, once until the button is released.
    held = !r.padHoldDone && r.padHeldTicks * 1000 >= RestartBinding().holdMs * 256;
    if (held) r.padHoldDone = true;
  } else {
    r.padHeldTicks = 0;
    r.padHoldDone = false;
  }
  return keyPress || held;
}

bool ActionIsDown(Race& race, Action action) {
  return KeyIsDown(race, ActionKey(race, action)) || PadActionIsDown(race, action);
}

void FollowScreenKey(Race& race) {
  auto& g = race.graphics;
  const bool down = KeyIsDown(race, vk::Return) && KeyIsDown(race, vk::Alt);
  if (down && !g.ScreenKeyHeld && g.device) {
    const bool toWindow = g.device->GetScreenPlace() == gfx::ScreenPlace::FullScreen;
    g.device->SetScreenPlace(toWindow ? gfx::ScreenPlace::Window : gfx::ScreenPlace::FullScreen);
    Trace(race, toWindow ? "screen window" : "screen full");
  }
  // Noted even without a device, so keys already held when one appears do not switch the screen.
  g.ScreenKeyHeld = down;
}

}  // namespace dravo::race
