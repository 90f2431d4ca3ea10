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

}  // namespace dravo::race
