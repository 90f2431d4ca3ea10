/*
 * Turns the fixed controller table into words for the player. Both legends walk PadLayout in its
 * own order, so a changed binding changes the text with it; the full one names inputs exactly, the
 * compact one drops directions and joins neighbouring rows that then read alike.
 */
#include "shared/gamepad_layout.h"

#include <utility>
#include <vector>

namespace dravo::shared {

std::string_view PadInputName(PadInput input) {
  switch (input) {
    case PadInput::A: return "A";
    case PadInput::B: return "B";
    case PadInput::X: return "X";
    case PadInput::Y: return "Y";
    case PadInput::Back: return "Back";
    case PadInput::Start: return "Start";
    case PadInput::LeftShoulder: return "LB";
    case PadInput::RightShoulder: return "RB";
    case PadInput::DpadUp: return "D-pad up";
    case PadInput::DpadDown: return "D-pad down";
    case PadInput::DpadLeft: return "D-pad left";
    case PadInput::DpadRight: return "D-pad right";
    case PadInput::StickLeft: return "stick left";
    case PadInput::StickRight: return "stick right";
    case PadInput::StickUp: return "stick up";
    case PadInput::StickDown: return "stick down";
    case PadInput::LeftTrigger: return "LT";
    case PadInput::RightTrigger: return "RT";
    // Listed instead of a default, so that a compiler can warn when a new input has no name here.
    case PadInput::Count: break;
  }
  return "?";
}

std::string PadLegendText() {
  std::string text;
  for (const PadBinding& b : PadLayout) {
    if (b.action == RaceAction::Yes || b.action == RaceAction::No) continue;  // told with the quit question
    if (b.holdMs > 0) text += "hold ";
    for (int i = 0; i < b.count; ++i) {
      if (i) text += " / ";
      text += PadInputName(b.inputs[i]);
    }
    text += ": ";
    text += b.label;
    if (b.action == RaceAction::Quit) text += " (A yes, B no)";
    text += "\n";
  }
  return text;
}

namespace {

std::string_view ShortName(PadInput input) {
  switch (input) {
    case PadInput::StickLeft: case PadInput::StickRight: case PadInput::StickUp: case PadInput::StickDown:
      return "stick";
    case PadInput::DpadUp: case PadInput::DpadDown: case PadInput::DpadLeft: case PadInput::DpadRight:
      return "D-pad";
    default:
      return PadInputName(input);
  }
}

}  // namespace

std::string PadLegendCompact() {
  // Entries with the same inputs (steer left, steer right) share one entry.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const PadBinding& b : PadLayout) {
    if (b.action == RaceAction::Yes || b.action == RaceAction::No) continue;
    // "hold " is part of the text compared below, which keeps Back's screenshot and its restart
    // apart.
    std::string inputs = b.holdMs > 0 ? "hold " : "";
    for (int i = 0; i < b.count; ++i) {
      if (i) inputs += "/";
      inputs += ShortName(b.inputs[i]);
    }
    std::string label(b.label);
    if (b.action == RaceAction::Quit) label = "quit (A yes, B no)";
    // Only the entry just before is compared, so rows meant to be joined must be neighbours in
    // PadLayout.
    if (!entries.empty() && entries.back().first == inputs) {
      // "steer left" + "steer right" -> "steer left/right"
      const std::string& before = entries.back().second;
      // Only the last word of the second label is added: "steer right" gives "right".
      const size_t space = label.rfind(' ');
      entries.back().second = before + "/" + (space == std::string::npos ? label : label.substr(space + 1));
    } else {
      entries.emplace_back(inputs, label);
    }
  }
  std::string text;
  // Rounded up, so the first line takes the odd entry. The table's 13 rows lose yes and no and
  // join the two steering rows, leaving 10 entries, five on each line.
  const size_t half = (entries.size() + 1) / 2;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) text += i == half ? "\n" : "  \u00b7  ";
    text += entries[i].first + " " + entries[i].second;
  }
  return text;
}

}  // namespace dravo::shared
