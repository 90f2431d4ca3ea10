// LoadTrack on a full 64 x 64 track with 300 trees.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "race/world/track.h"

namespace {

namespace fs = std::filesystem;

// Builds a small game folder on disk and times LoadTrack reading it again and again into the same
// Race. FullTrack composes the track file byte by byte, and Folder writes it next to a texture
// list and two tree shape files, then deletes everything when the benchmark returns. The counts
// are checked after the loop, so a track that was read differently is reported as an error and not
// as a time.
void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the bits of the float and writes the lowest byte first whatever the machine's byte order:
// 1.0f, or 0x3F800000, becomes 00 00 80 3F.
void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
}

// Every cell used: a ring road every eighth row and column, checkpoints on it,
// one arrow, buildings in blocks, diagonals, grass elsewhere; 300 trees.
std::vector<uint8_t> FullTrack() {
  // The name is padded with spaces to 16 bytes. The same name is used in texture.ini and for the
  // folder under Texture.
  std::vector<uint8_t> out(16, ' ');
  std::memcpy(out.data(), "bench", 5);
  out.push_back(3), out.push_back(0);                   // fog level
  // Low byte first: 300 is 0x012C, so 2C then 01. It must match the number of trees written below.
  out.push_back(300 & 0xFF), out.push_back(300 >> 8);  // tree count
  out.resize(out.size() + 48, 0);
  for (int row = 0; row < 64; ++row)
    for (int c = 0; c < 64; ++c) {
      uint8_t code = 1;
      // On the roads, code 3 goes where row + column is a multiple of 24, such as (0, 24) or (8,
      // 16); other road cells get 2.
      if (row % 8 == 0 || c % 8 == 0) code = (row + c) % 24 == 0 ? 3 : 2;
      else if (row % 8 >= 3 && row % 8 <= 5 && c % 8 >= 3 && c % 8 <= 5) code = static_cast<uint8_t>(12 + (row + c) % 4);
      else if ((row * 7 + c) % 13 == 0) code = static_cast<uint8_t>(8 + c % 4);
      // Cell (0, 0) would otherwise get code 3, as its sum is 0.
      if (row == 0 && c == 0) code = 6;
      out.push_back(code);
    }
  for (int t = 0; t < 300; ++t) {
    const uint32_t kind = t % 2;
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(kind >> (8 * b)));
    // The cell index runs from 1 to 62, keeping trees off the border cells. Tree 1 gets 17 * 38 +
    // 8.5 = 654.5 here and 17 * 54 + 4 = 922 below.
    PutFloat(out, 17.0f * (1 + (t * 37) % 62) + 8.5f);
    PutFloat(out, 17.0f * (1 + (t * 53) % 62) + 4.0f);
  }
  return out;
}

struct Folder {
  // The process id keeps runs at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("dravo_bench_track_" + std::to_string(::getpid()));
  Folder() {
    fs::create_directories(root / "Maps");
    fs::create_directories(root / "Texture" / "bench");
    Write(root / "Maps" / "bench.race_map", FullTrack());
    const std::string ini = "bench,8421504\r\n";
    Write(root / "Texture" / "texture.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    std::vector<uint8_t> shape(528, 0);
    // The 528 bytes are eight parts of 66; only the first byte of each is set.
    for (int part = 0; part < 8; ++part) shape[66 * part] = 1;
    Write(root / "Texture" / "bench" / "Tree1.ini", shape);
    Write(root / "Texture" / "bench" / "Tree2.ini", shape);
  }
  ~Folder() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_LoadTrack(benchmark::State& state) {
  Folder folder;
  auto race = std::make_unique<dravo::race::Race>();
  race->platform.appFolder = folder.root;
  race->settings.trackPath = folder.root / "Maps" / "bench.race_map";
  for (auto _ : state) {
    dravo::race::LoadTrack(*race);
    benchmark::DoNotOptimize(race->track.counts);
  }
  // Exactly 300 obstacles after many loads also shows that each load replaces the previous list.
  // The single arrow cell counts as two triangles.
  if (race->track.obstacles.size() != 300 || race->track.counts.arrow != 2)
    state.SkipWithError("the bench track did not load as intended");
}
BENCHMARK(BM_LoadTrack)->Unit(benchmark::kMicrosecond);

}  // namespace
