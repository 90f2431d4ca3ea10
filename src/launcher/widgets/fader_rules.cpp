#include "launcher/widgets/fader_rules.h"

#include <algorithm>
#include <cmath>

namespace dravo::launcher::fader {

int LimitMax(int max) { return std::max(max, 1); }

int LimitValue(int value, int max) { return std::clamp(value, 0, LimitMax(max)); }

int KnobLeft(int value, int max) {
  return static_cast<int>(std::nearbyint(value * 100.0 / LimitMax(max) + 5.0));
}

std::vector<int> TickXs(int max) {
  std::vector<int> xs;
  max = LimitMax(max);
  if (max > MaxWithTicks) return xs;
  for (int i = 0; i <= max; ++i) xs.push_back(static_cast<int>(std::nearbyint(100.0 * i / max + 9.0)));
  return xs;
}

int ValueForPress(double x, int max) {
  max = LimitMax(max);
  // nearbyint rounds ties to even in the default rounding mode.
  const double p = std::clamp(std::nearbyint(x - 10.0), 0.0, 100.0);
  // max * p is a whole number, so a tie is exactly representable here.
  return static_cast<int>(std::nearbyint(max * p / 100.0));
}

}  // namespace dravo::launcher::fader
