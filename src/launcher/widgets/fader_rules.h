// The slider's arithmetic, in the control's own pixels (0..119 across, the
// usable track from pixel 10 to pixel 110).
#pragma once
#include <vector>

namespace dravo::launcher::fader {

inline constexpr int Width = 120;
inline constexpr int Height = 20;
inline constexpr int MaxWithTicks = 32;  // more positions than this draw no ticks

// Max below 1 becomes 1.
int LimitMax(int max);
// Value limited to 0..max.
int LimitValue(int value, int max);
// Left edge of the knob picture: value * 100 / max + 5, to the nearest pixel.
int KnobLeft(int value, int max);
// x of each tick pair (black at x, white at x + 1), one per position 0..max;
// none when max > MaxWithTicks.
std::vector<int> TickXs(int max);
// The value a left press (or a drag) at control x chooses: the track point
// x - 10 limited to 0..100, scaled to 0..max; both roundings to the nearest
// integer, ties to even.
int ValueForPress(double x, int max);

}  // namespace dravo::launcher::fader
