// Sky fan and the flat ground layers: grass, road, checkpoints, start arrow.
#include <array>
#include <cmath>
#include <cstdlib>

#include "race/world/world_geometry.h"

namespace dravo::race {

// Builds the sky fan and the triangle lists of the flat ground layers at height 0. Grass, road and
// checkpoints each hand FlatLayer a function from cell code to triangle types, and AddCellTriangle
// turns each type into three shaded vertices. ArrowVertices walks the grid itself, because it also
// turns the picture and reports the texture name.
VertexList SkyVertices() {
  VertexList v;
  v.reserve(34);
  v.push_back(gfx::MakeVertex(0, 48, 0, 0xFFFFFFFFu, 0.5f, 0.5f));
  for (int i = 1; i <= 33; ++i) {
    // 6.2832 is a full turn, cut into 32 steps. The 33rd rim point falls on the first one again
    // and closes the fan.
    const double a = i * (6.2832 / 32);
    const double s = std::sin(a), c = std::cos(a);
    v.push_back(gfx::MakeVertex(static_cast<float>(48 * s), 0, static_cast<float>(-48 * c),
                                0xFFFFFFFFu, static_cast<float>((s + 1) / 2),
                                static_cast<float>((c + 1) / 2)));
  }
  return v;
}

namespace {
// Corners (dc, dr) of the four half-cell triangle types, in vertex order.
constexpr std::array<std::array<std::array<int, 2>, 3>, 4> kCellCorners{{
    {{{0, 0}, {0, 1}, {1, 1}}},
    {{{0, 1}, {1, 1}, {1, 0}}},
    {{{1, 1}, {1, 0}, {0, 0}}},
    {{{1, 0}, {0, 0}, {0, 1}}},
}};

// Cell code -> triangle types of one layer (0 ends the list).
using CellTypes = std::array<int, 2>;

VertexList FlatLayer(const TrackData& track, CellTypes (*types)(uint8_t)) {
  VertexList v;
  for (int row = 0; row < 64; ++row)
    for (int column = 0; column < 64; ++column)
      for (int type : types(track.grid.At(row, column)))
        if (type != 0) AddCellTriangle(track.shade, column, row, type, v);
  return v;
}
}  // namespace

void AddCellTriangle(const ShadeMap& shade, int column, int row, int type, VertexList& out) {
  const float s = type < 0 ? -1.0f : 1.0f;
  // Type 0 has no entry and makes at() throw, so FlatLayer drops it first.
  const auto& corners = kCellCorners.at(std::abs(type) - 1);
  for (const auto& [dc, dr] : corners) {
    const uint8_t brightness = shade.v.at(row + dr).at(column + dc);
    // A cell is two world units wide and the field is centred on 0: corner 0 gives -64, corner 64
    // gives 64. A negative type negates both texture coordinates, which turns the picture by half
    // a turn.
    out.push_back(gfx::MakeVertex(static_cast<float>(2 * (column + dc) - 64), 0,
                                  static_cast<float>(2 * (row + dr) - 64), Grey(brightness),
                                  2 * s * dc, 2 * s * dr));
  }
}

VertexList GroundVertices(const TrackData& track) {
  return FlatLayer(track, [](uint8_t code) -> CellTypes {
    switch (code) {
      case 1: return {1, 3};
      // Codes 8 to 11 share the cell with RoadVertices: for code 8 grass takes type 3 and road
      // type 1, the other half. Change both tables together.
      case 8: return {3, 0};
      case 9: return {4, 0};
      case 10: return {1, 0};
      case 11: return {2, 0};
      default: return {0, 0};
    }
  });
}

VertexList RoadVertices(const TrackData& track) {
  return FlatLayer(track, [](uint8_t code) -> CellTypes {
    switch (code) {
      case 2: return {1, 3};
      case 8: return {1, 0};
      case 9: return {2, 0};
      case 10: return {3, 0};
      case 11: return {4, 0};
      default: return {0, 0};
    }
  });
}

VertexList CheckpointVertices(const TrackData& track) {
  return FlatLayer(track, [](uint8_t code) -> CellTypes {
    return code == cell::Checkpoint ? CellTypes{1, 3} : CellTypes{0, 0};
  });
}

VertexList ArrowVertices(const TrackData& track, std::string* texture) {
  VertexList v;
  for (int row = 0; row < 64; ++row)
    for (int column = 0; column < 64; ++column) {
      const uint8_t code = track.grid.At(row, column);
      if (code < cell::ArrowFirst || code > cell::ArrowLast) continue;
      // 4 and 5 are the turned textures; 4 and 6 point up, 5 and 7 left.
      const int sign = code <= 5 ? -1 : 1;
      AddCellTriangle(track.shade, column, row, sign * 1, v);
      AddCellTriangle(track.shade, column, row, sign * 3, v);
      // With several arrow cells the last one visited names the texture; with none the string is
      // left as it was.
      if (texture) *texture = (code == 4 || code == 6) ? "up.jpg" : "left.jpg";
    }
  return v;
}

}  // namespace dravo::race
