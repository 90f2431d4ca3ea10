/*
 * Synthesises the game's sound effects from sine tones, seeded noise and one-pole filters, then
 * packs them as WAV files. WriteSounds walks the table in SoundFiles, has MakeSound run the recipe
 * for each name and passes the samples to WavFile at the same rate. Recipes for loops wrap their
 * pulses and filter state round the buffer, so they need the circular filters; one-shot recipes
 * use the plain ones. A recipe's noise comes from a local generator with a fixed seed, so changing
 * the order of its draws changes the sound.
 */
#include "sounds.h"

#include <algorithm>
#include <stdexcept>

namespace dravo::datagen {
namespace {

using Buffer = std::vector<float>;

// One-pole low-pass run around the loop twice, so the filter state at the
// start matches the end and the loop stays seamless.
void CircularLowPass(Buffer& b, float cutoff, int rate) {
  // The coefficient follows from the cutoff's share of the sample rate: 4000 Hz at 22050 Hz gives
  // 1 - exp(-1.14), about 0.68, so the output moves 68 percent of the way towards each new sample.
  float a = 1 - std::exp(-2 * kPi * cutoff / rate), y = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (float& x : b) {
      y += a * (x - y);
      if (pass == 1) x = y;
    }
}
// Subtracting the looped low-pass from the signal leaves the highs, and the ends still join
// because both parts do.
void CircularHighPass(Buffer& b, float cutoff, int rate) {
  Buffer low = b;
  CircularLowPass(low, cutoff, rate);
  for (size_t i = 0; i < b.size(); ++i) b[i] -= low[i];
}
// Plain filters for one-shot sounds.
void LowPass(Buffer& b, float cutoff, int rate) {
  float a = 1 - std::exp(-2 * kPi * cutoff / rate), y = 0;
  for (float& x : b) x = (y += a * (x - y));
}
void HighPass(Buffer& b, float cutoff, int rate) {
  Buffer low = b;
  LowPass(low, cutoff, rate);
  for (size_t i = 0; i < b.size(); ++i) b[i] -= low[i];
}

// Scales the loudest sample to `peak`. A silent buffer is left alone, which avoids dividing by
// zero.
void Normalise(Buffer& b, float peak) {
  float m = 0;
  for (float x : b) m = std::max(m, std::fabs(x));
  if (m > 0)
    for (float& x : b) x *= peak / m;
}

Buffer Noise(size_t n, Rng& rng) {
  Buffer b(n);
  for (float& x : b) x = static_cast<float>(rng.Range(-1, 1));
  return b;
}

// Engine: a firing pulse every `period` samples, each a decaying resonance;
// the four cylinders differ slightly, and a whole number of cycles makes the loop.
Buffer Engine(int rate, int period, float resonance, float decay, float rough, uint64_t seed) {
  Rng rng(seed);
  // The period counts samples, so the pitch depends on the rate: 170 samples at 22050 Hz is about
  // 130 firings a second, and 96 of them make a loop of 16320 samples, or 0.74 s.
  const int cycles = 96;  // a multiple of the four-firing pattern
  const size_t n = static_cast<size_t>(period) * cycles;
  Buffer b(n, 0.0f);
  const float cylinder[4] = {1.0f, 0.82f, 0.93f, 0.77f};
  for (int c = 0; c < cycles; ++c) {
    float amp = cylinder[c % 4] * (0.95f + 0.1f * static_cast<float>(rng.Uniform()));
    // A pulse rings for three periods and so overlaps the next two. The index below is taken
    // modulo n, which carries the tails of the last pulses into the start of the loop.
    for (int i = 0; i < period * 3; ++i) {
      float t = static_cast<float>(i) / period;
      // The rise over the first 8 samples keeps a pulse from starting with a click. Time is in
      // firing periods, so a decay of 3.5 leaves about 3 percent after one period.
      float env = std::exp(-t * decay) * std::min(1.0f, i / 8.0f);
      float s = std::sin(2 * kPi * resonance * t) + 0.5f * std::sin(2 * kPi * resonance * 2.03f * t + 1.0f) +
                0.8f * std::sin(2 * kPi * t * 1.0f);
      b[(static_cast<size_t>(c) * period + i) % n] += amp * env * s;
    }
  }
  // Breath of the exhaust: noise shaped by the firing envelope.
  Buffer noise = Noise(n, rng);
  CircularLowPass(noise, 1800, rate);
  for (size_t i = 0; i < n; ++i) {
    float phase = static_cast<float>(i % period) / period;
    b[i] += rough * noise[i] * std::exp(-phase * 3);
  }
  CircularLowPass(b, 4000, rate);
  CircularHighPass(b, 25, rate);
  Normalise(b, 0.85f);
  return b;
}

Buffer Screech(int rate) {
  Rng rng(101);
  const size_t n = static_cast<size_t>(rate);  // one second: whole-hertz tones loop cleanly
  Buffer b(n);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    // A phase swing is the frequency swing divided by the wobble rate, hence 18 / 7 for 18 Hz at 7
    // Hz.
    float vib = 18.0f / 7.0f * std::sin(2 * kPi * 7 * t);  // 7 Hz wobble, +-18 Hz
    float ph = 2 * kPi * 940 * t + vib;
    b[i] = std::sin(ph) + 0.45f * std::sin(2 * ph + 0.3f) + 0.2f * std::sin(3 * ph + 1.1f);
    // Tremolo three times a second, between half and full level; a whole number of beats keeps the
    // loop closed.
    b[i] *= 0.75f + 0.25f * std::sin(2 * kPi * 3 * t);
  }
  Buffer hiss = Noise(n, rng);
  CircularHighPass(hiss, 1500, rate);
  CircularLowPass(hiss, 5000, rate);
  for (size_t i = 0; i < n; ++i) b[i] += 0.8f * hiss[i];
  Normalise(b, 0.8f);
  return b;
}

Buffer Gravel(int rate) {
  Rng rng(202);
  const size_t n = static_cast<size_t>(rate);
  Buffer rumble = Noise(n, rng);
  CircularLowPass(rumble, 180, rate);
  CircularLowPass(rumble, 300, rate);
  // Both layers are brought to the same peak before mixing, so the weights 0.8 and 0.45 below set
  // their true balance.
  Normalise(rumble, 1.0f);
  Buffer ticks(n, 0.0f);
  // A tick is a burst of 120 noisy samples that fades to about a thousandth; one that starts near
  // the end wraps to the start.
  for (int k = 0; k < 260; ++k) {
    size_t at = static_cast<size_t>(rng.Next() % n);
    float amp = static_cast<float>(rng.Range(0.2, 1.0));
    for (int i = 0; i < 120; ++i)
      ticks[(at + i) % n] += amp * std::exp(-i / 18.0f) * static_cast<float>(rng.Range(-1, 1));
  }
  CircularLowPass(ticks, 2500, rate);
  Normalise(ticks, 1.0f);
  Buffer b(n);
  for (size_t i = 0; i < n; ++i) b[i] = 0.8f * rumble[i] + 0.45f * ticks[i];
  CircularHighPass(b, 30, rate);
  Normalise(b, 0.85f);
  return b;
}

Buffer Tone(int rate, float seconds, float freq, float decay, float harmonics) {
  size_t n = static_cast<size_t>(seconds * rate);
  Buffer b(n);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    // Full level is reached after 2.5 ms, short enough to sound struck but without a click.
    float env = std::exp(-t * decay) * std::min(1.0f, t * 400);
    b[i] = env * (std::sin(2 * kPi * freq * t) + harmonics * std::sin(4 * kPi * freq * t) +
                  harmonics * 0.5f * std::sin(6 * kPi * freq * t));
  }
  return b;
}

