// Text for the generator's pictures: TrueType/OpenType outlines rasterised
// by stb_truetype into coverage masks, which the pictures then colour, outline
// or blur as they like.
#pragma once
#include <string>
#include <vector>

#include <stb/stb_truetype.h>

#include "common.h"

namespace dravo::datagen {

// Coverage of a picture's pixels, 0..1; reads outside the mask give 0.
struct Coverage {
  Coverage(int w, int h) : w(w), h(h), v(static_cast<size_t>(w) * h, 0.0f) {}
  float Get(int x, int y) const {
    return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : v[static_cast<size_t>(y) * w + x];
  }
  float& At(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  int w, h;
  std::vector<float> v;
};

class Font {
 public:
  // Throws std::runtime_error when the file is missing or not a font.
  explicit Font(const std::string& file);

  // Scale (pixels per font unit) at which a capital "H" is `px` pixels tall.
  float ScaleForCapHeight(float px) const;
  // Advance width of `text` in pixels at `scale`, `tracking` pixels added
  // between letters. Text is UTF-8.
  float Width(const std::string& text, float scale, float tracking = 0) const;
  // Adds the coverage of `text` (pen starting at x, baseline at y, pixels) to
  // the mask, keeping the larger value where glyphs overlap.
  void AddCoverage(Coverage& mask, const std::string& text, float x, float baseline, float scale,
                   float tracking = 0) const;

  // The ink box of `text` at scale 1 (font units, y up); x1 <= x0 when it has no ink.
  struct InkBox {
    int x0, y0, x1, y1;
  };
  InkBox Measure(const std::string& text) const;

  // Draws `text` so that its ink fills the box (x0..x1, y0..y1, pixels) at
  // most `fill` of each side, centred; `colour` with a dark outline of
  // `outline` pixels at `outlineAlpha` opacity. A `shadow` offset (pixels,
  // down and to the right) adds a soft dark drop shadow under the outline,
  // which keeps light text readable on light ground once the picture is
  // shrunk; the ink is made smaller so the shadow stays inside the box.
  void Draw(Image& img, const std::string& text, float x0, float y0, float x1, float y1, float fill = 0.86f,
            float outline = 2.0f, Colour colour = {1, 1, 1, 1}, float outlineAlpha = 0.75f,
            float shadow = 0.0f) const;
  // Draws `text` at `scale` with its pen starting at x and its baseline at
  // y (pixels), outlined and shadowed as Draw does; nothing is drawn outside
  // the box (x0..x1, y0..y1).
  void DrawAt(Image& img, const std::string& text, float x, float baseline, float scale, float x0, float y0,
              float x1, float y1, float outline, Colour colour, float outlineAlpha, float shadow = 0.0f) const;

 private:
  std::vector<unsigned char> data_;
  stbtt_fontinfo info_{};
};

}  // namespace dravo::datagen
