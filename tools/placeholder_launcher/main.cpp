// Stand-in launcher: prints the race result from race.ini and deletes the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "shared/le_bytes.h"

namespace {

// Cuts down to whole hundredths: 16000 ticks give 6250, shown as 1:02.50. The product is taken in
// 64 bits because ticks * 100 overflows 32 bits above 21474836 ticks.
std::string TimeText(int32_t ticks) {
  if (ticks < 0) return "-";
  int32_t hundredths = static_cast<int32_t>(int64_t(ticks) * 100 / 256);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return text;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  fs::path app = dravo::platform::ApplicationFolder();
  auto file = dravo::platform::ResolveGamePath(app, "race.ini");
  auto bytes = file ? dravo::platform::ReadFileBytes(*file) : std::nullopt;
  // The fixed part is 24 bytes, with the stage at 0, the car at 2 and the time at 20; the track
  // name fills the rest and may be empty.
  if (!bytes || bytes->size() < 24) {
    std::printf("Dravo: no race result. Start a race with ./startrace --help\n");
    return 0;
  }
  const auto& b = *bytes;
  const int16_t stage = dravo::shared::Le16(b, 0);
  const int16_t car = dravo::shared::Le16(b, 2);
  std::string track(b.begin() + 24, b.end());
  std::printf("Dravo: race ended with stage %d, car %d, race time %s, track %s\n", stage, car,
              TimeText(dravo::shared::Le32(b, 20)).c_str(), track.c_str());
  std::error_code ec;
  // With an error code, a failed delete does not throw and the exit code stays 0.
  fs::remove(*file, ec);
  return 0;
}
