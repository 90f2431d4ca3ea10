/*
 * Holds the drawing, noise and file-writing base that picture generators build on. Shapes are
 * reduced to a coverage per pixel and mixed in by one blend routine, on float colours that become
 * bytes only when a picture is encoded. Noise depends on nothing but its seed and position and
 * repeats at the edges, so textures tile and runs give equal results. Encoded bytes stay in memory
 * until the output folder compares them with the file on disk and replaces it only if they differ.
 */
#include "common.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dravo::datagen {

// Unsigned overflow wraps by definition, so a name gives the same seed on each run. Changing
// either constant changes every texture seeded from a name.
uint64_t HashString(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

void ByteWriter::Raw(const void* p, size_t n) {
  auto* c = static_cast<const uint8_t*>(p);
  b_.insert(b_.end(), c, c + n);
}

// t is not clamped: 0 gives x, 1 gives y, and values outside that range extrapolate.
Colour Mix(const Colour& x, const Colour& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Colour Rgb(uint32_t rgb, float a) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

// Alpha is left alone, and a factor above 1 can push a channel past 1; ToByte clamps it on output.
Colour Scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Image::Image(int w, int h, Colour fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

// Source-over blending with straight (not premultiplied) alpha; k is the pixel's coverage. Pixels
// outside the image are dropped, so callers need not clip. An opaque colour at k 0.5 over an
// opaque pixel gives the average, while over a fully transparent one it gives the pure colour at
// alpha 0.5.
void Image::Blend(int x, int y, const Colour& c, float k) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || k <= 0) return;
  Colour& d = At(x, y);
  float a = Clamp01(c.a * k);
  float outA = a + d.a * (1 - a);
  // Both alphas are zero here, so the divisions below would be by zero; the colour is still
  // stored.
  if (outA <= 0) {
    d = {c.r, c.g, c.b, 0};
    return;
  }
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

void Image::BlendWrap(int x, int y, const Colour& c, float k) {
  // The remainder of a negative number is negative in C++, hence the second step: with width 8, x
  // = -1 gives -1, then 7.
  Blend(((x % w_) + w_) % w_, ((y % h_) + h_) % h_, c, k);
}

// Even-odd fill, so self-overlapping areas become holes. The outline closes itself from the last
// point to the first, and fewer than three points draw nothing.
void Image::FillPolygon(const std::vector<std::pair<float, float>>& pts, const Colour& c, bool wrap) {
  if (pts.size() < 3) return;
  float minx = pts[0].first, maxx = minx, miny = pts[0].second, maxy = miny;
  for (auto& p : pts) {
    minx = std::min(minx, p.first);
    maxx = std::max(maxx, p.first);
    miny = std::min(miny, p.second);
    maxy = std::max(maxy, p.second);
  }
  int x0 = static_cast<int>(std::floor(minx)), x1 = static_cast<int>(std::ceil(maxx));
  int y0 = static_cast<int>(std::floor(miny)), y1 = static_cast<int>(std::ceil(maxy));
  // With wrap the bounds stay unclipped, because pixels beyond an edge must reappear on the
  // opposite side.
  if (!wrap) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w_);
    y1 = std::min(y1, h_);
  }
  const size_t n = pts.size();
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
          bool in = false;
          for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const auto& a = pts[i];
            const auto& b = pts[j];
            // Toggles for each edge crossed to the right of the sample. The first test is false
            // for horizontal edges, which keeps the division from being by zero.
            if ((a.second > py) != (b.second > py) &&
                px < (b.first - a.first) * (py - a.second) / (b.second - a.second) + a.first)
              in = !in;
          }
          inside += in;
        }
      }
      // Coverage is the share of the 4 x 4 samples inside: 8 hits give 0.5.
      if (inside) wrap ? BlendWrap(x, y, c, inside / 16.0f) : Blend(x, y, c, inside / 16.0f);
    }
  }
}

void Image::FillCircle(float cx, float cy, float r, const Colour& c, bool wrap) {
  int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
  int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // Antialiases over a one-pixel band: a pixel centre exactly on the radius gets 0.5, half a
      // pixel further in 1, half a pixel further out 0.
      float k = Clamp01(r - d + 0.5f);
      if (k > 0) wrap ? BlendWrap(x, y, c, k) : Blend(x, y, c, k);
    }
}

void Image::FillRect(float x0, float y0, float x1, float y1, const Colour& c, bool wrap) {
  FillPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c, wrap);
}

void Image::Line(float x0, float y0, float x1, float y1, float width, const Colour& c, bool wrap) {
  float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  if (len <= 0) return;
  // Half the width along the unit normal, to either side; the ends are cut square at the two
  // points.
  float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  FillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c, wrap);
}

