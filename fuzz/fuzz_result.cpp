// Fuzzes the launcher's reading of a race result: the bytes are race.ini as
// the race leaves it (stage, car, scrambled best-lap block, total time, track
// path). The menu runs without a window, clock, sound or process starter, with
// scripted dialogs, on an application folder whose Maps holds a valid track, a
// track cut short after its key and one too short for a key.
//
// Besides not crashing, the reader must:
// - consume the result (race.ini is gone afterwards);
// - keep the level within 0..4;
// - never touch a file outside Maps (a copy of the track at the folder's top);
// - change at most the raced car's 16-byte record slot of a track, and only to
//   a faster record that the launcher reads back with the name the player gave.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/records/records.h"
#include "launcher/shell/dialogs.h"
#include "launcher/shell/main_menu.h"
#include "platform/system/files.h"
#include "scratch_folder.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Fixture {
  fs::path app;
  Bytes track;  // a valid track
  // Maps/<name>.race_map and their bytes before each run.
  std::vector<std::pair<std::string, Bytes>> maps;
};

const Fixture& Setup() {
  static const Fixture fixture = [] {
    Fixture f;
    f.app = dravo::fuzz::MakeScratchFolder("fuzz_result");
    fs::create_directories(f.app / "Maps");
    auto track = dravo::platform::ReadFileBytes(DRAVO_FUZZ_DIR "/fixtures/small_loop.race_map");
    if (!track || track->size() < 68) __builtin_trap();
    f.track = *track;
    f.maps = {{"Small Loop", f.track},
              {"alpine", Bytes(f.track.begin(), f.track.begin() + 70)},
              {"stub", Bytes(f.track.begin(), f.track.begin() + 19)}};
    dravo::fuzz::WriteBytes(f.app / "outside.race_map", f.track);
    return f;
  }();
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dravo;
  using namespace dravo::launcher;
  const Fixture& f = Setup();
  for (const auto& [name, bytes] : f.maps) fuzz::WriteBytes(f.app / "Maps" / (name + ".race_map"), bytes);
  std::error_code ec;
  fs::remove(f.app / "Kesh.ini", ec);  // every run starts as a first start
  fuzz::WriteBytes(f.app / "race.ini", data, size);

  LauncherState state;
  ScriptedDialogs dialogs;
  LauncherPlatform platform;
  platform.appFolder = f.app;
  platform.dialogs = &dialogs;
  MainMenu menu(state, platform, nullptr, MenuHost{});
  menu.Load();
  menu.ReadRaceResult();

  if (size > 0 && fs::exists(f.app / "race.ini")) __builtin_trap();
  if (state.progressLevel < 0 || state.progressLevel > 4) __builtin_trap();
  if (platform::ReadFileBytes(f.app / "outside.race_map") != f.track) __builtin_trap();

  const int carType = size >= 4 ? shared::Le16(Bytes(data, data + 4), 2) : 0;
  for (const auto& [name, before] : f.maps) {
    const auto after = platform::ReadFileBytes(f.app / "Maps" / (name + ".race_map"));
    if (!after || after->size() != before.size()) __builtin_trap();
    if (*after == before) continue;
    if (carType < 1 || carType > 3) __builtin_trap();
    const size_t slot = static_cast<size_t>(shared::RecordSlotOffset[carType - 1]);
    for (size_t i = 0; i < before.size(); ++i)
      if ((*after)[i] != before[i] && (i < slot || i >= slot + 16)) __builtin_trap();
    shared::RecordSlot old{};
    std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(slot), old.size(), old.begin());
    std::string oldName;
    int32_t oldTime = 0;
    shared::DecodeRecordSlot(old, shared::RecordSlotKey(shared::Le16(before, 18), carType), oldName, oldTime);
    const auto record = ReadRecord(f.app, "\\Maps\\" + name + ".race_map", carType);
    // ScriptedDialogs' name, and a time that beats the old record.
    if (!record || record->name != "Player" || record->time >= oldTime) __builtin_trap();
  }
  return 0;
}
