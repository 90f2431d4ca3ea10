// Fuzzes the settings-line reader: the number parser, FindSetting for every
// key type, and ReadRaceSettings on the bytes as race.ini.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "race/core/settings.h"
#include "scratch_folder.h"
#include "shared/launch_stamp.h"
#include "shared/settings_line.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  // The static is built on the first call only, so later inputs in the same process reuse the
  // folder and just overwrite race.ini in it.
  static const fs::path folder = [] {
    fs::path p = dravo::fuzz::MakeScratchFolder("fuzz_settings");
    fs::create_directories(p / "Maps");
    return p;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dravo;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)shared::ParsePlainNumber(text);
  const auto lines = shared::SplitSettingLines(text);
  std::string s;
  int16_t i16;
  int32_t i32;
  uint8_t u8;
  float f;
  bool b;
  // Each read gets its own try block: a SettingReadError from one key ends that read alone, and
  // the keys after it are still looked up. An exception of another type escapes and stops the
  // fuzzer.
  auto attempt = [](auto&& read) {
    try {
      read();
    } catch (const race::SettingReadError&) {
    }
  };
  attempt([&] { race::FindSetting(lines, "MapFileName", s); });
  attempt([&] { race::FindSetting(lines, "ScreenWidth", i16); });
  attempt([&] { race::FindSetting(lines, "Record", i32); });
  attempt([&] { race::FindSetting(lines, "KeyAcsel", u8); });
  attempt([&] { race::FindSetting(lines, "Sens", f); });
  attempt([&] { race::FindSetting(lines, "AutoGear", b); });
  attempt([&] { race::FindSetting(lines, "Dravo", i32); });
  (void)shared::CheckLaunchStamp(i32, shared::LinesCoveredByStamp(lines), 1000);

  {
    // The enclosing block closes the stream, and so flushes it, before ReadRaceSettings opens the
    // file. Truncating keeps the tail of a longer earlier input out of this one.
    std::ofstream out(Folder() / "race.ini", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // A new Race for each input, so that no setting carries over and a failing input reproduces by
  // itself.
  race::Race r;
  r.platform.appFolder = Folder();
  try {
    race::ReadRaceSettings(r);
  } catch (const race::SettingsFileMissing&) {
  } catch (const race::SettingReadError&) {
  }
  return 0;
}
