// Small WAV files for the sound tests, written byte by byte so the tests do
// not depend on the reader they check.
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace dravo::sound::testing {

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Interleaved samples in -1..1, stored as 8-bit unsigned or 16-bit signed PCM.
inline void WriteWav(const std::filesystem::path& file, int channels, int bits, int rate,
                     const std::vector<double>& samples) {
  std::vector<uint8_t> data;
  for (double s : samples) {
    if (bits == 8) {
      data.push_back(static_cast<uint8_t>(std::lround(s * 127.0) + 128));
    } else {
      PutLe(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0))), 2);
    }
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  PutLe(out, static_cast<uint32_t>(36 + data.size()), 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, static_cast<uint32_t>(channels), 2);
  PutLe(out, static_cast<uint32_t>(rate), 4);
  PutLe(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
  PutLe(out, static_cast<uint32_t>(channels * bits / 8), 2);
  PutLe(out, static_cast<uint32_t>(bits), 2);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                               static_cast<std::streamsize>(out.size()));
}

// A mono sine of `hz` at `amplitude`, `frames` long.
inline std::vector<double> Sine(double hz, int rate, int frames, double amplitude = 0.5) {
  std::vector<double> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[i] = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
  return s;
}

// A fresh, empty folder for one test, removed again on destruction.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    char name[] = "/tmp/dravo_test_XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

}  // namespace dravo::sound::testing
