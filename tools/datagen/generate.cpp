/*
 * Builds the game's data folder in two stages. Generate first compiles the track sources one after
 * another, noting the texture sets they use, then queues the remaining pictures, meshes, sounds
 * and icons as jobs that RunJobs spreads over a few threads. The jobs share the OutputDir objects,
 * whose counts end up in the report. The texture set names are checked and the texture ini written
 * only after the jobs have ended.
 */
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
#include "menu_art.h"
#include "shared/mesh_scramble.h"
#include "sounds.h"
#include "textures.h"
#include "track.h"
#include "track_picture.h"

namespace dravo::datagen {
namespace {

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Car meshes go out scrambled, as the programs that load them expect them on
// disk (they unscramble in memory and never write the file).
void WriteCarMesh(OutputDir& out, const std::string& relative, const Bytes& plain) {
  // ScrambleInPlace alters its buffer, so it works on a copy; if it fails, nothing is written.
  Bytes scrambled = plain;
  if (!mesh::ScrambleInPlace(scrambled)) throw std::runtime_error(relative + ": a car mesh too short to scramble");
  out.Write(relative, scrambled);
}

// Debian's older fonts-liberation package keeps the same files in .../liberation.
std::filesystem::path LiberationFolder(const std::filesystem::path& wanted) {
  const auto older = wanted.parent_path() / "liberation";
  if (!std::filesystem::exists(wanted) && std::filesystem::exists(older)) return older;
  return wanted;
}

// Runs independent jobs on the machine's cores; the first failure is passed on.
void RunJobs(const std::vector<std::function<void()>>& jobs) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      // An exception leaving a thread would end the program, so it is stored instead; the other
      // jobs still run, and later failures are dropped.
      try {
        jobs[i]();
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0, which becomes 1. The calling thread works too, so n = 4
  // starts three threads.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < n; ++i) threads.emplace_back(worker);
  worker();
  // Joining comes first: jobs refer to the caller's locals, and failure is read below without the
  // lock.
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
  // Directory order is unspecified; sorting keeps the build and report order stable.
  std::sort(sources.begin(), sources.end());
  std::set<std::string> usedSets;
  for (const auto& p : sources) {
    TrackSource t = ParseTrack(ReadText(p), p.filename().string());
    const std::string file = "Maps/" + t.name + ".race_map";
    Bytes old;
    // CompileTrack takes the previous map's bytes, so they must be read before Write replaces
    // them.
    out.Read(file, old);
    out.Write(file, CompileTrack(t, old));
    out.Write("Maps/" + t.name + ".jpg", TrackPicture(t).Jpg(92));
    usedSets.insert(t.textureSet);
    report.tracks.push_back(t.name);
  }

  // Texture sets, dashboard pictures, cars and sounds: each file depends only
  // on its own recipe, so they are made side by side.
  std::vector<std::function<void()>> jobs;
  for (const TextureSetInfo& s : TextureSets())
    jobs.push_back([&out, name = s.name] { WriteTextureSet(out, name); });
  jobs.push_back([&] { out.Write("Texture/Font.png", MakeFontPicture(o.fonts.string()).Png()); });
  jobs.push_back([&] { out.Write("Texture/Analog.png", MakeAnalogPicture(o.fonts.string()).Png()); });
  jobs.push_back([&] { out.Write("Texture/Blick.jpg", MakeBlick("alpine", 256).Jpg()); });
  // Being one job, the meshes are written only after WriteCars has finished.
  jobs.push_back([&] {
    WriteCars(out);
    for (const CarInfo& car : Cars()) WriteCarMesh(out, "Cars/" + car.name + ".x", MakeCarMesh(car));
  });
  jobs.push_back([&] { WriteSounds(out); });
  jobs.push_back([&] {
    WriteMenuArt(out, MenuFontFolders{o.fonts, LiberationFolder(o.liberationFonts), o.comicFonts});
  });
  // Made even when o.icons is empty, so its zero counts can be added below; like out, it must
  // outlive RunJobs.
  OutputDir icons(o.icons);
  if (!o.icons.empty())
    jobs.push_back([&] {
      WriteDesktopIcons(icons, MenuFontFolders{o.fonts, LiberationFolder(o.liberationFonts), o.comicFonts},
                        o.iconName);
    });
  RunJobs(jobs);
  // An unknown set stops the run before the ini is written, although the maps and the jobs' files
  // have been handled by then.
  for (const std::string& s : usedSets) {
    bool known =
        std::any_of(TextureSets().begin(), TextureSets().end(), [&](auto& i) { return i.name == s; });
    if (!known) throw std::runtime_error("a track uses the unknown texture set " + s);
  }
  WriteTextureIni(out);

  report.written = out.written() + icons.written();
  report.unchanged = out.unchanged() + icons.unchanged();
  return report;
}

}  // namespace dravo::datagen
