// The .race_map reader. Layout (little-endian): texture set name (16 bytes,
// space padded), fog level (int16), TrackKey (int16, also the number of tree
// records), three 16-byte record slots (the launcher's), 64 rows of 64 cell
// bytes with the highest grid row first, then 12-byte tree records (kind
// int32, x float32, z float32; 17 units per cell). A missing or short file
// reads as zeros past its end: the track checks reject what it gives.
#include "race/world/track.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "race/core/race_types.h"
#include "shared/medals.h"
#include "shared/settings_line.h"
#include "shared/splitmix.h"

namespace dravo::race {

namespace fs = std::filesystem;

namespace {

// Reads a byte buffer front to back; everything past the end reads as 0.
class ZeroPaddedReader {
 public:
  explicit ZeroPaddedReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint8_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : (++at_, uint8_t{0}); }
  void Skip(size_t n) { at_ += n; }
  int16_t Int16() {
    uint16_t lo = Byte(), hi = Byte();
    return static_cast<int16_t>(lo | hi << 8);
  }
  int32_t Int32() {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= uint32_t{Byte()} << (8 * b);
    return static_cast<int32_t>(v);
  }
  float Float32() {
    uint32_t v = static_cast<uint32_t>(Int32());
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

std::vector<uint8_t> ReadOrEmpty(const std::optional<fs::path>& file) {
  if (!file) return {};
  auto bytes = platform::ReadFileBytes(*file);
  return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

TreeShape ReadTreeShape(const std::optional<fs::path>& file) {
  const std::vector<uint8_t> bytes = ReadOrEmpty(file);
  ZeroPaddedReader in(bytes);
  TreeShape shape;
  for (TreePart& part : shape.parts) {
    part.flag = in.Int16();
    for (int field = 0; field < 5; ++field)  // x, y, z, u, v of the three corners
      for (int k = 0; k < 3; ++k) part.corner[k][field] = in.Float32();
    in.Skip(4);
  }
  return shape;
}

uint8_t RoundToByte(double v) { return static_cast<uint8_t>(std::nearbyint(v)); }

// Darkens the four ShadeMap corners around a tree at track position (x, z).
void ShadeAroundTree(ShadeMap& shade, float x, float z) {
  // Positions whose corners fall outside 0..64 are refused.
  if (!shared::TreeInsideField(x, z)) throw std::runtime_error("tree outside the track");
  const int xi = static_cast<int>(std::nearbyint(static_cast<double>(x)));
  const int zi = static_cast<int>(std::nearbyint(static_cast<double>(z)));
  const int c = xi / 17, r = zi / 17;
  const double fx = 1.0 - (xi % 17) / 16.0;
  const double fz = 1.0 - (zi % 17) / 16.0;
  auto& v = shade.v;
  v[r][c] = RoundToByte(v[r][c] * fx * fz);
  v[r][c + 1] = RoundToByte(v[r][c + 1] * (1 - fx) * fz);
  v[r + 1][c] = RoundToByte(v[r + 1][c] * fx * (1 - fz));
  v[r + 1][c + 1] = RoundToByte(v[r + 1][c + 1] * (1 - fx) * (1 - fz));
}

fs::path TextureIniPath(const fs::path& app) {
  auto path = platform::ResolveGamePath(app, "Texture\\texture.ini");
  return path ? *path : app / "Texture" / "texture.ini";
}

}  // namespace

double NextTrackRandom(TrackData& track) {
  return shared::SplitMix64Double(track.rngState);
}

void CountWallTriangles(const TrackGrid& grid, LayerCounts& counts) {
  shared::CountWallTriangles([&](int row, int column) { return grid.At(row, column); }, counts);
}

void LoadTrack(Race& race) {
  const fs::path& app = race.platform.appFolder;
  TrackData& t = race.track;
  t = TrackData{};

  // 1. Brightness: the same pattern on every load, then the generator is set for the trees.
  t.rngState = TrackShadeSeed;
  for (auto& row : t.shade.v)
    for (auto& v : row) v = RoundToByte(255.0 - 128.0 * NextTrackRandom(t));
  t.rngState = TrackTreeSeed;

  // 2-3.
  t.WorldTextureSize = race.settings.DetailWorld ? 256 : 128;
  const std::vector<uint8_t> bytes =
      race.settings.trackPath.empty() ? std::vector<uint8_t>{} : ReadOrEmpty(race.settings.trackPath);
  t.Fingerprint = shared::TrackFingerprint(bytes);
  ZeroPaddedReader in(bytes);
  std::string name(16, ' ');
  for (char& ch : name) ch = static_cast<char>(in.Byte());
  t.TextureSet = std::string(shared::TrimSpaces(name));
  // A set name that would lead out of the game folder names no folder: its
  // tree files read as empty, and the track checks reject the track.
  const auto folder = platform::ResolveGamePath(app, "Texture\\" + t.TextureSet);
  if (folder) t.TextureFolder = *folder / "";

  // 4-5.
  t.FogLevel = in.Int16();
  t.TrackKey = in.Int16();
  const int treeCount = t.TrackKey;
  in.Skip(48);

  // 6. File row r holds grid row 63 - r; the border stays 0.
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) t.grid.At(63 - i, j) = in.Byte();

  // 7-8.
  if (treeCount > 0) t.obstacles.reserve(static_cast<size_t>(treeCount));
  for (int kind = 0; kind < 2; ++kind) {
    std::optional<fs::path> file;
    if (folder) file = platform::ResolveGamePath(*folder, kind == 0 ? "Tree1.ini" : "Tree2.ini");
    t.treeShapes[kind] = ReadTreeShape(file);
  }
  const int perTree[2] = {t.treeShapes[0].TrianglesPerTree(), t.treeShapes[1].TrianglesPerTree()};

  // 9. Trees.
  for (int n = 0; n < treeCount; ++n) {
    Obstacle tree;
    tree.Kind = in.Int32();
    tree.X = in.Float32();
    tree.Z = shared::kTrackUnitsPerSide - in.Float32();
    (tree.Kind == 0 ? t.counts.tree1 : t.counts.tree2) += perTree[tree.Kind == 0 ? 0 : 1];
    ShadeAroundTree(t.shade, tree.X, tree.Z);
    t.obstacles.push_back(tree);
  }

  // 11. Brightness to 170..255, darker along the field's edge; count checkpoints.
  int checkpoints = 0;
  for (int r = 0; r <= 64; ++r)
    for (int c = 0; c <= 64; ++c) {
      uint8_t& v = t.shade.v[r][c];
      v = static_cast<uint8_t>((v + 510) / 3);
      if (r == 0 || r == 64 || c == 0 || c == 64) v = static_cast<uint8_t>(v - 64);
      if (t.grid.At(r, c) == cell::Checkpoint) ++checkpoints;
    }
  t.checkpoints.items.reserve(static_cast<size_t>(checkpoints));

  // 12-13. Layer counts and the checkpoint list.
  LayerCounts& counts = t.counts;
  counts.grass = counts.road = counts.checkpoint = counts.arrow = counts.roof = 0;
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      const uint8_t code = t.grid.At(r, c);
      shared::CountCellTriangles(code, counts);
      if (code == cell::Checkpoint)
        t.checkpoints.items.push_back({static_cast<int16_t>(c), static_cast<int16_t>(r), true});
    }
  t.checkpoints.CheckCount = static_cast<int16_t>(t.checkpoints.items.size());
  t.checkpoints.ChecksLeft = t.checkpoints.CheckCount;
  CountWallTriangles(t.grid, counts);

  // 14. Fog colour: the last line naming this set (letter case counts) wins.
  const auto ini = platform::ReadFileBytes(TextureIniPath(app));
  if (!ini) throw std::runtime_error("texture.ini cannot be opened");
  for (const auto& line : shared::SplitSettingLines(std::string(ini->begin(), ini->end()))) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    if (shared::TrimSpaces(std::string_view(line).substr(0, comma)) != t.TextureSet) continue;
    auto colour = shared::ToIntegerType<int32_t>(shared::ParsePlainNumber(line.substr(comma + 1)));
    if (!colour) throw std::runtime_error("fog colour out of range in texture.ini");
    t.FogColour = static_cast<uint32_t>(*colour);
  }
}

}  // namespace dravo::race
