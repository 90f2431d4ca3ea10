/*
 * Draws a track as a small map in layers, each painted over the one before. A first pass colours
 * pixels by the cell beneath them, with noise for texture; a second adds what needs exact shapes,
 * namely half roads, checkpoints, the start and buildings; trees come last. Both passes share one
 * scale and origin, so they line up.
 */
#include "track_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "textures.h"

namespace dravo::datagen {

// A top view of the track for the launcher's track picture (256 x 192): the
// open field fills the picture, rows run up the picture.
Image TrackPicture(const TrackSource& t) {
  const int W = 256, H = 192;
  Image img(W, H, Rgb(0x1A2230));
  int r0 = kGrid, r1 = -1, c0 = kGrid, c1 = -1;
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col)
      if (t.grid[row][col] != 0) {
        r0 = std::min(r0, row);
        r1 = std::max(r1, row);
        c0 = std::min(c0, col);
        c1 = std::max(c1, col);
      }
  if (r1 < 0) return img;
  // The tighter direction sets the scale, with 6 pixels left free at each end. A full 64 x 64
  // field gives min(244 / 64, 180 / 64) = 2.8125 pixels per cell, so x0 = 38 and y0 = 6.
  const float cell = std::min((W - 12.0f) / (c1 - c0 + 1), (H - 12.0f) / (r1 - r0 + 1));
  const float x0 = W / 2.0f - (c1 - c0 + 1) * cell / 2, y0 = H / 2.0f - (r1 - r0 + 1) * cell / 2;
  // Open ground in its texture set's colour; a set the generator does not
  // know (a modder's own) shows it green.
  Colour grass = Rgb(0x4E8A34);
  for (const TextureSetInfo& set : TextureSets())
    if (set.name == t.textureSet) grass = set.openGround;
  const Colour road = Rgb(0x4A4E54), outside = Rgb(0x2A3444);
  TileNoise n(HashString(t.name + "picture"));
  auto X = [&](float col) { return x0 + (col - c0) * cell; };
  auto Y = [&](float row) { return y0 + (r1 + 1 - row) * cell; };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Samples the pixel's centre. The floor matters left of the field: a plain cast would round
      // -0.5 to column 0 and smear the edge cell outwards.
      int col = static_cast<int>(std::floor(c0 + (x + 0.5f - x0) / cell));
      int row = static_cast<int>(std::floor(r1 + 1 - (y + 0.5f - y0) / cell));
      if (col < c0 || col > c1 || row < r0 || row > r1) continue;
      int c = t.grid[row][col];
      Colour fill = c == 0 ? outside : grass;
      if (c >= 2 && c <= 7) fill = road;
      img.At(x, y) = Scale(fill, 0.9f + 0.15f * n.Fbm(x / 256.0f, y / 256.0f, 16, 3));
    }
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col) {
      int c = t.grid[row][col];
      float L = X(static_cast<float>(col)), R = X(col + 1.0f), T = Y(row + 1.0f),
            B = Y(static_cast<float>(row));
      if (c >= 8 && c <= 11) {
        std::vector<std::pair<float, float>> tri;
        if (c == 8) tri = {{L, B}, {L, T}, {R, T}};
        if (c == 9) tri = {{L, T}, {R, T}, {R, B}};
        if (c == 10) tri = {{R, T}, {R, B}, {L, B}};
        if (c == 11) tri = {{R, B}, {L, B}, {L, T}};
        img.FillPolygon(tri, road);
      } else if (c == 3) {
        img.FillRect(L, T, R, B, Rgb(0xF0D020));
      } else if (c >= 4 && c <= 7) {
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j)
            img.FillRect(L + i * (R - L) / 2, T + j * (B - T) / 2, L + (i + 1) * (R - L) / 2,
                         T + (j + 1) * (B - T) / 2, (i + j) % 2 ? Rgb(0x101010) : Rgb(0xFFFFFF));
      } else if (c >= 12) {
        // Grown by 0.3 pixels on each side so that neighbouring buildings overlap and no ground
        // shows between them.
        img.FillRect(L - 0.3f, T - 0.3f, R + 0.3f, B + 0.3f, Rgb(0xA84A34));
      }
    }
  for (const TreeSpot& tr : t.trees)
    img.FillCircle(X(tr.col), Y(tr.row), cell * 0.45f, tr.kind ? Rgb(0x3A7A2A) : Rgb(0x1E5026));
  return img;
}

}  // namespace dravo::datagen
