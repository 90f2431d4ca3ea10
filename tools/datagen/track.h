// Tracks: the readable text map in data/tracks and its compiled .race_map form.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common.h"
#include "shared/track_rules.h"

namespace dravo::datagen {

constexpr int kGrid = 64;
constexpr float kTreeUnitsPerCell = 17.0f;
constexpr int kRecordBlockOffset = 20;
constexpr int kRecordBlockSize = 48;
constexpr int kGridOffset = 68;

struct TreeSpot {
  int32_t kind = 0;  // 0 first kind, 1 second kind
  float col = 0, row = 0;  // cell coordinates (col 10.5 = middle of column 10)
};

struct TrackRecord {
  std::string name;
  int32_t time = 0;  // ticks
};

struct TrackSource {
  std::string name;        // file name without ".race_map"
  std::string textureSet;  // folder under Texture/
  int16_t fog = 0;
  // grid[row][col], row 0 = the bottom line of the text map
  std::array<std::array<uint8_t, kGrid>, kGrid> grid{};
  std::vector<TreeSpot> trees;
  std::array<TrackRecord, 3> records;  // cars 1..3
};

// Triangle counts per world layer, as the race counts them when it loads a
// track (trees not counted: the generator writes the tree shapes itself).
using LayerCounts = shared::LayerCounts;

// Parses the text form; throws std::runtime_error with the line number on errors.
TrackSource ParseTrack(const std::string& text, const std::string& fileName);
LayerCounts CountLayers(const TrackSource& t);
// The track as the shared track checks see it (one triangle per tree).
shared::TrackLayout LayoutOf(const TrackSource& t);
// Throws when the track would be refused by the race or is not drivable.
void ValidateTrack(const TrackSource& t);
// The whole file. `oldFile` (may be empty) is the file already in the game
// folder: its record block is kept, re-keyed when the tree count changed.
Bytes CompileTrack(const TrackSource& t, const Bytes& oldFile);

// Start cell (row, col) and the cell code there.
struct StartCell {
  int row = -1, col = -1;
  uint8_t code = 0;
};
StartCell FindStart(const TrackSource& t);

}  // namespace dravo::datagen
