// Fuzzes LoadTrack with the bytes as a .race_map file, in a game folder with a
// texture set, its tree shapes and texture.ini.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/world/track.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = dravo::fuzz::MakeScratchFolder("fuzz_track");
    fs::create_directories(p / "Maps");
    fs::create_directories(p / "Texture" / "test");
    Write(p / "Texture" / "texture.ini", "test,8421504\r\nother,1\r\n");
    std::string shape(528, '\0');
    // Sets bytes 0, 66 and 132 to 1; the rest of the 528 stay zero.
    for (int part = 0; part < 3; ++part) shape[66 * part] = 1;
    Write(p / "Texture" / "test" / "Tree1.ini", shape);
    // The first 100 bytes keep the ones at 0 and 66 but lose the one at 132, so the loader also
    // meets a shorter shape file.
    Write(p / "Texture" / "test" / "Tree2.ini", shape.substr(0, 100));
    return p;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dravo;
  const fs::path file = Folder() / "Maps" / "t.race_map";
  // Write closes its stream on return, so the whole input is in the file before LoadTrack reads
  // it.
  Write(file, std::string(reinterpret_cast<const char*>(data), size));
  auto r = std::make_unique<race::Race>();
  r->platform.appFolder = Folder();
  r->settings.trackPath = file;
  // Only std::runtime_error and types derived from it count as a refused track. Others, such as
  // std::bad_alloc or std::length_error, escape and end the run as a finding.
  try {
    race::LoadTrack(*r);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
