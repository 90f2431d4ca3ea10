// Fuzzes the track records on a track file: the bytes are Maps/t.race_map.
// For each car the record is read; a slower lap must leave the file alone and
// hand back the stored holder; a faster one must rewrite only that car's slot,
// and reading it back must give the new holder (spaces trimmed, at most 12
// characters) and the new time. The record area must also survive a re-key
// (the track editor's save after the tree count changed).
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/records/records.h"
#include "platform/system/files.h"
#include "scratch_folder.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"
#include "shared/track_rules.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = dravo::fuzz::MakeScratchFolder("fuzz_record");
    fs::create_directories(p / "Maps");
    return p;
  }();
  return folder;
}

// Names a player may type, one per car: trimming, the 12-character cut (which
// may end on a space), bytes that are no letters.
constexpr std::array<std::string_view, 3> kNames = {" Ann Lee ", "A name longer than twelve",
                                                    std::string_view("\0\xff\x80 x  ", 7)};

std::string Stored(std::string_view asked) {
  using dravo::shared::TrimSpaces;
  return std::string(TrimSpaces(TrimSpaces(asked).substr(0, 12)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dravo;
  using namespace dravo::launcher;
  const fs::path file = Folder() / "Maps" / "t.race_map";
  const Bytes original(data, data + size);
  fuzz::WriteBytes(file, original);
  const std::string path = "\\Maps\\T.RACE_MAP";  // any letter case finds it

  for (int car : {0, 4}) (void)ReadRecord(Folder(), path, car);
  for (int car = 1; car <= 3; ++car) {
    const auto stored = ReadRecord(Folder(), path, car);
    if (!stored) {
      std::string holder = "unchanged";
      if (UpdateRecord(Folder(), path, car, 0, [] { return std::string("x"); }, holder)) __builtin_trap();
      if (holder != "unchanged") __builtin_trap();
      continue;
    }
    (void)TimeToText(stored->time);
    if (stored->time < 0) __builtin_trap();  // a decoded time is never negative

    // Not faster: nothing written, the stored holder handed back.
    const Bytes before = *platform::ReadFileBytes(file);
    std::string holder;
    bool asked = false;
    auto ask = [&] {
      asked = true;
      return std::string(kNames[static_cast<size_t>(car - 1)]);
    };
    if (UpdateRecord(Folder(), path, car, stored->time, ask, holder) || asked) __builtin_trap();
    if (holder != stored->name || platform::ReadFileBytes(file) != before) __builtin_trap();
    if (stored->time == 0) continue;

    // Faster: only this car's slot changes, and it reads back as written.
    const int32_t lap = stored->time - 1;
    if (!UpdateRecord(Folder(), path, car, lap, ask, holder) || !asked) __builtin_trap();
    if (holder != kNames[static_cast<size_t>(car - 1)]) __builtin_trap();
    const Bytes after = *platform::ReadFileBytes(file);
    const size_t slot = static_cast<size_t>(shared::RecordSlotOffset[car - 1]);
    if (after.size() != before.size()) __builtin_trap();
    for (size_t i = 0; i < after.size(); ++i)
      if (after[i] != before[i] && (i < slot || i >= slot + 16)) __builtin_trap();
    const auto now = ReadRecord(Folder(), path, car);
    if (!now || now->time != lap || now->name != Stored(kNames[static_cast<size_t>(car - 1)])) __builtin_trap();
  }

  // Re-keying the record area to another tree count and back keeps every
  // name and time the first decoding gave.
  if (size >= 68) {
    std::array<uint8_t, 48> area;
    std::copy_n(original.begin() + 20, area.size(), area.begin());
    const int16_t key = shared::Le16(original, 18);
    std::array<std::string, 3> names;
    std::array<int32_t, 3> times{};
    auto decode = [&](const std::array<uint8_t, 48>& a, int16_t k, std::array<std::string, 3>& n,
                      std::array<int32_t, 3>& t) {
      for (int car = 1; car <= 3; ++car) {
        shared::RecordSlot s;
        std::copy_n(a.begin() + 16 * (car - 1), s.size(), s.begin());
        shared::DecodeRecordSlot(s, shared::RecordSlotKey(k, car), n[car - 1], t[car - 1]);
      }
    };
    decode(area, key, names, times);
    const int16_t other = static_cast<int16_t>(static_cast<uint16_t>(key) ^ 0x5A5Au);
    shared::RekeyRecordArea(area.data(), key, other);
    std::array<std::string, 3> names2;
    std::array<int32_t, 3> times2{};
    decode(area, other, names2, times2);
    if (names2 != names || times2 != times) __builtin_trap();
  }
  return 0;
}
