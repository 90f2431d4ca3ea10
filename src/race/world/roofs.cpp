// Pyramid roofs on building cells, joined into ridges where buildings touch.
#include <array>

#include "race/world/world_geometry.h"

namespace dravo::race {

namespace {
struct RoofCorner {
  float x, y, z, u, v;  // x and z relative to the cell's own offset (2·column, 2·row)
};
struct RoofPiece {
  uint32_t colour;
  std::array<RoofCorner, 3> corner;
};

// Pieces 1..4 (the four roof faces) and -1..-4 (ridge fillers), the latter at index 4..7.
constexpr std::array<RoofPiece, 8> kRoofPieces{{
    {0x999999, {{{-64, 1, -62, 0, 0}, {-62, 1, -62, 2, 0}, {-63, 2, -63, 1, 1}}}},
    {0x777777, {{{-62, 1, -62, 0, 0}, {-62, 1, -64, 2, 0}, {-63, 2, -63, 1, 1}}}},
    {0xCCCCCC, {{{-64, 1, -64, 0, 0}, {-63, 2, -63, 1, 1}, {-62, 1, -64, 2, 0}}}},
    {0xFFFFFF, {{{-64, 1, -62, 0, 0}, {-63, 2, -63, 1, 1}, {-64, 1, -64, 2, 0}}}},
    {0x999999, {{{-65, 2, -63, 0, 1}, {-64, 1, -62, 1, 0}, {-63, 2, -63, 2, 1}}}},
    {0x777777, {{{-63, 2, -63, 0, 1}, {-62, 1, -64, 1, 0}, {-63, 2, -65, 2, 1}}}},
    {0xCCCCCC, {{{-65, 2, -63, 0, 1}, {-63, 2, -63, 2, 1}, {-64, 1, -64, 1, 0}}}},
    {0xFFFFFF, {{{-63, 2, -63, 0, 1}, {-63, 2, -65, 2, 1}, {-64, 1, -64, 1, 0}}}},
}};
}  // namespace

void AddRoofPiece(int column, int row, int piece, VertexList& out) {
  const RoofPiece& p = kRoofPieces.at(piece > 0 ? piece - 1 : 3 - piece);
  for (const RoofCorner& c : p.corner)
    out.push_back(gfx::MakeVertex(c.x + 2 * column, c.y, c.z + 2 * row, p.colour, c.u, c.v));
}

VertexList RoofVertices(const TrackGrid& grid) {
  VertexList v;
  // Pairs along the rows: P at row i - 1, C at row i.
  for (int i = 0; i <= 64; ++i)
    for (int j = 0; j <= 63; ++j) {
      const bool p = IsBuilding(grid.At(i - 1, j)), c = IsBuilding(grid.At(i, j));
      if (p && !c) {
        AddRoofPiece(j, i - 1, 1, v);
      } else if (!p && c) {
        AddRoofPiece(j, i, 3, v);
      } else if (p && c) {
        AddRoofPiece(j, i, -4, v);
        AddRoofPiece(j, i, -2, v);
      }
    }
  // Pairs along the columns: P at column j - 1, C at column j.
  for (int i = 0; i <= 63; ++i)
    for (int j = 0; j <= 64; ++j) {
      const bool p = IsBuilding(grid.At(i, j - 1)), c = IsBuilding(grid.At(i, j));
      if (p && !c) {
        AddRoofPiece(j - 1, i, 2, v);
      } else if (!p && c) {
        AddRoofPiece(j, i, 4, v);
      } else if (p && c) {
        AddRoofPiece(j, i, -1, v);
        AddRoofPiece(j, i, -3, v);
      }
    }
  return v;
}

}  // namespace dravo::race
