// Placeholder until the race routine is built; removed by the real implementation.
#include "race/core/keys.h"
#include "race/core/race_main.h"
#include "race/core/settings.h"
namespace dravo::race {
int RaceMain(Race&) { return 0; }
void ReadRaceSettings(Race&) {}
void WriteRaceResult(Race&) {}
int16_t KeyIsDown(Race& race, uint8_t code) { return race.platform.keyboard->IsDown(code) ? -1 : 0; }
}  // namespace dravo::race
