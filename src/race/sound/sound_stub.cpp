// Placeholder until the race sound is built; removed by the real implementation.
#include "race/sound/race_sound.h"
namespace dravo::race {
void SoundInit(Race&) {}
void SoundStart(Race&) {}
void EngineSound(Race&, int16_t, int32_t) {}
void ScreechSound(Race&, int16_t) {}
void RumbleSound(Race&, int16_t) {}
void GearSound(Race&) {}
void CheckpointSound(Race&) {}
void LapSound(Race&) {}
void RecordSound(Race&) {}
void CrashSound(Race&, int16_t) {}
void SoundStop(Race&) {}
void SoundRelease(Race&) {}
}  // namespace dravo::race
