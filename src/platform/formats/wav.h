// Reading WAV files into memory for the sound devices, and the small unit
// conversions both devices share.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace dravo::sound {

// PCM samples in the shape a static buffer keeps them: 8-bit files stay
// unsigned 8-bit, everything else becomes signed 16-bit, interleaved.
struct WavData {
  int channels = 0;       // 1 or 2
  int bitsPerSample = 0;  // 8 or 16
  int sampleRate = 0;     // the file's own rate in Hz
  int64_t frames = 0;
  std::vector<uint8_t> bytes;
};

// Reads a mono or stereo WAV file. Throws std::runtime_error when the file is
// missing, unreadable, not a WAV file, empty or has more than two channels.
WavData ReadWav(const std::filesystem::path& file);

// Playback-rate limits of a buffer (100 Hz .. 200 kHz); 0 asks for the
// file's own rate.
inline constexpr int kMinFrequency = 100;
inline constexpr int kMaxFrequency = 200000;

int ClampVolume(int hundredthsDb);  // -10000..0
int ClampPan(int pan);              // -10000..10000
// The rate a buffer plays at after SetFrequency(hz).
int EffectiveFrequency(int hz, int fileRate);
// Linear amplitude for a volume in hundredths of a decibel: 10^(v/2000),
// with -10000 (and below) exactly 0.
double VolumeToGain(int hundredthsDb);

}  // namespace dravo::sound