// Spreads neighbouring colours into transparent pixels, up to eight pixels deep, so that texture
// filtering does not draw in an unrelated colour at cut-out edges.
void Image::BleedTransparent() {
  std::vector<Colour> src = px_;
  for (int pass = 0; pass < 8; ++pass) {
    // Each pass reads src and writes next; working in place would make the spread depend on scan
    // order.
    std::vector<Colour> next = src;
    bool any = false;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Colour& p = src[static_cast<size_t>(y) * w_ + x];
        if (p.a > 0.01f) continue;
        float r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int xx = x + dx, yy = y + dy;
            if (xx < 0 || yy < 0 || xx >= w_ || yy >= h_) continue;
            const Colour& q = src[static_cast<size_t>(yy) * w_ + xx];
            // Filled pixels keep their low alpha, so later passes recognise them by a non-black
            // colour instead.
            if (q.a > 0.01f || (pass > 0 && (q.r + q.g + q.b) > 0)) {
              r += q.r;
              g += q.g;
              b += q.b;
              n += 1;
            }
          }
        if (n > 0) {
          Colour& d = next[static_cast<size_t>(y) * w_ + x];
          d.r = r / n;
          d.g = g / n;
          d.b = b / n;
          any = true;
        }
      }
    src.swap(next);
    if (!any) break;
  }
  // Visible pixels keep their values; only the near-transparent ones take the spread colour, with
  // alpha forced to exactly 0.
  for (size_t i = 0; i < px_.size(); ++i)
    if (px_[i].a <= 0.01f) px_[i] = {src[i].r, src[i].g, src[i].b, 0};
}

static uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

Bytes Image::Rgba8() const {
  Bytes out;
  out.reserve(px_.size() * 4);
  for (const Colour& c : px_) {
    out.push_back(ToByte(c.r));
    out.push_back(ToByte(c.g));
    out.push_back(ToByte(c.b));
    out.push_back(ToByte(c.a));
  }
  return out;
}

// The encoder may deliver its output in several chunks, so this appends rather than assigns.
static void AppendToBytes(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  auto* p = static_cast<uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

Bytes Image::Png() const {
  Bytes rgba = Rgba8(), out;
  if (!stbi_write_png_to_func(AppendToBytes, &out, w_, h_, 4, rgba.data(), w_ * 4))
    throw std::runtime_error("PNG encoding failed");
  return out;
}

// JPEG has no alpha: it is dropped without blending, so transparent pixels show their stored
// colour.
Bytes Image::Jpg(int quality) const {
  Bytes rgb, out;
  rgb.reserve(px_.size() * 3);
  for (const Colour& c : px_) {
    rgb.push_back(ToByte(c.r));
    rgb.push_back(ToByte(c.g));
    rgb.push_back(ToByte(c.b));
  }
  if (!stbi_write_jpg_to_func(AppendToBytes, &out, w_, h_, 3, rgb.data(), quality))
    throw std::runtime_error("JPEG encoding failed");
  return out;
}

// Coordinates wrap at the period, so column `period` equals column 0 and the noise tiles. The
// period is hashed too, which gives octaves different patterns.
float TileNoise::Lattice(int x, int y, int period) const {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint64_t h = seed_ ^ (static_cast<uint64_t>(period) * 0x9E3779B97F4A7C15ull);
  h ^= static_cast<uint64_t>(x) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 29)) * 0x94D049BB133111EBull;
  h ^= static_cast<uint64_t>(y) * 0xD6E8FEB86659FD93ull;
  h = (h ^ (h >> 32)) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  // The top 24 bits fit a float exactly, giving a value from 0 up to but not including 1.
  return static_cast<float>(h >> 40) / static_cast<float>(1 << 24);
}

float TileNoise::Value(float u, float v, int period) const {
  float x = u * period, y = v * period;
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - xi, fy = y - yi;
  // Smoothstep weights have zero slope at lattice points, which hides the grid's creases.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Lattice(xi, yi, period), b = Lattice(xi + 1, yi, period);
  float c = Lattice(xi, yi + 1, period), d = Lattice(xi + 1, yi + 1, period);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float TileNoise::Fbm(float u, float v, int period, int octaves, float gain) const {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Value(u, v, period);
    norm += amp;
    amp *= gain;
    // Doubling keeps the period whole, so every octave still tiles over the same unit square.
    period *= 2;
  }
  // Dividing by the summed weights keeps the range of Value: three octaves at gain 0.5 divide by
  // 1.75. At least one octave is needed.
  return sum / norm;
}

// Takes no lock, since Write calls it while holding the mutex. On failure data is left untouched.
bool OutputDir::Read(const std::string& relative, Bytes& data) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Returns true only if the file was replaced; equal content leaves it and its timestamp alone. The
// lock covers the comparison, the shared temporary name and both counters.
bool OutputDir::Write(const std::string& relative, const Bytes& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  Bytes old;
  if (Read(relative, old) && old == data) {
    ++unchanged_;
    return false;
  }
  std::filesystem::path p = root_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::filesystem::path tmp = p;
  tmp += ".tmp";
  {
    // The inner scope closes the stream before the rename, which Windows would otherwise refuse
    // for an open file.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, p);
  ++written_;
  return true;
}

}  // namespace dravo::datagen
