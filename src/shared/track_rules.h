// The rules a track must follow, written once for the race (which refuses a
// track that breaks them), the game-data generator and the track editor
// (which refuse to write one).
//
// Grid coordinates: row 0..63 and column 0..63 as the race keeps them (file
// row r holds grid row 63 - r). Tree positions are in track units, 17 per
// cell: x across the columns, z along the grid rows (the file stores
// 1088 - z).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravo::shared {

// Cell codes of the track grid.
namespace cell {
constexpr uint8_t Empty = 0, Grass = 1, Road = 2, Checkpoint = 3, ArrowFirst = 4, ArrowLast = 7,
                  DiagonalFirst = 8, DiagonalLast = 11, BuildingFirst = 12, BuildingLast = 15,
                  Outside = 16;
constexpr bool IsArrow(uint8_t c) { return c >= ArrowFirst && c <= ArrowLast; }
constexpr bool IsDiagonal(uint8_t c) { return c >= DiagonalFirst && c <= DiagonalLast; }
// Outside (16) counts as a building side for the wall pairs, as it always has.
constexpr bool IsBuilding(uint8_t c) { return c >= BuildingFirst; }
constexpr bool IsOpen(uint8_t c) { return c < BuildingFirst; }
constexpr bool IsDrivable(uint8_t c) { return c >= Grass && c < BuildingFirst; }
// The codes a track file may hold (0..15).
constexpr bool IsFileCode(uint8_t c) { return c <= BuildingLast; }
}  // namespace cell

constexpr int kTrackCells = 64;               // cells per side
constexpr float kTrackUnitsPerCell = 17.0f;   // tree positions
constexpr float kTrackUnitsPerSide = 1088.0f;  // 64 cells of 17 units

// Triangles per world layer, as counted from a track (the roof count is later
// corrected by the roof builder).
struct LayerCounts {
  int32_t grass = 0, road = 0, checkpoint = 0, arrow = 0, fence = 0, windowWall = 0, door = 0,
          roof = 0, tree1 = 0, tree2 = 0;
};

// Adds the triangles one cell brings to the ground and roof layers.
void CountCellTriangles(uint8_t code, LayerCounts& counts);

// One pair of neighbouring cells, `before` then `after` along the rows or the
// columns; `doorBefore` / `doorAfter` are the codes whose door faces the other
// cell. Adds fence, window-wall and door triangles (2 per piece).
void CountWallPair(uint8_t before, uint8_t after, uint8_t doorBefore, uint8_t doorAfter,
                   LayerCounts& counts);

// Fence, window-wall and door triangles of a whole grid. `at(row, column)`
// gives the code for rows and columns -1..64 (the border around the field).
template <class CellAt>
void CountWallTriangles(const CellAt& at, LayerCounts& counts) {
  counts.fence = counts.windowWall = counts.door = 0;
  // Along the rows: door sides 12 towards row + 1, 14 towards row - 1.
  for (int i = 0; i <= kTrackCells; ++i)
    for (int j = 0; j < kTrackCells; ++j) CountWallPair(at(i - 1, j), at(i, j), 12, 14, counts);
  // Along the columns: door sides 13 towards column + 1, 15 towards column - 1.
  for (int i = 0; i < kTrackCells; ++i)
    for (int j = 0; j <= kTrackCells; ++j) CountWallPair(at(i, j - 1), at(i, j), 13, 15, counts);
}

// A tree whose rounded position lies outside the field would shade grid
// corners that do not exist: the race refuses it while loading. `z` counts
// along the grid rows (already flipped from the file).
bool TreeInsideField(float x, float z);

// Triangles one tree of a kind draws: the used parts (flag not 0) among the
// eight 66-byte parts of its shape file (Tree1.ini, Tree2.ini); missing bytes
// read as 0.
int UsedTreeParts(const std::vector<uint8_t>& shapeFile);

// The checks, in the order the race applies them. TreeInsideField is checked
// while the track loads (race stage 3); the ten layer checks follow it (race
// stage 7), the first failing one decides.
enum class TrackRule {
  TreeInsideField = 0,
  OneStartCell = 1,
  Checkpoint = 2,
  Door = 3,
  Grass = 4,
  Roof = 5,
  Road = 6,
  FirstTreeKind = 7,
  SecondTreeKind = 8,
  Fence = 9,
  WindowWall = 10,
};

// The race's stage code for a track that breaks `rule`: 3 (track and world)
// or 7 (corrupt track).
int16_t TrackRuleStage(TrackRule rule);

// 0 when the counts describe a usable track, else the number (1..10) of the
// first layer check that fails (the TrackRule value).
int FirstFailedTrackCheck(const LayerCounts& counts);

// A track as the checks see it.
struct TrackLayout {
  // cells[row][column], grid rows (row 0 is the last line of the file grid).
  std::array<std::array<uint8_t, kTrackCells>, kTrackCells> cells{};
  struct Tree {
    int32_t kind = 0;  // 0 first kind, anything else the second
    float x = 0, z = 0;  // track units, z along the grid rows
  };
  std::vector<Tree> trees;
  // Triangles one tree of each kind brings (the used parts of Tree1.ini and
  // Tree2.ini of the texture set).
  std::array<int, 2> trianglesPerTree{1, 1};

  uint8_t At(int row, int column) const {  // 0 outside the field
    if (row < 0 || column < 0 || row >= kTrackCells || column >= kTrackCells) return cell::Empty;
    return cells[row][column];
  }
};

struct CellSpot {
  int row = 0, column = 0;
  bool operator==(const CellSpot&) const = default;
};

// The first rule a layout breaks and where.
struct TrackFault {
  TrackRule rule = TrackRule::OneStartCell;
  int16_t stage = 7;            // what the race would report
  std::vector<CellSpot> cells;  // the start cells found (for OneStartCell)
  int tree = -1;                // index into TrackLayout::trees (for TreeInsideField)
};

LayerCounts CountLayers(const TrackLayout& layout);
std::optional<TrackFault> CheckTrack(const TrackLayout& layout);

// The record area follows the tree count: the three slots are keyed with
// TrackKey (the number of trees). Re-encodes the 48 bytes from `oldKey` to
// `newKey`, so that names and times survive a change of tree count.
void RekeyRecordArea(uint8_t* area48, int16_t oldKey, int16_t newKey);

}  // namespace dravo::shared
