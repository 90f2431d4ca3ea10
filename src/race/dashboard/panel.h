// The dashboard: glyph quads, dial and needle.
#pragma once
#include "race/core/race.h"

namespace dravo::race {

void PanelInit(Race& race);
void ShowGear(Race& race, int gear);  // 0..10, 11 = reverse
void ShowTime(Race& race);
void ShowTarget(Race& race);
void ShowFrameRate(Race& race);
void ShowSpeed(Race& race);
void ShowQuitQuestion(Race& race);
void DrawNeedle(Race& race);
// A new player holding the accelerator before the race clock runs is shown
// which key engages first gear (neither gearbox leaves neutral by itself).
// Drawn over the rest of the dashboard, with the font texture.
void DrawStartHint(Race& race);

// Glyph values of the font texture besides the digits 0..9; any other value is blank.
namespace glyph {
constexpr int Colon = 10, Reverse = 11, Blank = 32;
}
// Shows the glyph `value` in `slot`, at the slot's place on this panel kind
// and in its colour.
void PutGlyph(Race& race, int slot, int value);
// Writes `quad` into `slot` (slots outside 0..18 are ignored).
void WriteQuad(Race& race, int slot, const PanelQuad& quad);

}  // namespace dravo::race