void MixAt(Buffer& into, const Buffer& b, float at, int rate, float gain = 1) {
  size_t start = static_cast<size_t>(at * rate);
  // The buffer grows with silence when the new part ends past it; parts that overlap are added
  // together.
  if (into.size() < start + b.size()) into.resize(start + b.size(), 0.0f);
  for (size_t i = 0; i < b.size(); ++i) into[start + i] += gain * b[i];
}

void FadeOut(Buffer& b, int rate, float seconds) {
  // The fade is cut to the buffer's length. It runs backwards from the last sample, which becomes
  // exactly zero; with n = 0 the loop does nothing, so nothing is divided by zero.
  size_t n = std::min(b.size(), static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / n;
}

Buffer Starter(int rate) {
  Rng rng(303);
  float len = 1.1f;
  size_t n = static_cast<size_t>(len * rate);
  Buffer b(n, 0.0f);
  Buffer noise = Noise(n, rng);
  LowPass(noise, 900, rate);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    // Cranking: the starter whine with compression pulses, then the engine catches.
    float crank = t < 0.65f ? 1.0f : std::exp(-(t - 0.65f) * 12);
    float pulse = 0.5f + 0.5f * std::sin(2 * kPi * 11 * t);
    // Frequency is the slope of the phase, so (180 + 40t)t rises as 180 + 80t: 180 Hz at the start
    // and 232 Hz at 0.65 s.
    float whine = std::sin(2 * kPi * (180 + 40 * t) * t) * 0.4f;
    float s = crank * (pulse * pulse * noise[i] * 2.5f + whine * pulse);
    // The engine comes in 50 ms before the cranking starts to fade, so no gap is heard. Its pitch
    // begins at 68 Hz and settles towards 38 Hz.
    if (t > 0.6f) {
      float tt = t - 0.6f;
      float env = std::min(1.0f, tt * 20) * std::exp(-tt * 3);
      float ph = 2 * kPi * (38 + 30 * std::exp(-tt * 6)) * tt;
      s += env * (std::sin(ph) + 0.6f * std::sin(3 * ph) + 0.3f * noise[i]);
    }
    b[i] = s;
  }
  FadeOut(b, rate, 0.1f);
  Normalise(b, 0.85f);
  return b;
}

