#include "launcher/records/records.h"

#include <algorithm>
#include <vector>

#include "platform/system/files.h"
#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/record_slot.h"
#include "shared/settings_line.h"

namespace dravo::launcher {

namespace {

namespace fs = std::filesystem;

constexpr size_t TrackKeyOffset = 18;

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

std::optional<int16_t> ReadTrackKey(const fs::path& appFolder, std::string_view trackPath) {
  auto file = TrackFile(appFolder, trackPath);
  auto bytes = file ? platform::ReadFileBytes(*file) : std::nullopt;
  // The record area ends with car 3's slot.
  const size_t recordAreaEnd = static_cast<size_t>(shared::RecordSlotOffset[2]) + sizeof(shared::RecordSlot);
  if (!bytes || bytes->size() < recordAreaEnd) return std::nullopt;
  return shared::Le16(*bytes, TrackKeyOffset);
}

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

bool IsTrackPathInsideMaps(std::string_view trackPath) { return shared::FileDirectlyInMaps(trackPath).has_value(); }

}  // namespace dravo::launcher
