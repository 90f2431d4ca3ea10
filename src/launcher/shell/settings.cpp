#include "launcher/shell/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "launcher/records/records.h"
#include "platform/system/files.h"
#include "shared/race_ini.h"
#include "shared/settings_line.h"

namespace dravo::launcher {

namespace {

namespace fs = std::filesystem;

// Render sizes of the resolution slider 0..5; 6 is "Desktop", the screen's
// own size: no size in race.ini (0 x 0), -1 as Kesh.ini's height (a height
// no earlier file held: 0 is what a missing line reads as).
constexpr std::array<int, 7> ScreenWidths = {640, 800, 1024, 1280, 1280, 1600, 0};
constexpr std::array<int, 7> ScreenHeights = {480, 600, 768, 960, 1024, 1200, 0};
constexpr int DesktopSlider = 6;
constexpr int DesktopKeshHeight = -1;

// Kesh.ini keys of the ten key codes, in the order of LauncherState::keyCodes.
constexpr const auto& KeshKeyNames = shared::DrivingKeySettingNames;
constexpr size_t HandBrakeKey = 4;

int ScreenSize(const std::array<int, 7>& sizes, int slider) {
  return slider >= 0 && slider < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(slider)] : 0;
}

// The application folder's Kesh.ini, found in any letter case.
std::optional<fs::path> KeshIniPath(const fs::path& appFolder) {
  return platform::ResolveGamePath(appFolder, KeshIniFileName);
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

size_t FolderPathLength(const fs::path& appFolder) {
  std::string text = appFolder.string();
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  // Characters, not bytes: continuation bytes of UTF-8 sequences do not count.
  size_t length = 0;
  for (char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++length;
  return length;
}

int32_t DisguiseLevel(int level, size_t folderPathLength, uint8_t handBrakeKey) {
  // A real folder path is far too short for this to leave 32 bits; should one
  // ever be that long, the addend alone is stored, which reads back as level 0.
  const int64_t value =
      (int64_t{level} + DravoLevelAddend) * static_cast<int64_t>(folderPathLength) * handBrakeKey + DravoLevelAddend;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return DravoLevelAddend;
  return static_cast<int32_t>(value);
}

std::optional<int> UndisguiseLevel(int32_t stored, size_t folderPathLength, uint8_t handBrakeKey) {
  if (handBrakeKey == 0 || folderPathLength == 0) return std::nullopt;
  const double x = ((static_cast<double>(stored) - DravoLevelAddend) / handBrakeKey) /
                       static_cast<double>(folderPathLength) -
                   DravoLevelAddend;
  for (int level = 1; level <= 4; ++level)
    if (x == level) return level;
  return 0;
}

double ReadIniValue(const std::vector<std::string>& lines, std::string_view key) {
  auto value = shared::FindSettingValue(lines, key);
  return value ? shared::ParsePlainNumber(*value) : 0.0;
}

bool LoadSettings(LauncherState& state, const fs::path& appFolder) {
  auto path = KeshIniPath(appFolder);
  auto bytes = path ? platform::ReadFileBytes(*path) : std::nullopt;
  if (!bytes) return false;
  const std::vector<std::string> lines =
      shared::SplitSettingLines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  auto readInt32 = [&](std::string_view key) { return shared::ToIntegerType<int32_t>(ReadIniValue(lines, key)); };
  OptionSliders& o = state.options;

  // Each value is taken as soon as it is read: a bad line ends loading there.
  auto height = readInt32("ScreenHeight");
  if (!height) return false;
  int resolution = 0;
  for (size_t r = 1; r < static_cast<size_t>(DesktopSlider); ++r)
    if (*height == ScreenHeights[r]) resolution = static_cast<int>(r);
  if (*height == DesktopKeshHeight) resolution = DesktopSlider;
  o.Set(Option::Screen, resolution);

  auto bpp = readInt32("ScreenBPP");
  if (!bpp) return false;
  o.Set(Option::BPP, *bpp == 16 ? 0 : 1);

  struct Plain {
    const char* key;
    Option option;
    int divisor, offset;  // slider = value / divisor + offset
  };
  for (const Plain& p : {Plain{"HardwareTL", Option::TL, 1, 0}, Plain{"Detail", Option::Det, 1, 0},
                         Plain{"Volume", Option::Vol, 10, 0}, Plain{"Gear", Option::Gear, 1, 0},
                         Plain{"Sens", Option::Sens, 1, -1}}) {
    auto value = readInt32(p.key);
    if (!value) return false;
    const int64_t slider = int64_t{*value} / p.divisor + p.offset;
    o.Set(p.option, static_cast<int>(std::clamp<int64_t>(slider, -1, 1000)));  // the slider limits it
  }

  for (size_t k = 0; k < shared::FirstDrivingKeyCount; ++k) {
    auto code = shared::ToIntegerType<uint8_t>(ReadIniValue(lines, KeshKeyNames[k]));
    if (!code) return false;
    // 0 is no key at all: a car that cannot be driven, saved back after every
    // race. An emptied or damaged file gets the first start's key instead.
    state.keyCodes[k] = *code != 0 ? *code : DefaultKeyCodes[k];
  }

  auto stored = readInt32("DravoLevel");
  if (!stored) return false;
  auto level = UndisguiseLevel(*stored, FolderPathLength(appFolder), state.keyCodes[HandBrakeKey]);
  if (!level) return false;
  state.progressLevel = static_cast<int16_t>(*level);

  // The ghost's line came after the first seventeen: a file without it
  // shows the record's ghost, and so does a number that is no choice (as
  // the race reads it: any number but 0 showed the ghost before there were
  // choices).
  if (auto ghost = shared::FindSettingValue(lines, "Ghost")) {
    auto value = shared::ToIntegerType<int32_t>(shared::ParsePlainNumber(*ghost));
    if (!value) return false;
    o.Set(Option::Ghost, static_cast<int>(shared::GhostChoiceOfNumber(*value)));
  } else {
    o.Set(Option::Ghost, static_cast<int>(shared::GhostChoice::Record));
  }

  // The restart key's line came after the ghost's: a file without it (or with
  // 0 in it) gets the default key.
  constexpr size_t Restart = shared::RestartKeyIndex;
  state.keyCodes[Restart] = DefaultKeyCodes[Restart];
  if (auto restart = shared::FindSettingValue(lines, KeshKeyNames[Restart])) {
    auto code = shared::ToIntegerType<uint8_t>(shared::ParsePlainNumber(*restart));
    if (!code) return false;
    if (*code != 0) state.keyCodes[Restart] = *code;
  }

  // The window's line came after the restart key's: a file without it races
  // full screen.
  o.Set(Option::Window, 0);
  if (auto window = shared::FindSettingValue(lines, shared::WindowSettingName)) {
    auto value = shared::ToIntegerType<int32_t>(shared::ParsePlainNumber(*window));
    if (!value) return false;
    o.Set(Option::Window, *value);
  }
  return true;
}

std::string KeshIniText(const LauncherState& state, size_t folderPathLength) {
  const OptionSliders& o = state.options;
  std::string text;
  auto line = [&](std::string_view key, int64_t value) {
    text.append(key).append(",").append(shared::PrintNumberField(value)).append("\r\n");
  };
  line("ScreenHeight",
       o.Get(Option::Screen) == DesktopSlider ? DesktopKeshHeight : ScreenSize(ScreenHeights, o.Get(Option::Screen)));
  line("ScreenBPP", o.Get(Option::BPP) == 0 ? 16 : 32);
  line("HardwareTL", o.Get(Option::TL));
  line("Detail", o.Get(Option::Det));
  line("Volume", o.Get(Option::Vol) * 10);
  line("Gear", o.Get(Option::Gear));
  line("Sens", o.Get(Option::Sens) + 1);
  for (size_t k = 0; k < shared::FirstDrivingKeyCount; ++k) line(KeshKeyNames[k], state.keyCodes[k]);
  line("DravoLevel", DisguiseLevel(state.progressLevel, folderPathLength, state.keyCodes[HandBrakeKey]));
  line("Ghost", o.Get(Option::Ghost));
  line(KeshKeyNames[shared::RestartKeyIndex], state.keyCodes[shared::RestartKeyIndex]);
  line(shared::WindowSettingName, o.Get(Option::Window));
  return text;
}

platform::WriteResult SaveSettings(const LauncherState& state, const fs::path& appFolder) {
  auto path = KeshIniPath(appFolder);
  if (!path) return {std::make_error_code(std::errc::invalid_argument)};
  return platform::WriteFileAtomically(*path, Bytes(KeshIniText(state, FolderPathLength(appFolder))));
}

std::optional<shared::RaceIniValues> RaceSettingsValues(const LauncherState& state, const fs::path& appFolder,
                                                        const std::string& trackName) {
  const OptionSliders& o = state.options;
  shared::RaceIniValues v;
  v.trackName = trackName;
  auto record = ReadRecord(appFolder, "\\Maps\\" + trackName + ".race_map", state.selectedCar + 1);
  v.record = record ? record->time : TimeCap;
  if (state.taskMode) {
    // Only levels 0..3 have a task; at level 4 every task is won.
    if (state.progressLevel < 0 || state.progressLevel >= static_cast<int>(state.controlTimes.size()))
      return std::nullopt;
    v.controlTime = state.controlTimes[static_cast<size_t>(state.progressLevel)];
    v.lapCount = state.progressLevel + 2;
  } else {
    v.controlTime = v.record;
    v.lapCount = -1;
  }
  v.carName = state.carName;
  v.screenWidth = ScreenSize(ScreenWidths, o.Get(Option::Screen));
  v.screenHeight = ScreenSize(ScreenHeights, o.Get(Option::Screen));
  v.setupPanel = v.screenWidth == 640 ? 1 : 0;
  v.bpp = o.Get(Option::BPP) == 0 ? 16 : 32;
  v.detailWorld = v.detailSky = o.Get(Option::Det);
  v.hardwareTL = o.Get(Option::TL);
  v.keyCodes = state.keyCodes;
  v.carType = state.selectedCar + 1;
  v.autoGear = 1 - o.Get(Option::Gear);
  v.sens = shared::SensitivityForSlider(o.Get(Option::Sens));
  v.soundVol = o.Get(Option::Vol) * 10;
  v.ghost = o.Get(Option::Ghost);
  v.window = o.Get(Option::Window);
  return v;
}

std::optional<std::string> RaceSettingsText(const LauncherState& state, const fs::path& appFolder,
                                            const std::string& trackName, int secondsOfDay,
                                            shared::ReplayToWatch replay) {
  auto values = RaceSettingsValues(state, appFolder, trackName);
  if (!values) return std::nullopt;
  values->replay = replay;
  return shared::FormatRaceIni(*values, secondsOfDay);
}

platform::WriteResult WriteRaceSettings(const LauncherState& state, const fs::path& appFolder,
                                        const std::string& trackName, int secondsOfDay,
                                        shared::ReplayToWatch replay) {
  auto text = RaceSettingsText(state, appFolder, trackName, secondsOfDay, replay);
  if (!text) return {std::make_error_code(std::errc::invalid_argument)};
  auto path = platform::ResolveGamePath(appFolder, shared::RaceIniFileName);
  if (!path) return {std::make_error_code(std::errc::invalid_argument)};
  return platform::WriteFileAtomically(*path, Bytes(*text));
}

}  // namespace dravo::launcher