Buffer Clunk(int rate, float seconds, float thud, float click, uint64_t seed) {
  Rng rng(seed);
  size_t n = static_cast<size_t>(seconds * rate);
  Buffer noise = Noise(n, rng), b(n);
  HighPass(noise, 1200, rate);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    b[i] = click * noise[i] * std::exp(-t * 160) + thud * std::sin(2 * kPi * 95 * t) * std::exp(-t * 40);
  }
  Normalise(b, 0.8f);
  return b;
}

Buffer Crash(int rate) {
  Rng rng(404);
  size_t n = static_cast<size_t>(0.9f * rate);
  Buffer noise = Noise(n, rng), b(n);
  Buffer low = noise;
  LowPass(low, 400, rate);
  // These frequencies are not multiples of one another, which makes the ring metallic rather than
  // musical.
  const float partials[5] = {523, 811, 1297, 1873, 2467};
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    float s = noise[i] * std::exp(-t * 14) * 0.7f + low[i] * 3 * std::exp(-t * 6);
    s += std::sin(2 * kPi * 60 * t) * std::exp(-t * 9);
    // Using k as the phase stops the partials from starting in step, and the higher ones die away
    // sooner: the decay goes from 5 to 13.
    for (int k = 0; k < 5; ++k)
      s += 0.12f * std::sin(2 * kPi * partials[k] * t + k) * std::exp(-t * (5 + 2 * k));
    // A second, smaller hit of loose parts.
    if (t > 0.12f) s += 0.4f * noise[i] * std::exp(-(t - 0.12f) * 30);
    b[i] = s;
  }
  Normalise(b, 0.9f);
  return b;
}

Buffer Chime(int rate, const std::vector<float>& notes, float step, float decay) {
  Buffer b;
  for (size_t k = 0; k < notes.size(); ++k)
    MixAt(b, Tone(rate, 0.9f, notes[k], decay, 0.3f), step * k, rate, 0.6f);
  FadeOut(b, rate, 0.05f);
  Normalise(b, 0.8f);
  return b;
}

