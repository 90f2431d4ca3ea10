// Small building blocks of the game-data generator: a seeded random source,
// little-endian byte output, RGBA images with PNG/JPEG encoding, tiling noise
// and the output folder that writes a file only when its bytes change.
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "shared/le_bytes.h"
#include "shared/splitmix.h"

namespace dravo::datagen {

using Bytes = std::vector<uint8_t>;

// The game's SplitMix64 generator with the ranges the generator draws from.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() { return shared::SplitMix64Next(state_); }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

 private:
  uint64_t state_;
};

uint64_t HashString(const std::string& s);

// Little-endian binary output.
class ByteWriter {
 public:
  void U8(uint8_t v) { b_.push_back(v); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U16(uint16_t v) { shared::PutLe16(b_, v); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U32(uint32_t v) { shared::PutLe32(b_, v); }
  void F32(float v) { shared::PutFloat32(b_, v); }
  void Raw(const void* p, size_t n);
  void Text(const std::string& s) { Raw(s.data(), s.size()); }
  Bytes& bytes() { return b_; }

 private:
  Bytes b_;
};

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};
Colour Mix(const Colour& x, const Colour& y, float t);
Colour Rgb(uint32_t rgb, float a = 1);  // 0xRRGGBB
Colour Scale(const Colour& c, float k);  // rgb only

class Image {
 public:
  Image(int w, int h, Colour fill = {});
  int w() const { return w_; }
  int h() const { return h_; }
  Colour& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Colour& At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  // Wrapping access for tiling textures.
  Colour& Wrap(int x, int y) { return At(((x % w_) + w_) % w_, ((y % h_) + h_) % h_); }
  // Blend `c` over the pixel with coverage `k` (0..1), alpha included.
  void Blend(int x, int y, const Colour& c, float k);
  void BlendWrap(int x, int y, const Colour& c, float k);
  // Fill a convex/concave polygon (even-odd) with 4x4 supersampling.
  void FillPolygon(const std::vector<std::pair<float, float>>& pts, const Colour& c, bool wrap = false);
  void FillCircle(float cx, float cy, float r, const Colour& c, bool wrap = false);
  void FillRect(float x0, float y0, float x1, float y1, const Colour& c, bool wrap = false);
  void Line(float x0, float y0, float x1, float y1, float width, const Colour& c, bool wrap = false);
  // Give fully transparent pixels the colour of their opaque neighbours, so
  // filtering and mipmaps do not draw dark fringes around cut-outs.
  void BleedTransparent();
  Bytes Png() const;          // RGBA
  Bytes Jpg(int quality = 90) const;  // RGB
  Bytes Rgba8() const;

 private:
  int w_, h_;
  std::vector<Colour> px_;
};

// Tiling value noise in [0, 1]: `period` lattice cells across the unit square.
class TileNoise {
 public:
  explicit TileNoise(uint64_t seed) : seed_(seed) {}
  // u, v in texture units (1 = one tile); seamless across tiles.
  float Value(float u, float v, int period) const;
  // Fractal sum of `octaves` layers starting at `period`, doubling each time.
  float Fbm(float u, float v, int period, int octaves, float gain = 0.5f) const;

 private:
  float Lattice(int x, int y, int period) const;
  uint64_t seed_;
};

// The application folder. Files are written only when their bytes differ.
// Safe to use from several threads.
class OutputDir {
 public:
  explicit OutputDir(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }
  // Returns true when the file was (re)written.
  bool Write(const std::string& relative, const Bytes& data);
  bool Read(const std::string& relative, Bytes& data) const;
  int written() const { return written_; }
  int unchanged() const { return unchanged_; }

 private:
  std::filesystem::path root_;
  std::mutex mutex_;
  int written_ = 0, unchanged_ = 0;
};

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
constexpr float kPi = 3.14159265358979f;

}  // namespace dravo::datagen
