// Sounds (Sound/): engine loops per car type, skid and gravel loops, event
// sounds of the race and the launcher's menu clicks. Mono 16-bit PCM WAV.
#pragma once
#include <string>
#include <vector>

#include "common.h"

namespace dravo::datagen {

struct SoundInfo {
  std::string file;  // name in Sound/
  int rate;
  bool loop;
};
const std::vector<SoundInfo>& SoundFiles();

Bytes WavFile(const std::vector<float>& samples, int rate);
std::vector<float> MakeSound(const std::string& file, int rate);
void WriteSounds(OutputDir& out);

}  // namespace dravo::datagen
