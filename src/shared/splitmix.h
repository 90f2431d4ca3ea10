// SplitMix64: the one small seeded pseudo-random generator of the game and
// its tools. Tiny, fast and the same on every machine, so a seed always gives
// the same numbers (the track's shading and trees, the generated data).
#pragma once
#include <cstdint>

namespace dravo::shared {

// Advances `state` and returns the next 64 random bits.
inline uint64_t SplitMix64Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, 1) from the top 24 bits (float) or 53 bits (double).
inline float SplitMix64Float(uint64_t& state) {
  return static_cast<float>(SplitMix64Next(state) >> 40) * (1.0f / 16777216.0f);
}
inline double SplitMix64Double(uint64_t& state) {
  return static_cast<double>(SplitMix64Next(state) >> 11) * 0x1.0p-53;
}

}  // namespace dravo::shared
