// Fuzzes the two medal files: the bytes are a track's targets file
// (Maps/t.medals) and the player's medals.txt.
// Targets: whatever is read is in rising order below the time cap, and
// written again it reads back the same. In the menu's reading a track whose
// file does not fit gives no targets.
// Medals: a file that reads is written again to the same medals (the
// launcher rewrites it with every new medal); a file that does not read gives
// no medals and is kept aside whole, never lost, and medals.txt is gone.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/records/medals.h"
#include "platform/system/files.h"
#include "scratch_folder.h"
#include "shared/medals.h"

namespace {

namespace fs = std::filesystem;
using namespace dravo;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = fuzz::MakeScratchFolder("fuzz_medals");
    fs::create_directories(p / "Maps");
    // A track file for the targets to fit: any bytes, the fingerprint decides.
    fuzz::WriteBytes(p / "Maps" / "t.race_map", std::vector<uint8_t>(200, 7));
    return p;
  }();
  return folder;
}

void Targets(std::string_view text) {
  const auto targets = shared::ParseMedalTargets(text);
  if (!targets) return;
  for (const auto& car : targets->cars) {
    if (!car) continue;
    for (size_t i = 0; i < car->target.size(); ++i) {
      if (car->target[i] <= 0 || car->target[i] >= shared::kTimeCap) __builtin_trap();
      if (i > 0 && car->target[i] < car->target[i - 1]) __builtin_trap();
    }
    (void)shared::MedalForLap(*car, car->target[0]);
  }
  if (shared::ParseMedalTargets(shared::FormatMedalTargets(*targets, "t")) != targets) __builtin_trap();
}

void TargetsInTheMenu(const uint8_t* data, size_t size) {
  fuzz::WriteBytes(Folder() / "Maps" / "t.medals", data, size);
  const uint32_t fingerprint =
      shared::TrackFingerprint(*platform::ReadFileBytes(Folder() / "Maps" / "t.race_map"));
  const auto parsed = shared::ParseMedalTargets(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int car = 0; car <= 4; ++car) {
    const auto read = launcher::ReadMedalTargets(Folder(), "T", car);
    const bool fits = parsed && parsed->track == fingerprint && car >= 1 && car <= 3 && parsed->cars[car - 1];
    if (read.has_value() != fits) __builtin_trap();
  }
}

void Medals(const uint8_t* data, size_t size) {
  const fs::path file = Folder() / launcher::MedalsFileName;
  const fs::path aside = Folder() / "medals.damaged.txt";
  std::error_code ec;
  fs::remove(aside, ec);
  fuzz::WriteBytes(file, data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = launcher::ParseMedalBook(text);

  const launcher::MedalBookLoad load = launcher::LoadMedalBook(Folder());
  if (parsed) {
    if (!load.message[0].empty() || load.book.entries() != parsed->entries()) __builtin_trap();
    if (!launcher::SaveMedalBook(load.book, Folder())) __builtin_trap();
    const launcher::MedalBookLoad again = launcher::LoadMedalBook(Folder());
    if (!again.message[0].empty() || again.book.entries() != load.book.entries()) __builtin_trap();
    // Every kept medal is one the file named, at most one per pair.
    for (const auto& e : load.book.entries())
      if (load.book.Best(e.track, e.car) != e.medal || e.medal == shared::Medal::None) __builtin_trap();
  } else {
    if (load.message[0].empty() || load.book.Count() != 0 || !load.mayWrite) __builtin_trap();
    if (fs::exists(file) || platform::ReadFileBytes(aside) != std::vector<uint8_t>(data, data + size))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Targets(std::string_view(reinterpret_cast<const char*>(data), size));
  TargetsInTheMenu(data, size);
  Medals(data, size);
  return 0;
}
