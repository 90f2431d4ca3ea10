// Stand-in launcher: prints the race result from race.ini and deletes the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace {

int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                              uint32_t(b[at + 3]) << 24);
}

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
  if (!bytes || bytes->size() < 24) {
    std::printf("Dravo: no race result. Start a race with ./startrace --help\n");
    return 0;
  }
  const auto& b = *bytes;
  int16_t stage = static_cast<int16_t>(b[0] | b[1] << 8);
  int16_t car = static_cast<int16_t>(b[2] | b[3] << 8);
  std::string track(b.begin() + 24, b.end());
  std::printf("Dravo: race ended with stage %d, car %d, race time %s, track %s\n", stage, car,
              TimeText(Le32(b, 20)).c_str(), track.c_str());
  std::error_code ec;
  fs::remove(*file, ec);
  return 0;
}
