// How a race picture meets the screen: the size the scene is drawn at (the
// render size) and where that picture lies in the window, aspect kept. No
// window needed: the graphics device and the tests share these rules.
#pragma once

namespace dravo::gfx {

// The picture's aspect (width / height) stays within these bounds: 4:3 is the
// game's designed view; a wider screen shows more at the sides, up to 32:9.
// A narrower screen (5:4) shows the 4:3 picture with black bars above and
// below, a still wider one with bars at the sides.
inline constexpr int NarrowestAspectW = 4, NarrowestAspectH = 3;
inline constexpr int WidestAspectW = 32, WidestAspectH = 9;

// A rectangle of pixels, x from the left, y from the top.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct ScreenFit {
  // The back buffer the scene is drawn into.
  int renderWidth = 0, renderHeight = 0;
  // Where it is shown in the window (scaled to this size); outside it, black.
  PixelRect picture;
  friend bool operator==(const ScreenFit&, const ScreenFit&) = default;
};

// `windowWidth` x `windowHeight`: the window's drawable pixels (at least 1
// each; smaller values count as 1). `renderHeight`: the height the options
// chose (600 for "800*600"); 0 for "Desktop", the picture's own pixels. A
// render height above the picture's is drawn at the picture's: more pixels
// than the screen shows would only cost time. The render width follows the
// picture's aspect, so at 4:3 an 800 x 600 choice draws exactly 800 x 600.
ScreenFit FitToScreen(int windowWidth, int windowHeight, int renderHeight);

}  // namespace dravo::gfx
