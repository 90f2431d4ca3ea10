// Fuzzes the import of a track file someone sent: the bytes are a
// .dravo-track file, judged and imported into the Maps/ of a scratch
// application folder with one texture set ("alpine"), as `dravo --import`
// does. What must hold for any bytes:
// - a refusal always says why;
// - (the import is fed the bytes with their checksum made right, so that
//   mutations reach the checks behind it)
// - bytes the codec reads encode back to exactly themselves (nothing of a
//   package is lost or made up);
// - an accepted file imports under the free name offered, and only new files
//   appear, all directly in Maps/ and of that name: the track byte for byte
//   as sent, its picture, at most one ghost per car;
// - a second import of the same file clashes with the first and is offered
//   another name, and the first import's files stay as they were.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "scratch_folder.h"
#include "shared/ghost_lap.h"
#include "shared/track_package.h"
#include "track_document.h"
#include "track_sharing.h"

namespace {

namespace fs = std::filesystem;
using namespace dravo::editor;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = dravo::fuzz::MakeScratchFolder("fuzz_track_package");
    fs::create_directories(p / "Maps");
    fs::create_directories(p / "Texture" / "alpine");
    std::string shape(528, '\0');
    for (int part = 0; part < 3; ++part) shape[66 * part] = 1;
    dravo::fuzz::WriteBytes(p / "Texture" / "alpine" / "Tree1.ini", shape.data(), shape.size());
    dravo::fuzz::WriteBytes(p / "Texture" / "alpine" / "Tree2.ini", shape.data(), shape.size());
    return p;
  }();
  return folder;
}

std::set<std::string> MapsFiles() {
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(Folder() / "Maps")) {
    if (!e.is_regular_file() || e.is_symlink()) __builtin_trap();  // only plain files are ever made
    files.insert(e.path().filename().string());
  }
  return files;
}

void Clear() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Folder() / "Maps")) fs::remove_all(e.path(), ec);
}

// Every file an import under `name` may add: its track, picture and ghosts.
bool BelongsTo(const std::string& file, const std::string& name) {
  if (file == name + ".race_map" || file == name + ".jpg") return true;
  for (const char* car : {"Arrow", "Spider", "Vulcan"}) {
    const auto ghost = dravo::shared::GhostFileNamesFor("\\Maps\\" + name + ".race_map", car);
    if (ghost && "Maps/" + file == ghost->ghost) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> raw(data, data + size);
  const auto rawRead = dravo::shared::DecodeTrackPackage(raw);
  if (rawRead.package) {
    if (dravo::shared::EncodeTrackPackage(*rawRead.package) != raw) __builtin_trap();
  } else if (rawRead.message.empty()) {
    __builtin_trap();
  }
  // The import goes on with the checksum made right: a mutation almost never
  // keeps the CRC, and the import's own checks (name, track, rules, ghosts)
  // lie behind it.
  std::vector<uint8_t> bytes = raw;
  if (bytes.size() >= 4) {
    const uint32_t crc = dravo::shared::Crc32(std::span(bytes).first(bytes.size() - 4));
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  const auto read = dravo::shared::DecodeTrackPackage(bytes);

  Clear();
  const fs::path file = Folder() / "in.dravo-track";
  dravo::fuzz::WriteBytes(file, bytes);
  const ImportCheck check = CheckTrackImportFile(Folder(), file);
  if (!check.package) {
    if (check.message.empty()) __builtin_trap();
    if (!MapsFiles().empty()) __builtin_trap();  // judging writes nothing
    return 0;
  }
  if (!read.package || check.clash || check.freeName != check.name) __builtin_trap();
  const ImportResult first = ImportTrack(Folder(), check, check.freeName);
  if (!first.imported) return 0;  // a write failure (said in the message) is no fault of the bytes
  const std::set<std::string> after = MapsFiles();
  if (after.size() > 2 + dravo::shared::MaxPackageGhosts) __builtin_trap();
  for (const std::string& f : after)
    if (!BelongsTo(f, first.name)) __builtin_trap();
  const auto track = dravo::platform::ReadFileBytes(Folder() / "Maps" / (first.name + ".race_map"));
  if (!track || *track != check.package->track) __builtin_trap();

  // The same file again: a clash, another name, the first import untouched.
  const ImportCheck again = CheckTrackImportFile(Folder(), file);
  if (!again.package || !again.clash || again.freeName == first.name) __builtin_trap();
  if (ImportTrack(Folder(), again, first.name).imported) __builtin_trap();
  const ImportResult second = ImportTrack(Folder(), again, again.freeName);
  if (second.imported) {
    const auto kept = dravo::platform::ReadFileBytes(Folder() / "Maps" / (first.name + ".race_map"));
    if (!kept || *kept != *track) __builtin_trap();
  }
  return 0;
}
