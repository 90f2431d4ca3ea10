#include "generate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "cars.h"
#include "common.h"
#include "hud.h"
#include "shared/mesh_scramble.h"
#include "sounds.h"
#include "textures.h"
#include "track.h"

namespace dravo::datagen {
namespace {

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A top view of the track for the launcher's track picture (256 x 192).
Image TrackPicture(const TrackSource& t) {
  Image img(256, 192, Rgb(0x1A2230));
  const float cell = 2.9f, x0 = 128 - 32 * cell, y0 = 96 - 32 * cell;
  TileNoise n(HashString(t.name + "picture"));
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) {
      int c = t.grid[row][col];
      float px = x0 + col * cell, py = y0 + (kGrid - 1 - row) * cell;
      Colour grass = t.textureSet == "desert" ? Rgb(0xC8A468)
                     : t.textureSet == "frost" ? Rgb(0xDDE6F0)
                     : t.textureSet == "autumn" ? Rgb(0x8A7A34)
                                                : Rgb(0x4E8A34);
      Colour col0 = Rgb(0x2A3444);
      Colour road = Rgb(0x505458);
      Colour fill = c == 0 ? col0 : grass;
      if (c == 2) fill = road;
      if (c == 3) fill = Rgb(0xE0E040);
      if (c >= 4 && c <= 7) fill = Rgb(0xFFFFFF);
      if (c >= 12) fill = Rgb(0xB04030);
      fill = Scale(fill, 0.92f + 0.12f * n.Value(col / 64.0f, row / 64.0f, 64));
      img.FillRect(px, py, px + cell, py + cell, fill);
      if (c >= 8 && c <= 11) {
        // Road half of a diagonal cell (rows go up the picture).
        float L = px, R = px + cell, T = py, B = py + cell;
        std::vector<std::pair<float, float>> tri;
        if (c == 8) tri = {{L, B}, {L, T}, {R, T}};
        if (c == 9) tri = {{L, T}, {R, T}, {R, B}};
        if (c == 10) tri = {{R, T}, {R, B}, {L, B}};
        if (c == 11) tri = {{R, B}, {L, B}, {L, T}};
        img.FillPolygon(tri, road);
      }
    }
  for (const TreeSpot& tr : t.trees)
    img.FillCircle(x0 + tr.col * cell, y0 + (kGrid - tr.row) * cell, 1.6f, tr.kind ? Rgb(0x2A6A2A) : Rgb(0x1A4A22));
  return img;
}

// Car meshes go out plain; the race scrambles them in place on first load.
// A file that is just the scrambled form of the same mesh is left alone.
void WriteCarMesh(OutputDir& out, const std::string& relative, const Bytes& plain) {
  Bytes old;
  if (out.Read(relative, old) && !mesh::IsPlainMesh(old) && old.size() == plain.size()) {
    Bytes copy = old;
    if (mesh::ScrambleInPlace(copy) && copy == plain) {
      out.Write(relative, old);  // counted as unchanged
      return;
    }
  }
  out.Write(relative, plain);
}

// Runs independent jobs on the machine's cores; the first failure is passed on.
void RunJobs(const std::vector<std::function<void()>>& jobs) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      try {
        jobs[i]();
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < n; ++i) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

Report Generate(const Options& o) {
  OutputDir out(o.out);
  Report report;

  // Tracks: every data/tracks/*.track.
  std::vector<std::filesystem::path> sources;
  for (const auto& e : std::filesystem::directory_iterator(o.data / "tracks"))
    if (e.path().extension() == ".track") sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  std::set<std::string> usedSets;
  for (const auto& p : sources) {
    TrackSource t = ParseTrack(ReadText(p), p.filename().string());
    const std::string file = "Maps/" + t.name + ".race_map";
    Bytes old;
    out.Read(file, old);
    out.Write(file, CompileTrack(t, old));
    out.Write("Maps/" + t.name + ".jpg", TrackPicture(t).Jpg(92));
    usedSets.insert(t.textureSet);
    report.tracks.push_back(t.name);
  }

  // Texture sets, dashboard pictures, cars and sounds: each file depends only
  // on its own recipe, so they are made side by side.
  std::vector<std::function<void()>> jobs;
  for (const TextureSetInfo& s : TextureSets()) jobs.push_back([&out, name = s.name] { WriteTextureSet(out, name); });
  jobs.push_back([&] { out.Write("Texture/Font.png", MakeFontPicture(o.fonts.string()).Png()); });
  jobs.push_back([&] { out.Write("Texture/Analog.png", MakeAnalogPicture(o.fonts.string()).Png()); });
  jobs.push_back([&] { out.Write("Texture/Blick.jpg", MakeBlick("alpine", 256).Jpg()); });
  jobs.push_back([&] {
    WriteCars(out);
    for (const CarInfo& car : Cars()) WriteCarMesh(out, "Cars/" + car.name + ".x", MakeCarMesh(car));
  });
  jobs.push_back([&] { WriteSounds(out); });
  RunJobs(jobs);
  for (const std::string& s : usedSets) {
    bool known = std::any_of(TextureSets().begin(), TextureSets().end(), [&](auto& i) { return i.name == s; });
    if (!known) throw std::runtime_error("a track uses the unknown texture set " + s);
  }
  WriteTextureIni(out);

  report.written = out.written();
  report.unchanged = out.unchanged();
  return report;
}

}  // namespace dravo::datagen
