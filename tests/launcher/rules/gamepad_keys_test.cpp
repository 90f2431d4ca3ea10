// Which menu keys a controller gives: one press for each input that goes
// down, the D-pad and the stick as the arrows, A as Enter, B as Escape.
#include "launcher/shell/gamepad_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace dravo::launcher {
namespace {

using shared::PadInput;

PadInputs Holding(std::initializer_list<PadInput> inputs) {
  PadInputs held{};
  for (PadInput i : inputs) held[static_cast<int>(i)] = true;
  return held;
}

struct Case {
  const char* name;
  PadInputs before, now;
  std::vector<int> keys;
};

TEST(GamepadMenuKeys, EachInputGoingDownGivesItsKeyOnce) {
  const Case cases[] = {
      {"D-pad down pressed is Down", Holding({}), Holding({PadInput::DpadDown}), {Qt::Key_Down}},
      {"D-pad down held gives nothing more", Holding({PadInput::DpadDown}), Holding({PadInput::DpadDown}), {}},
      {"released gives nothing", Holding({PadInput::DpadDown}), Holding({}), {}},
      {"stick left is Left", Holding({}), Holding({PadInput::StickLeft}), {Qt::Key_Left}},
      {"stick and D-pad up together are one Up", Holding({}), Holding({PadInput::StickUp, PadInput::DpadUp}),
       {Qt::Key_Up}},
      {"the stick added to a held D-pad gives nothing", Holding({PadInput::DpadRight}),
       Holding({PadInput::DpadRight, PadInput::StickRight}), {}},
      {"A is Enter", Holding({}), Holding({PadInput::A}), {Qt::Key_Return}},
      {"B is Escape", Holding({}), Holding({PadInput::B}), {Qt::Key_Escape}},
      {"triggers, shoulders and Start give no menu key", Holding({}),
       Holding({PadInput::LeftTrigger, PadInput::RightTrigger, PadInput::LeftShoulder, PadInput::Start}), {}},
      {"two new inputs give two keys in table order", Holding({}), Holding({PadInput::A, PadInput::DpadDown}),
       {Qt::Key_Down, Qt::Key_Return}},
  };
  for (const Case& c : cases) EXPECT_EQ(PadKeysPressed(c.before, c.now), c.keys) << c.name;
}

}  // namespace
}  // namespace dravo::launcher
