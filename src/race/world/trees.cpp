// Trees, the last touches to the grid, and the building-corner obstacles.
#include <cmath>
#include "race/world/track.h"
#include "race/world/world_geometry.h"

namespace dravo::race {

// Turns the loaded tree records into vertices, then prepares grid and obstacles for use after the
// build. TreeVertices needs positions in track units, FinishGrid converts them to cells, and
// AppendCornerObstacles adds entries already in cells, so they must run in that order. The
// returned source keeps a reference to the track and advances its generator state.
RandomSource TrackRandom(TrackData& track) {
  return [&track]() { return NextTrackRandom(track); };
}

TreeLists TreeVertices(const TrackData& track, const RandomSource& random) {
  TreeLists lists;
  for (const Obstacle& tree : track.obstacles) {
    // Three draws per tree, in this order; changing their number or order alters every later tree.
    const double r1 = random(), r2 = random(), r3 = random();
    const double angle = 62.831 * r1;
    const double s = (r2 + 3) * 0.3, h = (r3 + 3) * 0.3;
    const double c = s * std::cos(angle), sn = s * std::sin(angle);
    // 17 track units make a cell of two world units, hence 8.5: X = 1088 gives 64, the field's far
    // edge.
    const double cx = tree.X / 8.5 - 64, cz = tree.Z / 8.5 - 64;
    const TreeShape& shape = track.treeShapes[tree.Kind == 0 ? 0 : 1];
    VertexList& out = tree.Kind == 0 ? lists.first : lists.second;
    for (const TreePart& part : shape.parts) {
      if (part.flag == 0) continue;
      for (const auto& k : part.corner) {
        const double px = s * k[0], pz = s * k[2];
        out.push_back(gfx::MakeVertex(static_cast<float>(cx + c * pz + sn * px),
                                      static_cast<float>((k[1] + 1) * h),
                                      static_cast<float>(cz + c * px - sn * pz), 0x00FFFFFFu,
                                      k[3], k[4]));
      }
    }
  }
  return lists;
}

void FinishGrid(TrackData& track) {
  for (Obstacle& o : track.obstacles) {
    // Divides in place, so a second call would shrink the positions again.
    o.X /= 17;
    o.Z /= 17;
  }
  for (auto& row : track.grid.cells)
    for (uint8_t& code : row)
      if (code == cell::Empty) code = cell::Outside;
}

void AppendCornerObstacles(TrackData& track) {
  auto solid = [&](int row, int column) { return track.grid.At(row, column) >= 12; };
  // A window of four cells with exactly one solid cell marks an outer corner of that cell.
  auto onlySolid = [&](int r, int c, int& solidRow, int& solidColumn) {
    // The row and column handed back are those of the last solid cell found, so they mean
    // something only when n is 1.
    int n = 0;
    for (int dr = 0; dr <= 1; ++dr)
      for (int dc = 0; dc <= 1; ++dc)
        if (solid(r + dr, c + dc)) {
          ++n;
          solidRow = r + dr;
          solidColumn = c + dc;
        }
    return n == 1;
  };
  size_t count = 0;
  int sr = 0, sc = 0;
  for (int r = 0; r <= 63; ++r)
    for (int c = 0; c <= 63; ++c) count += onlySolid(r, c, sr, sc);
  track.obstacles.reserve(track.obstacles.size() + count);
  for (int r = 0; r <= 63; ++r)
    for (int c = 0; c <= 63; ++c)
      if (onlySolid(r, c, sr, sc))
        track.obstacles.push_back(Obstacle{2, sc == c ? c + 0.99f : c + 1.01f,
                                           sr == r ? r + 0.99f : r + 1.01f});
}

}  // namespace dravo::race
