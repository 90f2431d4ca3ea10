// Building walls, doors, fences and roofs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "race/world/world_geometry.h"
#include "world_fixture.h"

namespace dravo::race {
namespace {

using testing::CellInGrass;
using testing::FillBlock;
using testing::SmallTrack;

int Tris(const VertexList& v) { return static_cast<int>(v.size() / 3); }

bool Same(const VertexList& a, const VertexList& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(gfx::WorldVertex)) == 0;
}

TEST(Facades, SingleBuildingCellHasDoorOnItsCodedSide) {
  // Door vertices lie on one side of the cell: x or z fixed at that side.
  struct Case {
    uint8_t code;
    bool alongX;  // the side's line is x = const (else z = const)
    float line;
  };
  const int row = 20, column = 30;
  const Case cases[] = {
      {12, false, 2.0f * row - 62}, {13, true, 2.0f * column - 62},
      {14, false, 2.0f * row - 64}, {15, true, 2.0f * column - 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const TrackData t = CellInGrass(row, column, c.code);
    const FacadeLists f = FacadeVertices(t);
    EXPECT_EQ(Tris(f.door), 2);
    EXPECT_EQ(Tris(f.windowWall), 8);
    EXPECT_EQ(Tris(RoofVertices(t.grid)), 4);
    for (const auto& v : f.door) EXPECT_EQ(c.alongX ? v.x : v.z, c.line);
    for (const auto& v : f.windowWall) EXPECT_LE(v.y, 1.0f);
    const FacadeCounts n = CountFacadeTriangles(t.grid);
    EXPECT_EQ(n.door, 2);
    EXPECT_EQ(n.windowWall, 8);
  }
}

TEST(Facades, WallPieceGeometryAndSideBrightness) {
  // Cell (column 5, row 7); its four shade corners differ.
  TrackData t = SmallTrack({});
  t.shade.v[7][5] = 10;
  t.shade.v[7][6] = 20;
  t.shade.v[8][5] = 30;
  t.shade.v[8][6] = 41;
  struct Case {
    int piece;
    float x0, z0, x1, z1;  // bottom edge
    uint32_t a, b;         // brightness at the start and finish ends
  };
  // Cell centre (-53, -49).
  const Case cases[] = {
      {1, -54, -48, -52, -48, 74, 80},   {2, -52, -48, -52, -50, 54, 44},
      {3, -52, -50, -54, -50, 95, 90},   {4, -54, -50, -54, -48, 132, 142},
      {5, -54, -48, -53, -48, 74, 77},   {6, -53, -48, -52, -48, 77, 80},
      {7, -52, -48, -52, -49, 54, 49},   {8, -52, -49, -52, -50, 49, 44},
      {9, -52, -50, -53, -50, 95, 92},   {10, -53, -50, -54, -50, 92, 90},
      {11, -54, -50, -54, -49, 132, 137}, {12, -54, -49, -54, -48, 137, 142},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.piece);
    VertexList v;
    AddWallPiece(t.shade, 5, 7, c.piece, 1.0f, v);
    ASSERT_EQ(v.size(), 6u);
    const float len = c.piece <= 4 ? 2.0f : 1.0f;
    const uint32_t A = c.a * 0x010101u, B = c.b * 0x010101u;
    struct Expect {
      float x, y, z;
      uint32_t colour;
      float u, v;
    };
    const Expect e[6] = {{c.x0, 0, c.z0, A, len, 1}, {c.x1, 1, c.z1, B, 0, 0},
                         {c.x0, 1, c.z0, A, len, 0}, {c.x1, 1, c.z1, B, 0, 0},
                         {c.x0, 0, c.z0, A, len, 1}, {c.x1, 0, c.z1, B, 0, 1}};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(v[k].x, e[k].x);
      EXPECT_EQ(v[k].y, e[k].y);
      EXPECT_EQ(v[k].z, e[k].z);
      EXPECT_EQ(v[k].diffuse, e[k].colour);
      EXPECT_EQ(v[k].u, e[k].u);
      EXPECT_EQ(v[k].v, e[k].v);
    }
  }
}

TEST(Facades, RoadOnTheFieldEdgeGetsAFenceOnTheBorderSide) {
  // A lone road cell in row 0: fences on all four sides, one of them on the border line z = -64.
  const TrackData t = SmallTrack({{0, 10, cell::Road}});
  const FacadeLists f = FacadeVertices(t);
  EXPECT_EQ(Tris(f.fence), 8);
  EXPECT_EQ(Tris(f.windowWall) + Tris(f.door), 0);
  bool borderPiece = false;
  for (size_t p = 0; p < f.fence.size(); p += 6) {
    const bool onBorder = f.fence[p].z == -64 && f.fence[p + 5].z == -64;
    borderPiece |= onBorder && f.fence[p].x == -44 && f.fence[p + 5].x == -42;
  }
  EXPECT_TRUE(borderPiece);
  for (const auto& v : f.fence) EXPECT_LE(v.y, 0.5f);
  EXPECT_EQ(CountFacadeTriangles(t.grid).fence, 8);

  // The far corner of the field: fences towards row 64 and column 64 too.
  const TrackData corner = SmallTrack({{63, 63, cell::Grass}});
  const FacadeLists fc = FacadeVertices(corner);
  EXPECT_EQ(Tris(fc.fence), 8);
  const auto maxX = std::max_element(fc.fence.begin(), fc.fence.end(),
                                     [](auto& a, auto& b) { return a.x < b.x; });
  EXPECT_EQ(maxX->x, 64.0f);
}

