/*
 * Holds the options screen's rules as plain functions of their arguments, without widgets or
 * stored state, so the screen and the key capture only display or act on the results.
 */
#include "launcher/options/options_rules.h"

#include <cmath>
#include <cstdlib>

#include "launcher/options/key_names.h"

namespace dravo::launcher {

std::string OptionValueText(Option option, int value) {
  // A temporary slider set applies the same limits as the real one, so Screen with 9 becomes 6,
  // "Desktop", and the index into kModes stays inside its seven entries.
  OptionSliders limited;
  limited.Set(option, value);
  const int v = limited.Get(option);
  switch (option) {
    case Option::Screen: {
      static constexpr const char* kModes[] = {"640*480",  "800*600",   "1024*768", "1280*960",
                                               "1280*1024", "1600*1200", "Desktop"};
      return kModes[v];
    }
    case Option::BPP: return v == 0 ? "16 Bit" : "32 Bit";
    case Option::TL: return v == 0 ? "Software" : "Hardware";
    case Option::Det: return v == 0 ? "Low" : "High";
    case Option::Vol: return std::to_string(v * 10);
    case Option::Gear: return v == 0 ? "Automatic" : "Manual";
    case Option::Sens: return std::to_string(v + 1);
    case Option::Ghost: return GhostChoiceTexts[static_cast<size_t>(v)];
    case Option::Window: return v == 0 ? "Off" : "On";
  }
  return {};
}

size_t OptionsRowOf(OptionsRowKind kind, int index) {
  // Both fields must match because indexes restart per kind: slider 0 is row 0, key 0 is row 7.
  for (size_t r = 0; r < OptionsRows.size(); ++r)
    if (OptionsRows[r].kind == kind && OptionsRows[r].index == index) return r;
  return OptionsRows.size() - 1;  // the Main Menu row: no value label
}

std::string KeyValueText(uint8_t code) { return std::string(KeyName(code)); }

Rgb OptionsColumnColour(int i) {
  const int d = std::abs(i - 250);
  if (d <= 60) return {107, 135, 149};
  // At column 0, d is 250 and k is 190 * 0.3 = 57, giving red 50, green 135 - 51 = 84 and blue 149
  // - 46 = 103.
  const int k = static_cast<int>(std::nearbyint((d - 60) * 0.3));
  const int g = 135 - static_cast<int>(std::nearbyint(0.9 * k));
  const int b = 149 - static_cast<int>(std::nearbyint(0.8 * k));
  return {static_cast<uint8_t>(107 - k), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

std::string KeyCapturePrompt(const std::string& action) { return "Press " + action + " Key"; }

KeyCaptureStep KeyCaptureKey(uint8_t vk) {
  // Escape must be tested before the name check, which it would pass.
  if (vk == 27) return {KeyCaptureOutcome::Cancel, -1};
  if (vk != 0 && IsNamedKey(vk)) return {KeyCaptureOutcome::Take, vk};
  return {KeyCaptureOutcome::Ignore, -1};
}

}  // namespace dravo::launcher
