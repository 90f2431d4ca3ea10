// Placeholder until the dashboard is built; removed by the real implementation.
#include "race/dashboard/panel.h"
namespace dravo::race {
void PanelInit(Race&) {}
void ShowGear(Race&, int) {}
void ShowTime(Race&) {}
void ShowTarget(Race&) {}
void ShowFrameRate(Race&) {}
void ShowSpeed(Race&) {}
void ShowQuitQuestion(Race&) {}
void DrawNeedle(Race&) {}
}  // namespace dravo::race
