// Small tracks built in code for the world tests.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "race/core/race_types.h"

namespace dravo::testing {

struct CellAt {
  int row, column;
  uint8_t code;
};

// A field of empty cells with the given cells set and every shade corner at `shade`.
inline race::TrackData SmallTrack(std::initializer_list<CellAt> cells, uint8_t shade = 255) {
  race::TrackData track;
  for (const auto& c : cells) track.grid.At(c.row, c.column) = c.code;
  for (auto& row : track.shade.v) row.fill(shade);
  return track;
}

// A block of `code` cells, rows r0..r1 and columns c0..c1 inclusive.
inline void FillBlock(race::TrackData& track, int r0, int c0, int r1, int c1, uint8_t code) {
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) track.grid.At(r, c) = code;
}

// A track with one cell of `code` in the middle of a 3 x 3 grass block at (row, column).
inline race::TrackData CellInGrass(int row, int column, uint8_t code) {
  race::TrackData track = SmallTrack({});
  FillBlock(track, row - 1, column - 1, row + 1, column + 1, race::cell::Grass);
  track.grid.At(row, column) = code;
  return track;
}

}  // namespace dravo::testing
