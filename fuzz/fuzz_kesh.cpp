// Fuzzes the launcher's Kesh.ini reader: the bytes are the application
// folder's Kesh.ini. Whatever LoadSettings takes from them, saving that state
// and loading it again must give the same state: the launcher saves after
// every race, so a value that changed on that trip would change the player's
// options, keys or level behind their back.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/shell/settings.h"
#include "scratch_folder.h"
#include "shared/settings_line.h"

namespace {

namespace fs = std::filesystem;
using dravo::launcher::LauncherState;

const fs::path& Folder() {
  static const fs::path folder = dravo::fuzz::MakeScratchFolder("fuzz_kesh");
  return folder;
}

// What LoadSettings may set.
bool SameSettings(const LauncherState& a, const LauncherState& b) {
  return a.options.value == b.options.value && a.keyCodes == b.keyCodes && a.progressLevel == b.progressLevel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dravo::launcher;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto lines = dravo::shared::SplitSettingLines(text);
  for (const char* key : {"ScreenHeight", "Sens", "KeyHandBreak", "DravoLevel", ""}) (void)ReadIniValue(lines, key);

  const fs::path kesh = Folder() / "Kesh.ini";
  dravo::fuzz::WriteBytes(kesh, data, size);
  LauncherState first;
  (void)LoadSettings(first, Folder());
  // Slider values stay within their sliders whatever the file says.
  for (int o = 0; o < OptionCount; ++o)
    if (first.options.value[o] < 0 || first.options.value[o] > OptionSliderTable[o].max) __builtin_trap();
  if (first.progressLevel < 0 || first.progressLevel > 4) __builtin_trap();

  if (!SaveSettings(first, Folder())) __builtin_trap();
  LauncherState second;
  // Not asserted to succeed: a hand-brake code of 0 leaves the level
  // undecodable, in the launcher's own file as in any other.
  (void)LoadSettings(second, Folder());
  if (!SameSettings(first, second)) __builtin_trap();
  return 0;
}
