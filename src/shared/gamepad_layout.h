// The game controller's fixed layout, one table for both programs: the race
// reads its actions through it, the launcher's options screen and the README
// show it as a legend.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravo::shared {

// A controller's inputs as on/off answers. Sticks and triggers count as held
// beyond a dead zone (see PadDeadZone); the stick's four directions are four
// inputs. Names follow SDL's standard controller (A bottom, B right, X left,
// Y top of the four face buttons).
enum class PadInput : uint8_t {
  A, B, X, Y, Back, Start, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  StickLeft, StickRight, StickUp, StickDown,
  LeftTrigger, RightTrigger,
  Count
};
inline constexpr int PadInputCount = static_cast<int>(PadInput::Count);

// How far (of SDL's 32767) a stick or trigger must move to count as held:
// about a quarter of the way, so a worn stick resting off centre steers nothing.
inline constexpr int PadDeadZone = 8000;
// Once held, it counts as held until it comes back under this: a stick
// resting right at the dead zone's edge does not flicker between held and
// released (in the menus, one move, not several).
inline constexpr int PadReleaseZone = 6000;
// Whether a stick direction or trigger at `amount` (0..32767 in its own
// direction) is held, given whether it was held at the last reading.
inline constexpr bool PadAxisHeld(int amount, bool wasHeld) {
  return amount > (wasHeld ? PadReleaseZone : PadDeadZone);
}

// What the race does with a controller. The ten driving actions are the ones
// the keyboard drives (bindable keys); Quit, Yes and No are the quit question.
enum class RaceAction : uint8_t {
  Accelerate, Brake, Left, Right, HandBrake, GearUp, GearDown, Camera, Screenshot, Restart, Quit, Yes, No, Count
};

struct PadBinding {
  RaceAction action;
  std::string_view label;                 // the legend's words for the action
  std::array<PadInput, 2> inputs;         // either one does it
  int count;                              // how many of `inputs` are used
  // 0: the action is on while an input is held. Otherwise the action happens
  // once when an input has been held this long (milliseconds): a press that
  // cannot happen by accident. An input whose hold has done its action does
  // nothing else until it is released (Back's tap stays the screenshot; a
  // hold of Back restarts and takes no screenshot).
  int holdMs = 0;
};

// How long the controller's restart button must be held.
inline constexpr int PadRestartHoldMs = 500;

inline constexpr std::array<PadBinding, static_cast<int>(RaceAction::Count)> PadLayout{{
    {RaceAction::Accelerate, "accelerate", {PadInput::RightTrigger, PadInput::A}, 2},
    {RaceAction::Brake, "brake", {PadInput::LeftTrigger, PadInput::B}, 2},
    {RaceAction::Left, "steer left", {PadInput::StickLeft, PadInput::DpadLeft}, 2},
    {RaceAction::Right, "steer right", {PadInput::StickRight, PadInput::DpadRight}, 2},
    {RaceAction::HandBrake, "hand brake", {PadInput::X, PadInput::X}, 1},
    {RaceAction::GearUp, "gear up", {PadInput::RightShoulder, PadInput::RightShoulder}, 1},
    {RaceAction::GearDown, "gear down", {PadInput::LeftShoulder, PadInput::LeftShoulder}, 1},
    {RaceAction::Camera, "camera", {PadInput::Y, PadInput::Y}, 1},
    {RaceAction::Screenshot, "screenshot", {PadInput::Back, PadInput::Back}, 1},
    {RaceAction::Restart, "restart", {PadInput::Back, PadInput::Back}, 1, PadRestartHoldMs},
    {RaceAction::Quit, "quit question", {PadInput::Start, PadInput::Start}, 1},
    {RaceAction::Yes, "yes", {PadInput::A, PadInput::A}, 1},
    {RaceAction::No, "no", {PadInput::B, PadInput::B}, 1},
}};

// PadBindingFor indexes the layout by the action's number: row n is action n.
constexpr bool LayoutInActionOrder() {
  for (size_t i = 0; i < PadLayout.size(); ++i)
    if (static_cast<size_t>(PadLayout[i].action) != i) return false;
  return true;
}
static_assert(LayoutInActionOrder(), "PadLayout must list the actions in RaceAction's order");

constexpr const PadBinding& PadBindingFor(RaceAction action) { return PadLayout[static_cast<int>(action)]; }

// What watching a replay does (the race program's playback, race/core/playback.h).
enum class PlaybackAction : uint8_t { Pause, Back, Forward, PreviousLap, NextLap, Faster, Slower, Camera, End, Count };

struct PadPlaybackBinding {
  PlaybackAction action;
  std::string_view label;          // the legend's words for it
  std::array<PadInput, 2> inputs;  // either one does it, once per press
  int count;
};

// The controller while a replay plays: each action once per press.
inline constexpr std::array<PadPlaybackBinding, static_cast<int>(PlaybackAction::Count)> PadPlaybackLayout{{
    {PlaybackAction::Pause, "pause", {PadInput::A, PadInput::A}, 1},
    {PlaybackAction::Back, "5 s back", {PadInput::DpadLeft, PadInput::StickLeft}, 2},
    {PlaybackAction::Forward, "5 s forward", {PadInput::DpadRight, PadInput::StickRight}, 2},
    {PlaybackAction::PreviousLap, "lap start", {PadInput::LeftShoulder, PadInput::LeftShoulder}, 1},
    {PlaybackAction::NextLap, "next lap", {PadInput::RightShoulder, PadInput::RightShoulder}, 1},
    {PlaybackAction::Faster, "faster", {PadInput::DpadUp, PadInput::StickUp}, 2},
    {PlaybackAction::Slower, "slower", {PadInput::DpadDown, PadInput::StickDown}, 2},
    {PlaybackAction::Camera, "camera", {PadInput::Y, PadInput::Y}, 1},
    {PlaybackAction::End, "end", {PadInput::Start, PadInput::B}, 2},
}};

// "RT", "A", "left stick ←" ...: the input's short name on the legend.
std::string_view PadInputName(PadInput input);

// The legend, one line an action: "RT / A: accelerate", "hold Back: restart".
std::string PadLegendText();

// The same legend in two short lines for a small space: sticks and D-pad
// without their direction, steering left and right told together:
// "RT/A accelerate · LT/B brake · stick/D-pad steer left/right · ..."
std::string PadLegendCompact();

}  // namespace dravo::shared