TEST(Facades, BuildingNextToEmptyCellsGetsWallsNoFence) {
  const TrackData t = SmallTrack({{30, 30, 13}});
  const FacadeLists f = FacadeVertices(t);
  EXPECT_EQ(Tris(f.door), 2);
  EXPECT_EQ(Tris(f.windowWall), 8);
  EXPECT_EQ(Tris(f.fence), 0);
}

TEST(Facades, TouchingBuildingsHaveNoWallBetweenThem) {
  // Two code-12 cells in one column: the lower one's door side faces the upper cell.
  TrackData t = CellInGrass(20, 30, 12);
  FillBlock(t, 21, 29, 22, 31, cell::Grass);
  t.grid.At(21, 30) = 12;
  const FacadeLists f = FacadeVertices(t);
  EXPECT_EQ(Tris(f.door), 2);        // only the upper cell's door shows
  EXPECT_EQ(Tris(f.windowWall), 2 * 5 + 2);  // two long sides of two cells, one end, half a side
  for (const auto& v : f.door) EXPECT_EQ(v.z, 2.0f * 21 - 62);
}

TEST(Roofs, SingleCellIsAFourSidedPyramid) {
  const TrackData t = CellInGrass(7, 5, 12);
  const VertexList v = RoofVertices(t.grid);
  ASSERT_EQ(Tris(v), 4);
  VertexList expected;
  for (int piece : {3, 1, 4, 2}) AddRoofPiece(5, 7, piece, expected);
  EXPECT_TRUE(Same(v, expected));
  // Piece 1 of (5, 7): the side towards row + 1, rising to the apex at the cell centre.
  VertexList one;
  AddRoofPiece(5, 7, 1, one);
  EXPECT_EQ(one[0].x, -54.0f);
  EXPECT_EQ(one[0].y, 1.0f);
  EXPECT_EQ(one[0].z, -48.0f);
  EXPECT_EQ(one[2].x, -53.0f);
  EXPECT_EQ(one[2].y, 2.0f);
  EXPECT_EQ(one[2].z, -49.0f);
  EXPECT_EQ(one[0].diffuse, 0x999999u);
}

TEST(Roofs, TwoCellsInAColumnJoinIntoARidge) {
  TrackData t = SmallTrack({{7, 5, 12}, {8, 5, 14}});
  const VertexList v = RoofVertices(t.grid);
  EXPECT_EQ(Tris(v), 8);  // the load-time count of 4 per building cell
  VertexList expected;
  AddRoofPiece(5, 7, 3, expected);
  AddRoofPiece(5, 8, -4, expected);
  AddRoofPiece(5, 8, -2, expected);
  AddRoofPiece(5, 8, 1, expected);
  AddRoofPiece(5, 7, 4, expected);
  AddRoofPiece(5, 7, 2, expected);
  AddRoofPiece(5, 8, 4, expected);
  AddRoofPiece(5, 8, 2, expected);
  EXPECT_TRUE(Same(v, expected));
}

TEST(Roofs, TwoCellsInARowUseTheOtherFillers) {
  TrackData t = SmallTrack({{7, 5, 13}, {7, 6, 13}});
  VertexList expected;
  AddRoofPiece(5, 7, 3, expected);
  AddRoofPiece(6, 7, 3, expected);
  AddRoofPiece(5, 7, 1, expected);
  AddRoofPiece(6, 7, 1, expected);
  AddRoofPiece(5, 7, 4, expected);
  AddRoofPiece(6, 7, -1, expected);
  AddRoofPiece(6, 7, -3, expected);
  AddRoofPiece(6, 7, 2, expected);
  EXPECT_TRUE(Same(RoofVertices(t.grid), expected));
}

TEST(Roofs, RidgeFillersCloseTheGapBetweenApexes) {
  // Filler -1 of (6, 7) runs from the apex of (5, 7) to the apex of (6, 7).
  VertexList v;
  AddRoofPiece(6, 7, -1, v);
  EXPECT_EQ(v[0].x, 2 * 5 - 63.0f);
  EXPECT_EQ(v[0].y, 2.0f);
  EXPECT_EQ(v[2].x, 2 * 6 - 63.0f);
  EXPECT_EQ(v[2].y, 2.0f);
  EXPECT_EQ(v[0].z, v[2].z);
}

}  // namespace
}  // namespace dravo::race
