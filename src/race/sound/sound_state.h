// The race's sound device and buffers, volume scale, crash alternation.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/sound/sound.h"

namespace dravo::race {

struct RaceSoundState {
  std::unique_ptr<sound::Device> device;

  // Looping voices that follow the car.
  std::unique_ptr<sound::Buffer> EngineVoice, Screech, Rumble;
  // One-shot event sounds; two crash buffers alternate so crashes can overlap.
  std::unique_ptr<sound::Buffer> Start, Gear, Checkpoint, Lap, CrashA, CrashB, Record;

  // Loudness scale k from the SoundVol setting: ln(v + 1) / 4.616, about 0..1.
  float VolumeScale = 0;
  // Which crash buffer sounded last (0 = A, 1 = B); the first crash uses B.
  int16_t CrashIndex = 0;
};

}  // namespace dravo::race