Buffer Fanfare(int rate) {
  Buffer b;
  const float notes[5] = {523.25f, 659.25f, 783.99f, 1046.5f, 1046.5f};
  const float at[5] = {0.0f, 0.12f, 0.24f, 0.36f, 0.6f};
  for (int k = 0; k < 5; ++k) {
    // The last note is held for 0.8 s and the others for 0.2 s, so the whole piece lasts 1.4 s.
    size_t n = static_cast<size_t>((k == 4 ? 0.8f : 0.2f) * rate);
    Buffer tone(n);
    for (size_t i = 0; i < n; ++i) {
      float t = static_cast<float>(i) / rate;
      float ph = 2 * kPi * notes[k] * t;
      // Brassy: a few odd and even partials, a soft attack.
      tone[i] =
          (std::sin(ph) + 0.5f * std::sin(2 * ph) + 0.35f * std::sin(3 * ph) + 0.2f * std::sin(4 * ph)) *
          std::min(1.0f, t * 60) * std::exp(-t * (k == 4 ? 2.5f : 6));
    }
    MixAt(b, tone, at[k], rate, 0.5f);
  }
  LowPass(b, 5000, rate);
  FadeOut(b, rate, 0.08f);
  Normalise(b, 0.8f);
  return b;
}

}  // namespace

const std::vector<SoundInfo>& SoundFiles() {
  static const std::vector<SoundInfo> files = {
      {"mcar1.wav", 22050, true},  {"mcar2.wav", 22050, true},  {"mcar3.wav", 22050, true},
      {"start.wav", 22050, false}, {"break.wav", 22050, true},  {"Grnd.wav", 22050, true},
      {"Gear.wav", 22050, false},  {"Check.wav", 6000, false},  {"Round.wav", 22050, false},
      {"Crush.wav", 22050, false}, {"Record.wav", 22050, false}, {"Click.wav", 22050, false},
      {"Move.wav", 22050, false},
  };
  return files;
}

std::vector<float> MakeSound(const std::string& file, int rate) {
  if (file == "mcar1.wav") return Engine(rate, 170, 4.0f, 3.5f, 0.35f, 1);
  if (file == "mcar2.wav") return Engine(rate, 150, 5.5f, 4.5f, 0.25f, 2);
  if (file == "mcar3.wav") return Engine(rate, 210, 3.0f, 2.5f, 0.5f, 3);
  if (file == "start.wav") return Starter(rate);
  if (file == "break.wav") return Screech(rate);
  if (file == "Grnd.wav") return Gravel(rate);
  if (file == "Gear.wav") return Clunk(rate, 0.18f, 1.0f, 0.6f, 5);
  // The race plays the checkpoint sound at 6000 Hz, so it is written at that rate.
  if (file == "Check.wav") return Chime(rate, {1318.5f, 1975.5f}, 0.09f, 7);
  if (file == "Round.wav") return Chime(rate, {659.25f, 830.6f, 987.77f}, 0.13f, 4);
  if (file == "Crush.wav") return Crash(rate);
  if (file == "Record.wav") return Fanfare(rate);
  if (file == "Click.wav") return Clunk(rate, 0.05f, 0.2f, 1.0f, 6);
  if (file == "Move.wav") {
    Buffer b = Tone(rate, 0.07f, 1500, 60, 0.1f);
    FadeOut(b, rate, 0.01f);
    Normalise(b, 0.5f);
    return b;
  }
  // Names are compared exactly, including case, so a new row in SoundFiles needs a recipe here or
  // WriteSounds stops at it.
  throw std::runtime_error("no recipe for sound " + file);
}

Bytes WavFile(const std::vector<float>& samples, int rate) {
  ByteWriter w;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  w.Text("RIFF");
  // The RIFF size leaves out its own first 8 bytes: the remaining 36 of the 44-byte header plus
  // the data. One second at 22050 Hz has 44100 data bytes, giving 44136.
  w.U32(36 + dataBytes);
  w.Text("WAVE");
  w.Text("fmt ");
  w.U32(16);
  w.U16(1);  // PCM
  w.U16(1);  // mono
  w.U32(static_cast<uint32_t>(rate));
  w.U32(static_cast<uint32_t>(rate) * 2);
  w.U16(2);
  w.U16(16);
  w.Text("data");
  w.U32(dataBytes);
  // Clamping comes before the conversion, since a sample of 1.5 would not fit in 16 bits; it
  // becomes 32767, and -1 becomes -32767.
  for (float s : samples) w.I16(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
  return std::move(w.bytes());
}

void WriteSounds(OutputDir& out) {
  for (const SoundInfo& s : SoundFiles())
    out.Write("Sound/" + s.file, WavFile(MakeSound(s.file, s.rate), s.rate));
}

}  // namespace dravo::datagen
