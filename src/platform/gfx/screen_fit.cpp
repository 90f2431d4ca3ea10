#include "platform/gfx/screen_fit.h"

#include <algorithm>
#include <cstdint>

namespace dravo::gfx {

namespace {

// a * b / c rounded to the nearest integer (halves up), in 64 bits.
int MulDivRound(int64_t a, int64_t b, int64_t c) { return static_cast<int>((2 * a * b + c) / (2 * c)); }

}  // namespace

ScreenFit FitToScreen(int windowWidth, int windowHeight, int renderHeight) {
  const int64_t w = std::max(windowWidth, 1), h = std::max(windowHeight, 1);
  ScreenFit fit;
  PixelRect& p = fit.picture;
  p = {0, 0, static_cast<int>(w), static_cast<int>(h)};
  if (w * NarrowestAspectH < h * NarrowestAspectW) {
    // Narrower than 4:3: the whole width, bars above and below.
    p.height = std::max(MulDivRound(w, NarrowestAspectH, NarrowestAspectW), 1);
    p.y = static_cast<int>((h - p.height) / 2);
  } else if (w * WidestAspectH > h * WidestAspectW) {
    // Wider than 32:9: the whole height, bars at the sides.
    p.width = std::max(MulDivRound(h, WidestAspectW, WidestAspectH), 1);
    p.x = static_cast<int>((w - p.width) / 2);
  }
  fit.renderHeight = renderHeight <= 0 ? p.height : std::min(renderHeight, p.height);
  fit.renderWidth = fit.renderHeight == p.height ? p.width : std::max(MulDivRound(fit.renderHeight, p.width, p.height), 1);
  return fit;
}

}  // namespace dravo::gfx
