// The track editor's document: one .race_map track as the editor holds it,
// reading and writing the file, the checks before saving, and the record
// area that follows the tree count. No window, no Qt.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/track_rules.h"

namespace dravo::editor {

namespace cell = shared::cell;
constexpr int kCells = shared::kTrackCells;

// A tree as the file stores it: x across the columns and z along the file
// rows, 17 units per cell (z = 1088 - 17 * grid row). Kept as read so that an
// unchanged track is written back byte for byte.
struct Tree {
  int32_t kind = 0;  // 0 first kind, anything else the second kind
  float x = 0, fileZ = 0;
  // Position in cells: column and grid row (10.5 is the middle of cell 10).
  float Column() const { return x / shared::kTrackUnitsPerCell; }
  float Row() const { return (shared::kTrackUnitsPerSide - fileZ) / shared::kTrackUnitsPerCell; }
  static Tree AtCell(int32_t kind, float column, float row);
  bool operator==(const Tree&) const = default;
};

// What the edit commands change (and undo restores).
struct TrackContent {
  std::string textureSet;  // folder of Texture/, at most 16 characters
  int16_t fogLevel = 0;
  std::array<std::array<uint8_t, kCells>, kCells> cells{};  // [grid row][column]
  std::vector<Tree> trees;
  bool operator==(const TrackContent&) const = default;
};

struct TrackDocument {
  TrackContent content;
  // The three record slots, scrambled with `recordKey` (the TrackKey they
  // were written with). Saving re-keys them to the tree count.
  std::array<uint8_t, 48> records{};
  int16_t recordKey = 0;
  // Bytes after the last tree record, kept as they were.
  std::vector<uint8_t> tail;
};

// Decodes a .race_map; nullopt (and `error` set) for a file too short for its
// header, grid and TrackKey tree records.
std::optional<TrackDocument> ParseTrackFile(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
// The file bytes; the TrackKey written is `recordKey` (callers re-key first:
// PrepareRecordsForSave).
std::vector<uint8_t> SerializeTrackFile(const TrackDocument& doc);
// Re-encodes the record slots with the tree count as key, so that the
// launcher still reads every name and time.
void PrepareRecordsForSave(TrackDocument& doc);

// A new track that passes every check: grass field with a road ring, the
// start/finish cell, one checkpoint, a house in the middle and trees of both
// kinds; the record slots hold the shipped tracks' holder with no time yet.
TrackDocument NewTrack(const std::string& textureSet);
// The holder name of a new track's record slots.
inline constexpr const char* kNewRecordHolder = "Dravo Team";

// ---- Checks ------------------------------------------------------------------

struct CheckResult {
  std::optional<shared::TrackFault> fault;  // nullopt: the race accepts the track
  std::string message;                      // in words a player understands
};
// `trianglesPerTree`: the used parts of Tree1.ini / Tree2.ini of the set.
CheckResult CheckContent(const TrackContent& content, std::array<int, 2> trianglesPerTree);
shared::TrackLayout LayoutOf(const TrackContent& content, std::array<int, 2> trianglesPerTree);

// The menu's picture of a track (a JPEG), as SaveTrack writes it.
std::vector<uint8_t> TrackPictureJpg(const std::string& name, const TrackContent& content);

// ---- The application folder --------------------------------------------------

// The texture sets: the folders of <app>/Texture that hold tree shapes
// (Tree1.ini), sorted by name.
std::vector<std::string> TextureSets(const std::filesystem::path& app);
// Triangles one tree of each kind draws with this set (0 when its file is missing).
std::array<int, 2> TreeTriangles(const std::filesystem::path& app, const std::string& textureSet);
// The tracks: the names of <app>/Maps/*.race_map, sorted.
std::vector<std::string> TrackNames(const std::filesystem::path& app);

// Empty when `name` can be a track name, else why not. A name must stay in
// Maps/ and be a file name every system the game runs on can hold.
std::string CheckTrackName(const std::string& name);
// <app>/Maps/<name>.race_map and .jpg.
std::optional<std::filesystem::path> TrackFilePath(const std::filesystem::path& app, const std::string& name);
std::optional<std::filesystem::path> TrackPicturePath(const std::filesystem::path& app, const std::string& name);

// Loads Maps/<name>.race_map; nullopt with `error` set when it cannot.
std::optional<TrackDocument> LoadTrack(const std::filesystem::path& app, const std::string& name, std::string* error);

struct SaveResult {
  bool saved = false;
  std::string message;  // why not (a failed check, a bad name, a write failure)
  std::optional<shared::TrackFault> fault;
};
// Checks the track with the race's rules; when they pass, takes the records
// from the file on the disk as it is now (when there is one: a record set
// from the menu since the track was read stays), re-keys them, writes Maps/<name>.race_map safely (new file renamed over the old)
// and the menu picture Maps/<name>.jpg.
SaveResult SaveTrack(const std::filesystem::path& app, const std::string& name, TrackDocument& doc);

}  // namespace dravo::editor
