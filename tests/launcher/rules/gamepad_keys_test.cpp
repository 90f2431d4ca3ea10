// Which menu keys a controller gives: one press for each input that goes
// down, the D-pad and the stick as the arrows, A as Enter, B as Escape, X
// as Backspace (and the menu's R), Y as the menu's L, Back as Ctrl+I.
#include "launcher/shell/gamepad_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace dravo::launcher {
namespace {

using shared::PadInput;

// Builds a reading with just the listed inputs down. The braces clear the whole array first, so an
// input that is not named counts as up; the enum's value is the index into it.
PadInputs Holding(std::initializer_list<PadInput> inputs) {
  PadInputs held{};
  for (PadInput i : inputs) held[static_cast<int>(i)] = true;
  return held;
}

// One comparison of two successive readings, with the keys expected in the order they are sent.
// The order matters, as the vectors are compared element by element.
struct Case {
  const char* name;
  PadInputs before, now;
  std::vector<int> keys;
};

// PadKeysPressed keeps no state here: the keys come from the difference between the two readings
// alone. What counts is the key and not the input. The stick and the D-pad share the arrows, so
// pressing both gives one Up, and adding the stick to a D-pad already held gives no second Right.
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
      {"X is Backspace, and the menu's R: watch the record lap", Holding({}), Holding({PadInput::X}),
       {Qt::Key_Backspace, Qt::Key_R}},
      {"Y is the menu's L: watch the last race", Holding({}), Holding({PadInput::Y}), {Qt::Key_L}},
      {"Back is Ctrl+I: import a track or a lap", Holding({}), Holding({PadInput::Back}),
       {(Qt::CTRL | Qt::Key_I).toCombined()}},
      {"triggers, shoulders and Start give no menu key", Holding({}),
       Holding({PadInput::LeftTrigger, PadInput::RightTrigger, PadInput::LeftShoulder, PadInput::Start}), {}},
      {"two new inputs give two keys in table order", Holding({}), Holding({PadInput::A, PadInput::DpadDown}),
       {Qt::Key_Down, Qt::Key_Return}},
  };
  for (const Case& c : cases) EXPECT_EQ(PadKeysPressed(c.before, c.now), c.keys) << c.name;
}

// Successive readings of one controller, each (inputs, connected, ms) with
// the keys the menu gets.
struct Reading {
  // All inputs down at this moment, not only those that changed; the reader finds the changes
  // itself.
  PadInputs inputs;
  bool connected;
  // Time is passed in with each reading, so delays and repeats are tested without waiting.
  int64_t ms;
  std::vector<int> keys;
};

// The first reading after a connection is only a baseline: what is held then gives no key and does
// not start repeating until it is released and pressed again. Losing the connection discards the
// old baseline. After that, directions repeat while held, and A and B do not.
TEST(GamepadMenuKeys, ReadingsGiveBaselinePressesAndRepeatsAsTheKeyboardDoes) {
  const int64_t D = PadMenuReader::RepeatDelayMs, I = PadMenuReader::RepeatIntervalMs;
  const struct {
    const char* name;
    std::vector<Reading> readings;
  } cases[] = {
      {"A held when the controller is opened is no press, its next press is",
       {{Holding({PadInput::A}), true, 0, {}},
        {Holding({PadInput::A}), true, 30, {}},
        {Holding({}), true, 60, {}},
        {Holding({PadInput::A}), true, 90, {Qt::Key_Return}}}},
      {"a controller plugged in again with A held gives nothing",
       {{Holding({}), true, 0, {}},
        {Holding({}), false, 30, {}},
        {Holding({PadInput::A}), true, 60, {}},
        {Holding({PadInput::A}), true, 90, {}}}},
      {"down held moves once, again after the delay, then at the interval",
       {{Holding({}), true, 0, {}},
        {Holding({PadInput::DpadDown}), true, 10, {Qt::Key_Down}},
        {Holding({PadInput::DpadDown}), true, 10 + D - 1, {}},
        {Holding({PadInput::DpadDown}), true, 10 + D, {Qt::Key_Down}},
        {Holding({PadInput::DpadDown}), true, 10 + D + I - 1, {}},
        {Holding({PadInput::DpadDown}), true, 10 + D + I, {Qt::Key_Down}},
        {Holding({}), true, 10 + D + 2 * I, {}}}},
      {"the stick held repeats as the D-pad does",
       {{Holding({}), true, 0, {}},
        {Holding({PadInput::StickLeft}), true, 10, {Qt::Key_Left}},
        {Holding({PadInput::StickLeft}), true, 10 + D, {Qt::Key_Left}}}},
      {"A and B held never repeat",
       {{Holding({}), true, 0, {}},
        {Holding({PadInput::A, PadInput::B}), true, 10, {Qt::Key_Return, Qt::Key_Escape}},
        {Holding({PadInput::A, PadInput::B}), true, 10 + 5 * D, {}}}},
      {"a direction held when the controller is opened moves nothing until pressed again",
       {{Holding({PadInput::DpadUp}), true, 0, {}},
        {Holding({PadInput::DpadUp}), true, D, {}},
        {Holding({PadInput::DpadUp}), true, 5 * D, {}},
        {Holding({}), true, 5 * D + 10, {}},
        {Holding({PadInput::DpadUp}), true, 5 * D + 20, {Qt::Key_Up}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case, as it carries the baseline and the repeat times from one reading
    // to the next. Within a case the readings must therefore run in order.
    PadMenuReader reader;
    for (size_t i = 0; i < c.readings.size(); ++i) {
      const Reading& r = c.readings[i];
      EXPECT_EQ(reader.Read(r.inputs, r.connected, r.ms), r.keys) << "reading " << i;
    }
  }
}

}  // namespace
}  // namespace dravo::launcher
