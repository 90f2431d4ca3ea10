// Fuzzes the track editor's document: the bytes are Maps/in.race_map of an
// application folder with one texture set. A file the editor loads must save
// and load again to the same document:
// - in memory (what SaveTrack writes, without the checks): the reloaded
//   document serializes to the same bytes, so nothing the editor keeps is lost
//   or altered by a save (bytes, not TrackContent's ==, so that a NaN tree
//   position still counts as kept);
// - after an edit that changes the tree count, every record name and time
//   still reads the same (the record area is re-keyed to the new count);
// - through SaveTrack and LoadTrack when the track passes the race's checks
//   (saved as a new file: over an existing one, its records are kept).
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "scratch_folder.h"
#include "shared/record_slot.h"
#include "track_document.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace dravo::editor;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = dravo::fuzz::MakeScratchFolder("fuzz_track_document");
    fs::create_directories(p / "Maps");
    fs::create_directories(p / "Texture" / "test");
    std::string shape(528, '\0');
    for (int part = 0; part < 3; ++part) shape[66 * part] = 1;
    dravo::fuzz::WriteBytes(p / "Texture" / "test" / "Tree1.ini", shape.data(), shape.size());
    dravo::fuzz::WriteBytes(p / "Texture" / "test" / "Tree2.ini", shape.data(), 100);
    return p;
  }();
  return folder;
}

struct Record {
  std::string name;
  int32_t time = 0;
  bool operator==(const Record&) const = default;
};

std::array<Record, 3> Records(const TrackDocument& doc) {
  std::array<Record, 3> r;
  for (int car = 1; car <= 3; ++car) {
    dravo::shared::RecordSlot slot;
    std::copy_n(doc.records.begin() + 16 * (car - 1), slot.size(), slot.begin());
    dravo::shared::DecodeRecordSlot(slot, dravo::shared::RecordSlotKey(doc.recordKey, car), r[car - 1].name,
                                    r[car - 1].time);
  }
  return r;
}

// The document written the way SaveTrack writes it, read back.
TrackDocument SavedAndReloaded(TrackDocument doc, Bytes& bytes) {
  PrepareRecordsForSave(doc);
  bytes = SerializeTrackFile(doc);
  auto again = ParseTrackFile(bytes);
  if (!again) __builtin_trap();
  return *again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dravo::fuzz::WriteBytes(Folder() / "Maps" / "in.race_map", data, size);
  std::string error;
  auto loaded = LoadTrack(Folder(), "in", &error);
  if (!loaded) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const TrackDocument& doc = *loaded;
  (void)CheckContent(doc.content, TreeTriangles(Folder(), doc.content.textureSet));

  // Saved unchanged.
  Bytes saved;
  const TrackDocument reloaded = SavedAndReloaded(doc, saved);
  if (SerializeTrackFile(reloaded) != saved) __builtin_trap();
  if (Records(reloaded) != Records(doc) || reloaded.tail != doc.tail) __builtin_trap();
  if (reloaded.content.textureSet != doc.content.textureSet || reloaded.content.cells != doc.content.cells ||
      reloaded.content.fogLevel != doc.content.fogLevel || reloaded.content.trees.size() != doc.content.trees.size())
    __builtin_trap();

  // Saved after a tree was added or taken away.
  TrackDocument edited = doc;
  if (edited.content.trees.empty())
    edited.content.trees.push_back(Tree::AtCell(0, 1.5f, 1.5f));
  else
    edited.content.trees.pop_back();
  Bytes editedBytes;
  const TrackDocument editedReloaded = SavedAndReloaded(edited, editedBytes);
  if (Records(editedReloaded) != Records(doc)) __builtin_trap();

  // Through the editor's own save when the checks let it, as a new track
  // (a save over an existing file keeps that file's records).
  std::error_code ec;
  fs::remove(Folder() / "Maps" / "out.race_map", ec);
  TrackDocument toSave = doc;
  const SaveResult result = SaveTrack(Folder(), "out", toSave);
  if (result.saved) {
    auto back = LoadTrack(Folder(), "out", &error);
    if (!back || SerializeTrackFile(*back) != SerializeTrackFile(toSave)) __builtin_trap();
    if (Records(*back) != Records(doc)) __builtin_trap();
  } else if (result.message.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
