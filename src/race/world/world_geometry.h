// The static world as plain vertex lists: every layer is produced on the CPU
// from the loaded track first, then uploaded once (world_build.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "race/core/race_types.h"

namespace dravo::race {

using VertexList = std::vector<gfx::WorldVertex>;

// Grey vertex colour (alpha byte 0) from a brightness 0..255.
constexpr uint32_t Grey(uint32_t brightness) { return brightness * 0x010101u; }

// Cell classes used by the builders.
using shared::cell::IsBuilding;
using shared::cell::IsDrivable;
using shared::cell::IsOpen;
constexpr bool IsEmptyCell(uint8_t code) { return code == cell::Empty; }

// ---- Sky and flat layers -------------------------------------------------

// The 34-vertex fan around the camera.
VertexList SkyVertices();

// Appends one half-cell triangle of type 1..4; a negative type turns the
// texture by 180 degrees.
void AddCellTriangle(const ShadeMap& shade, int column, int row, int type, VertexList& out);

VertexList GroundVertices(const TrackData& track);      // grass, with the grass halves of diagonals
VertexList RoadVertices(const TrackData& track);        // road, with the road halves of diagonals
VertexList CheckpointVertices(const TrackData& track);
// Start/finish cells; `texture` receives "up.jpg" or "left.jpg" from the arrow
// cell met (the last one when there are several), unchanged when none.
VertexList ArrowVertices(const TrackData& track, std::string* texture = nullptr);

// ---- Buildings and fences ------------------------------------------------

enum class FacadeLayer { Fence, WindowWall, Door };
struct FacadePiece {
  FacadeLayer layer;
  int column, row;
  int piece;  // 1..12
};
// Every wall and fence piece of the grid in build order (both passes of the pair rules).
std::vector<FacadePiece> FacadePieces(const TrackGrid& grid);

// Fence, window-wall and door triangles the grid needs (2 per piece).
struct FacadeCounts {
  int32_t fence = 0, windowWall = 0, door = 0;
};
FacadeCounts CountFacadeTriangles(const TrackGrid& grid);

// Appends the 6 vertices of a wall piece of the given height (1 building, 0.5 fence).
void AddWallPiece(const ShadeMap& shade, int column, int row, int piece, float height,
                  VertexList& out);

struct FacadeLists {
  VertexList fence, windowWall, door;
};
FacadeLists FacadeVertices(const TrackData& track);

// Appends the triangle of roof piece 1..4 or ridge filler -1..-4.
void AddRoofPiece(int column, int row, int piece, VertexList& out);
VertexList RoofVertices(const TrackGrid& grid);

// ---- Trees and obstacles -------------------------------------------------

// Next number in [0, 1) of the generator that turns and sizes the trees.
using RandomSource = std::function<double()>;
// The track's own generator (left by LoadTrack at a fixed state, so every
// build of a track gives the same trees); draws advance `track.rngState`.
RandomSource TrackRandom(TrackData& track);

struct TreeLists {
  VertexList first, second;
};
// Trees of `track.obstacles` (positions still in track units).
TreeLists TreeVertices(const TrackData& track, const RandomSource& random);

// Obstacles to cell units, empty cells to outside cells.
void FinishGrid(TrackData& track);
// Appends a point just inside every outer corner of every solid area.
void AppendCornerObstacles(TrackData& track);

}  // namespace dravo::race
