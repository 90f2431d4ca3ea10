// Building walls (windows and doors) and the low fences around the drivable area.
#include <array>
#include <cstdlib>

#include "race/world/world_geometry.h"

namespace dravo::race {

namespace {
// Bottom edge of each wall piece relative to the cell centre: ax, bx, az, bz.
constexpr std::array<std::array<int, 4>, 12> kPieceEdge{{
    {-1, 1, 1, 1},    // 1  towards row + 1
    {1, 1, 1, -1},    // 2  towards column + 1
    {1, -1, -1, -1},  // 3  towards row - 1
    {-1, -1, -1, 1},  // 4  towards column - 1
    {-1, 0, 1, 1},    // 5  towards row + 1, first half
    {0, 1, 1, 1},     // 6  second half
    {1, 1, 1, 0},     // 7  towards column + 1, first half
    {1, 1, 0, -1},    // 8
    {1, 0, -1, -1},   // 9  towards row - 1, first half
    {0, -1, -1, -1},  // 10
    {-1, -1, -1, 0},  // 11 towards column - 1, first half
    {-1, -1, 0, 1},   // 12
}};

// Side of the cell (1 row + 1, 2 column + 1, 3 row - 1, 4 column - 1) of a piece.
int SideOf(int piece) { return piece <= 4 ? piece : (piece - 5) / 2 + 1; }

// Brightness of a side from the shade value of a corner.
int SideBrightness(int side, int s) {
  switch (side) {
    case 1: return (s + 119) / 2;
    case 2: return s / 2 + 34;
    case 3: return s / 2 + 85;
    default: return (s + 255) / 2;
  }
}

// f of the shade corner under the end at offset (a, b) from the cell centre, both ±1.
int CornerBrightness(const ShadeMap& shade, int column, int row, int side, int ax, int az) {
  const int dc = (ax + 1) / 2, dr = (az + 1) / 2;
  return SideBrightness(side, shade.v.at(row + dr).at(column + dc));
}

int EndBrightness(const ShadeMap& shade, int column, int row, int piece, int ax, int az) {
  const int side = SideOf(piece);
  if (ax != 0 && az != 0) return CornerBrightness(shade, column, row, side, ax, az);
  // Middle of the side: the average of the side's two corners.
  const auto& full = kPieceEdge[side - 1];
  return (CornerBrightness(shade, column, row, side, full[0], full[2]) +
          CornerBrightness(shade, column, row, side, full[1], full[3])) /
         2;
}

void Add(std::vector<FacadePiece>& out, FacadeLayer layer, int column, int row, int piece) {
  out.push_back(FacadePiece{layer, column, row, piece});
}
}  // namespace

std::vector<FacadePiece> FacadePieces(const TrackGrid& grid) {
  std::vector<FacadePiece> out;
  using L = FacadeLayer;
  // Pairs along the rows: P the cell at row i - 1, C the cell at row i.
  for (int i = 0; i <= 64; ++i)
    for (int j = 0; j <= 63; ++j) {
      const uint8_t p = grid.At(i - 1, j), c = grid.At(i, j);
      if (IsOpen(c) && p == 12) {
        Add(out, L::Door, j, i - 1, 5);
        Add(out, L::WindowWall, j, i - 1, 6);
      } else if (IsOpen(c) && p > 12) {
        Add(out, L::WindowWall, j, i - 1, 1);
      } else if (IsOpen(p) && c == 14) {
        Add(out, L::Door, j, i, 9);
        Add(out, L::WindowWall, j, i, 10);
      } else if (IsBuilding(c) && IsOpen(p)) {
        Add(out, L::WindowWall, j, i, 3);
      } else if (IsEmptyCell(c) && IsDrivable(p)) {
        Add(out, L::Fence, j, i, 3);
      } else if (IsDrivable(c) && IsEmptyCell(p)) {
        Add(out, L::Fence, j, i - 1, 1);
      }
    }
  // Pairs along the columns: P the cell at column j - 1, C the cell at column j.
  for (int i = 0; i <= 63; ++i)
    for (int j = 0; j <= 64; ++j) {
      const uint8_t p = grid.At(i, j - 1), c = grid.At(i, j);
      if (IsOpen(c) && p == 13) {
        Add(out, L::Door, j - 1, i, 7);
        Add(out, L::WindowWall, j - 1, i, 8);
      } else if (IsOpen(c) && IsBuilding(p)) {
        Add(out, L::WindowWall, j - 1, i, 2);
      } else if (IsOpen(p) && c == 15) {
        Add(out, L::Door, j, i, 11);
        Add(out, L::WindowWall, j, i, 12);
      } else if (IsBuilding(c) && IsOpen(p)) {
        Add(out, L::WindowWall, j, i, 4);
      } else if (IsEmptyCell(c) && IsDrivable(p)) {
        Add(out, L::Fence, j, i, 4);
      } else if (IsDrivable(c) && IsEmptyCell(p)) {
        Add(out, L::Fence, j - 1, i, 2);
      }
    }
  return out;
}

FacadeCounts CountFacadeTriangles(const TrackGrid& grid) {
  FacadeCounts n;
  for (const FacadePiece& p : FacadePieces(grid)) {
    switch (p.layer) {
      case FacadeLayer::Fence: n.fence += 2; break;
      case FacadeLayer::WindowWall: n.windowWall += 2; break;
      case FacadeLayer::Door: n.door += 2; break;
    }
  }
  return n;
}

void AddWallPiece(const ShadeMap& shade, int column, int row, int piece, float height,
                  VertexList& out) {
  const auto& e = kPieceEdge.at(piece - 1);
  const float cx = static_cast<float>(2 * column - 63), cz = static_cast<float>(2 * row - 63);
  const float x0 = cx + e[0], x1 = cx + e[1], z0 = cz + e[2], z1 = cz + e[3];
  const uint32_t a = Grey(EndBrightness(shade, column, row, piece, e[0], e[2]));
  const uint32_t b = Grey(EndBrightness(shade, column, row, piece, e[1], e[3]));
  const float len = static_cast<float>(std::abs(e[1] - e[0]) + std::abs(e[3] - e[2]));
  out.push_back(gfx::MakeVertex(x0, 0, z0, a, len, 1));
  out.push_back(gfx::MakeVertex(x1, height, z1, b, 0, 0));
  out.push_back(gfx::MakeVertex(x0, height, z0, a, len, 0));
  out.push_back(gfx::MakeVertex(x1, height, z1, b, 0, 0));
  out.push_back(gfx::MakeVertex(x0, 0, z0, a, len, 1));
  out.push_back(gfx::MakeVertex(x1, 0, z1, b, 0, 1));
}

FacadeLists FacadeVertices(const TrackData& track) {
  FacadeLists lists;
  for (const FacadePiece& p : FacadePieces(track.grid)) {
    switch (p.layer) {
      case FacadeLayer::Fence:
        AddWallPiece(track.shade, p.column, p.row, p.piece, 0.5f, lists.fence);
        break;
      case FacadeLayer::WindowWall:
        AddWallPiece(track.shade, p.column, p.row, p.piece, 1.0f, lists.windowWall);
        break;
      case FacadeLayer::Door:
        AddWallPiece(track.shade, p.column, p.row, p.piece, 1.0f, lists.door);
        break;
    }
  }
  return lists;
}

}  // namespace dravo::race
