// The race's sounds: engine, screech, rumble loops and the event sounds.
#pragma once
#include <cstdint>

#include "race/core/race.h"

namespace dravo::race {

void SoundInit(Race& race);  // throws for a stage-6 failure
void SoundStart(Race& race);
void EngineSound(Race& race, int16_t level, int32_t frequency);
void ScreechSound(Race& race, int16_t level);
void RumbleSound(Race& race, int16_t level);
void GearSound(Race& race);
void CheckpointSound(Race& race);
void LapSound(Race& race);
void RecordSound(Race& race);
void CrashSound(Race& race, int16_t level);
void SoundStop(Race& race);
void SoundRelease(Race& race);

// The loudness scale k of a SoundVol setting (limited to 0..100).
float VolumeScaleFor(float soundVol);

}  // namespace dravo::race
