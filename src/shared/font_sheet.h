// Texture/Font.png's letter cells: the generator draws a character into each
// cell, the race's dashboard cuts the cells out to spell words. The cells lie
// in two bands of the sheet that the digits, labels, engine bar and shadow
// leave free, each band a row of equal cells side by side.
#pragma once
#include <string_view>

namespace dravo::shared::font_sheet {

// The whole sheet, pixels.
inline constexpr int kWidth = 1024, kHeight = 512;

// Characters with a cell, in cell order: every character of every bindable
// key's name once upper-cased, and the colon. A space has no cell: it is a gap.
inline constexpr std::string_view kCellCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:;+,-./~[\\]'*";

// One cell, pixels.
inline constexpr int kCellWidth = 34, kCellHeight = 40;
// Letters are drawn in a monospaced face, centred in their cells: a word puts
// its letters this many pixels apart (the face's advance plus the outline),
// so neighbouring cells overlap where they have no ink.
inline constexpr int kLetterAdvance = 25;

// A row of cells: the top-left pixel of its first cell and how many it holds.
struct Band {
  int x, y, cells;
};
// Between the digits and the engine bar right of the reverse sign; between
// the labels and the quit question left of the car shadow.
inline constexpr Band kBands[] = {{178, 119, 24}, {2, 358, 25}};

struct PixelRect {
  int x0, y0, x1, y1;  // x1, y1 exclusive
};
// Texture coordinates as the dashboard uses them: v grows downward.
struct UvRect {
  float u1, u2, vTop, vBottom;
};

// The cell of `c` (upper case, digits, signs of kCellCharacters); -1 for
// any other character.
constexpr int CellIndex(char c) {
  const size_t i = kCellCharacters.find(c);
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

// Pixels of cell `index` (0 .. kCellCharacters.size() - 1).
constexpr PixelRect CellPixels(int index) {
  for (const Band& b : kBands) {
    if (index < b.cells) {
      const int x = b.x + index * kCellWidth;
      return {x, b.y, x + kCellWidth, b.y + kCellHeight};
    }
    index -= b.cells;
  }
  return {0, 0, 0, 0};
}

constexpr UvRect CellUv(int index) {
  const PixelRect p = CellPixels(index);
  return {static_cast<float>(p.x0) / kWidth, static_cast<float>(p.x1) / kWidth,
          static_cast<float>(p.y0) / kHeight, static_cast<float>(p.y1) / kHeight};
}

constexpr int CellCount() {
  int n = 0;
  for (const Band& b : kBands) n += b.cells;
  return n;
}
static_assert(CellCount() >= static_cast<int>(kCellCharacters.size()), "every character needs a cell");
static_assert(CellPixels(23).x1 <= 1000 && CellPixels(48).x1 <= 900, "bands stay in their free space");

}  // namespace dravo::shared::font_sheet
