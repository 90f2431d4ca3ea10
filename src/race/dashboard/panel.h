// The dashboard: glyph quads, dial and needle.
#pragma once
#include <cstdint>
#include <string_view>

#include "race/core/race.h"

namespace dravo::race {

void PanelInit(Race& race);
void ShowGear(Race& race, int gear);  // 0..10, 11 = reverse
void ShowTime(Race& race);
// The time digits as a race shows them before its clock starts (none),
// whatever they showed last: for a replay played again from before its start.
void ShowTimeAtRest(Race& race);
void ShowTarget(Race& race);
void ShowFrameRate(Race& race);
void ShowSpeed(Race& race);
void ShowQuitQuestion(Race& race);
void DrawNeedle(Race& race);
// A new player holding the accelerator before the race clock runs is shown
// which key engages first gear (neither gearbox leaves neutral by itself).
// Drawn over the rest of the dashboard, with the font texture.
void DrawStartHint(Race& race);
// Playback: `text` (upper case letters, digits, '/', spaces; at most
// PanelState::StartHintCapacity with ink) shown where the start hint goes,
// for as long as the race runs; the start hint is not shown any more.
void ShowReplayLabel(Race& race, std::string_view text);

// Shows `diff` (e.g. "-0.42", empty for none) for `ticks` race ticks in the
// upper middle of the screen, after `lapTime` (e.g. "1:23.45", may be empty)
// in the time's colour. Ahead and behind differ by the sign and by a colour
// pair colour-blind players tell apart (blue ahead, orange behind). Replaces
// a split still shown.
void ShowSplit(Race& race, std::string_view lapTime, std::string_view diff, bool ahead, int32_t ticks);
// Hides the split at once (a restart).
void HideSplit(Race& race);
// Counts the split's time down by the race ticks of this clock reading.
void AgeSplit(Race& race);
// Draws the split while it is shown and the race runs, with the font texture.
void DrawSplit(Race& race);

// Glyph values of the font texture besides the digits 0..9; any other value is blank.
namespace glyph {
constexpr int Colon = 10, Reverse = 11, Blank = 32;
}
// Shows the glyph `value` in `slot`, at the slot's place on this panel kind
// and in its colour.
void PutGlyph(Race& race, int slot, int value);
// Writes `quad` into `slot` (slots outside 0..18 are ignored).
void WriteQuad(Race& race, int slot, const PanelQuad& quad);
// Moves the side elements (dial, gear, speed, target, frame rate; the
// compact panel's time) outwards by `shift` dashboard units for a picture
// wider than 4:3, and uploads them so; 0 is the 4:3 layout.
void SetDashboardSideShift(Race& race, float shift);

}  // namespace dravo::race
