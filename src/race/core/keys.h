#pragma once
#include <cstdint>

#include "race/core/race.h"
#include "shared/gamepad_layout.h"

namespace dravo::race {

namespace vk {
constexpr uint8_t Escape = 27, Y = 89, N = 78, Return = 13, Alt = 18;
}

using Action = shared::RaceAction;

// True while the key is held at the moment of the call.
bool KeyIsDown(Race& race, uint8_t code);

// The keyboard key the race reads for `action`: one of the nine driving keys
// of the settings, or Escape, Y, N for the quit question.
uint8_t ActionKey(const Race& race, Action action);

// True while any controller input of the fixed layout for `action` is held
// (as of the last pump); false without a controller. An input whose hold has
// just done its own action (Back held to restart) counts for nothing else
// until it is let go.
bool PadActionIsDown(const Race& race, Action action);

// True once per press of the restart key, and once when the controller's
// restart button has been held for PadRestartHoldMs (counted in race ticks,
// so a stalled frame cannot make a tap a hold). Call once per loop turn,
// after the physics has read the clock.
bool RestartPressed(Race& race);

// The key of `action` is held, or its controller inputs are. The keyboard is
// asked first and exactly as before, so a race driven by keys polls (and
// plays) the same as without a controller.
bool ActionIsDown(Race& race, Action action);

// Alt+Enter switches between full screen and a resizable window, once per
// press (holding the keys switches once). Call once per message pump.
void FollowScreenKey(Race& race);

}  // namespace dravo::race
