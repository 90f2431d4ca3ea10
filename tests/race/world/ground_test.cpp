// Sky fan, half-cell triangles and the flat layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "race/world/world_geometry.h"
#include "world_fixture.h"

namespace dravo::race {
namespace {

using testing::CellAt;
using testing::SmallTrack;

// Distinct shade values per corner, so a wrong corner shows in the colour.
ShadeMap PatternShade() {
  // Values rise by 7 per row and 3 per column, so the corners of a cell differ from its first by
  // 3, 7 and 10, even across the wrap at 256. There are 65 values each way because 64 cells have
  // 65 corner lines.
  ShadeMap s;
  for (int r = 0; r < 65; ++r)
    for (int c = 0; c < 65; ++c) s.v[r][c] = static_cast<uint8_t>((r * 7 + c * 3) % 256);
  return s;
}

TEST(Sky, IsAFanOf34VerticesAroundTheApex) {
  const VertexList v = SkyVertices();
  // One apex and 33 rim vertices: 32 segments need 32 rim points, and the first is repeated to
  // close the circle.
  ASSERT_EQ(v.size(), 34u);
  EXPECT_EQ(v[0].y, 48.0f);
  EXPECT_EQ(v[0].u, 0.5f);
  EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
  for (size_t i = 1; i < v.size(); ++i) {
    EXPECT_EQ(v[i].y, 0.0f);
    EXPECT_NEAR(std::hypot(v[i].x, v[i].z), 48.0, 1e-3);
    // The texture is laid flat over the dome as seen along y: x from -48 to 48 becomes u from 0 to
    // 1, and v runs against z, so z = -48 gives v = 1.
    EXPECT_NEAR(v[i].u, (v[i].x / 48 + 1) / 2, 1e-5);
    EXPECT_NEAR(v[i].v, (-v[i].z / 48 + 1) / 2, 1e-5);
  }
  // The first rim vertex is a 32nd of a turn from "north" (z = -48), towards +x.
  EXPECT_NEAR(v[1].x, 48 * std::sin(6.2832 / 32), 1e-4);
  EXPECT_NEAR(v[1].z, -48 * std::cos(6.2832 / 32), 1e-4);
  // The fan closes: the last vertex lies (almost) on the first rim vertex.
  EXPECT_NEAR(v[33].x, v[1].x, 1e-3);
  EXPECT_NEAR(v[33].z, v[1].z, 1e-3);
}

// Corners are offsets from the cell's lowest column and row, in the order the vertices must come
// out.
struct CellTriangleCase {
  int type;
  int corner[3][2];  // (dc, dr)
};

TEST(AddCellTriangle, FourTypesWithCornersColoursAndTextureSign) {
  const CellTriangleCase cases[] = {
      {1, {{0, 0}, {0, 1}, {1, 1}}},   {2, {{0, 1}, {1, 1}, {1, 0}}},
      {3, {{1, 1}, {1, 0}, {0, 0}}},   {4, {{1, 0}, {0, 0}, {0, 1}}},
      {-1, {{0, 0}, {0, 1}, {1, 1}}},  {-3, {{1, 1}, {1, 0}, {0, 0}}},
  };
  const ShadeMap shade = PatternShade();
  const int column = 5, row = 9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    VertexList v;
    AddCellTriangle(shade, column, row, c.type, v);
    ASSERT_EQ(v.size(), 3u);
    // A negative type keeps the corners and negates the texture coordinates, which turns the
    // picture by half a turn.
    const float s = c.type < 0 ? -1.0f : 1.0f;
    for (int k = 0; k < 3; ++k) {
      const int dc = c.corner[k][0], dr = c.corner[k][1];
      // Cells are 2 units wide and the field is centred on the origin: column 5 starts at 2 * 5 -
      // 64 = -54.
      EXPECT_EQ(v[k].x, 2.0f * (column + dc) - 64);
      EXPECT_EQ(v[k].y, 0.0f);
      EXPECT_EQ(v[k].z, 2.0f * (row + dr) - 64);
      // The multiplication copies the shade byte into the three low colour bytes: at row 9, column
      // 5 it is 63 + 15 = 78, or 0x4E, giving 0x4E4E4E.
      EXPECT_EQ(v[k].diffuse, shade.v[row + dr][column + dc] * 0x010101u);
      EXPECT_EQ(v[k].u, 2 * s * dc);
      EXPECT_EQ(v[k].v, 2 * s * dr);
    }
  }
}

// Takes the column before the row, like AddCellTriangle, while SmallTrack's cells list the row
// first.
VertexList Triangles(const ShadeMap& shade, int column, int row, std::initializer_list<int> types) {
  VertexList v;
  for (int t : types) AddCellTriangle(shade, column, row, t, v);
  return v;
}

bool Same(const VertexList& a, const VertexList& b) {
  if (a.size() != b.size()) return false;
  // Comparing bytes is stricter than comparing floats: 0 and -0 count as different, so even the
  // sign of a zero texture coordinate must match.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(gfx::WorldVertex)) != 0) return false;
  return true;
}

TEST(FlatLayers, WholeCellsGetTwoTrianglesOfTheirOwnLayerOnly) {
  struct Case {
    uint8_t code;
    int grass, road, checkpoint, arrow;
  };
  // The numbers are triangles, hence the factor 3 for vertices below. Codes 12 and 0 must add
  // nothing to any flat layer.
  const Case cases[] = {{1, 2, 0, 0, 0}, {2, 0, 2, 0, 0}, {3, 0, 0, 2, 0}, {4, 0, 0, 0, 2},
                        {7, 0, 0, 0, 2}, {12, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const TrackData t = SmallTrack({{3, 4, c.code}});
    EXPECT_EQ(GroundVertices(t).size(), 3u * c.grass);
    EXPECT_EQ(RoadVertices(t).size(), 3u * c.road);
    EXPECT_EQ(CheckpointVertices(t).size(), 3u * c.checkpoint);
    EXPECT_EQ(ArrowVertices(t).size(), 3u * c.arrow);
  }
}

TEST(FlatLayers, DiagonalCellsSplitIntoOneGrassAndOneRoadHalf) {
  struct Case {
    uint8_t code;
    int roadType, grassType;
  };
  // The two types in a row differ by 2, which makes them the two halves along the same diagonal:
  // types 1 and 3 share corners (0, 0) and (1, 1), types 2 and 4 share (0, 1) and (1, 0).
  const Case cases[] = {{8, 1, 3}, {9, 2, 4}, {10, 3, 1}, {11, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    TrackData t = SmallTrack({{20, 30, c.code}});
    t.shade = PatternShade();
    EXPECT_TRUE(Same(RoadVertices(t), Triangles(t.shade, 30, 20, {c.roadType})));
    EXPECT_TRUE(Same(GroundVertices(t), Triangles(t.shade, 30, 20, {c.grassType})));
  }
}

TEST(FlatLayers, CellsInRowThenColumnOrder) {
  // The cells are listed out of order on purpose of the check: row 3 must come first despite its
  // high column, then columns 2 and 9 of row 5.
  TrackData t = SmallTrack({{5, 9, 1}, {5, 2, 1}, {3, 40, 1}});
  t.shade = PatternShade();
  VertexList expected = Triangles(t.shade, 40, 3, {1, 3});
  for (const auto& v : Triangles(t.shade, 2, 5, {1, 3})) expected.push_back(v);
  for (const auto& v : Triangles(t.shade, 9, 5, {1, 3})) expected.push_back(v);
  EXPECT_TRUE(Same(GroundVertices(t), expected));
}

TEST(StartArrow, CodeChoosesTextureAndTurn) {
  struct Case {
    uint8_t code;
    const char* texture;
    int sign;
  };
  // Two pictures serve four codes: 4 and 6 share one, 5 and 7 the other, and within a pair only
  // the sign of the triangle types differs.
  const Case cases[] = {{4, "up.jpg", -1}, {5, "left.jpg", -1}, {6, "up.jpg", 1}, {7, "left.jpg", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    TrackData t = SmallTrack({{10, 11, c.code}});
    std::string texture;
    const VertexList v = ArrowVertices(t, &texture);
    EXPECT_EQ(texture, c.texture);
    EXPECT_TRUE(Same(v, Triangles(t.shade, 11, 10, {c.sign * 1, c.sign * 3})));
  }
}

}  // namespace
}  // namespace dravo::race
