/*
 * Loads a WAV file through libsndfile and converts the volume, pan and rate units of sound
 * buffers. ReadWav checks the header before it sizes the sample buffer, reads the samples as
 * 16-bit, and narrows them again when the file was 8-bit. The conversions are pure functions that
 * bring out-of-range values to the nearest limit instead of failing.
 */
#include "platform/formats/wav.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace dravo::sound {

namespace {

struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& why) {
  throw std::runtime_error("sound file " + file.string() + ": " + why);
}

}  // namespace

WavData ReadWav(const std::filesystem::path& file) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> snd(sf_open(file.c_str(), SFM_READ, &info));
  // With no handle to ask, sf_strerror(nullptr) reports why the open failed.
  if (!snd) Fail(file, sf_strerror(nullptr));
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) Fail(file, "not a WAV file");
  if (info.channels < 1 || info.channels > 2) Fail(file, "only mono and stereo sounds are supported");
  if (info.frames <= 0) Fail(file, "no samples");
  if (info.samplerate <= 0) Fail(file, "bad sample rate");

  const int sub = info.format & SF_FORMAT_SUBMASK;
  const bool eightBit = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8;

  WavData wav;
  wav.channels = info.channels;
  wav.sampleRate = info.samplerate;
  wav.bitsPerSample = eightBit ? 8 : 16;
  std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t got = sf_readf_short(snd.get(), samples.data(), info.frames);
  if (got <= 0) Fail(file, "unreadable samples");
  // The header may promise more frames than can be read; count and buffer follow what arrived.
  wav.frames = got;
  samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));

  if (eightBit) {
    // libsndfile widens 8-bit samples by a plain shift, so this is lossless.
    wav.bytes.resize(samples.size());
    // A file byte of 200 arrives as (200 - 128) * 256 = 18432; shifted back it is 72, and plus 128
    // it is 200 again.
    std::transform(samples.begin(), samples.end(), wav.bytes.begin(), [](int16_t s) {
      return static_cast<uint8_t>((s >> 8) + 128);
    });
  } else {
    // Native byte order, as OpenAL takes 16-bit samples.
    wav.bytes.resize(samples.size() * sizeof(int16_t));
    std::memcpy(wav.bytes.data(), samples.data(), wav.bytes.size());
  }
  return wav;
}

int ClampVolume(int hundredthsDb) { return std::clamp(hundredthsDb, -10000, 0); }

int ClampPan(int pan) { return std::clamp(pan, -10000, 10000); }

int EffectiveFrequency(int hz, int fileRate) {
  // Tested before the clamp, which would turn 0 into 100.
  if (hz == 0) return fileRate;
  return std::clamp(hz, kMinFrequency, kMaxFrequency);
}

double VolumeToGain(int hundredthsDb) {
  const int v = ClampVolume(hundredthsDb);
  // The formula alone would give 0.00001 here, not silence; -600 gives about 0.5.
  if (v <= -10000) return 0.0;
  return std::pow(10.0, v / 2000.0);
}

}  // namespace dravo::sound
