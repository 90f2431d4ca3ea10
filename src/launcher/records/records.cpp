#include "launcher/records/records.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "shared/le_bytes.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"

namespace dravo::launcher {

namespace {

namespace fs = std::filesystem;

constexpr size_t TrackKeyOffset = 18;

std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The track file of `trackPath` below the application folder, or nullopt for
// a path that is no track of Maps\.
std::optional<fs::path> TrackFile(const fs::path& appFolder, std::string_view trackPath) {
  if (!IsTrackPathInsideMaps(trackPath)) return std::nullopt;
  return platform::ResolveGamePath(appFolder, trackPath);
}

struct SlotPlace {
  int16_t key;
  size_t offset;
};

// Where car 1..3's slot lies in `bytes` and its key; nullopt when the file is
// too short to hold it.
std::optional<SlotPlace> FindSlot(const std::vector<uint8_t>& bytes, int car) {
  if (car < 1 || car > 3) return std::nullopt;
  const size_t offset = static_cast<size_t>(shared::RecordSlotOffset[car - 1]);
  if (bytes.size() < offset + sizeof(shared::RecordSlot) || bytes.size() < TrackKeyOffset + 2) return std::nullopt;
  return SlotPlace{shared::RecordSlotKey(shared::Le16(bytes, TrackKeyOffset), car), offset};
}

}  // namespace

std::optional<TrackRecord> ReadRecord(const fs::path& appFolder, std::string_view trackPath, int car) {
  auto file = TrackFile(appFolder, trackPath);
  if (!file) return std::nullopt;
  auto bytes = platform::ReadFileBytes(*file);
  if (!bytes) return std::nullopt;
  auto place = FindSlot(*bytes, car);
  if (!place) return std::nullopt;
  shared::RecordSlot slot{};
  std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(place->offset), slot.size(), slot.begin());
  TrackRecord record;
  shared::DecodeRecordSlot(slot, place->key, record.name, record.time);
  return record;
}

RecordUpdate UpdateRecord(const fs::path& appFolder, std::string_view trackPath, int car, int32_t lapTime,
                          const std::function<std::string()>& askName, std::string& recordHolder) {
  auto stored = ReadRecord(appFolder, trackPath, car);
  if (!stored) return {};
  recordHolder = stored->name;
  if (lapTime >= stored->time) return {};

  recordHolder = askName ? askName() : std::string();
  // The key is read again: the slot is written for the file as it is now.
  auto file = TrackFile(appFolder, trackPath);
  auto bytes = file ? platform::ReadFileBytes(*file) : std::nullopt;
  auto place = bytes ? FindSlot(*bytes, car) : std::nullopt;
  if (!place) return {false, platform::WriteResult{std::make_error_code(std::errc::no_such_file_or_directory)}};
  const shared::RecordSlot slot = shared::EncodeRecordSlot(recordHolder, lapTime, place->key);
  auto written = platform::OverwriteFileBytes(*file, place->offset, std::vector<uint8_t>(slot.begin(), slot.end()));
  if (!written) return {false, written};
  return {true, std::nullopt};
}

bool IsTrackPathInsideMaps(std::string_view trackPath) {
  std::vector<std::string_view> parts = PathParts(trackPath);
  // One leading separator is the game's way of saying "the application
  // folder"; two would be a network share.
  if (!parts.empty() && parts.front().empty()) parts.erase(parts.begin());
  if (parts.size() != 2) return false;
  if (shared::LowerAscii(parts[0]) != "maps") return false;
  const std::string_view name = parts[1];
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 32 || c == ':' || c == 127;
  });
}

}  // namespace dravo::launcher
