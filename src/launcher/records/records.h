// Track records: the three scrambled record slots (one per car) in the record
// area of every track file, and the launcher's time text.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/files.h"
#include "shared/race_time.h"

namespace dravo::launcher {

struct TrackRecord {
  std::string name;  // holder, spaces trimmed
  int32_t time = 0;  // 1/256 s
};

// `trackPath` is relative to the application folder and may start with "\"
// ("\Maps\alpine.race_map"), any letter case. Car 1..3. nullopt when the file
// cannot be read or is too short to hold the record area, and for a path that
// is not a track of Maps\ (see IsTrackPathInsideMaps).
std::optional<TrackRecord> ReadRecord(const std::filesystem::path& appFolder, std::string_view trackPath,
                                      int car);

// The TrackKey (record key) of the track file `trackPath` names, as above;
// nullopt when it cannot be read or is too short to hold the record area.
// A race result's best-time block is keyed with it.
std::optional<int16_t> ReadTrackKey(const std::filesystem::path& appFolder, std::string_view trackPath);

// When `lapTime` is smaller than the stored record of `car`, asks for the
// holder's name with `askName`, stores it in `recordHolder` and rewrites only
// that car's 16 bytes of the track file in place, flushed to the disk.
// Otherwise `recordHolder` gets the stored name. A path outside Maps\ is
// never read nor written.
struct RecordUpdate {
  bool rewritten = false;  // the lap is the track's new record, in the file
  // Set when the lap beat the record but could not be written: the player
  // must be told why (the track file was read, a name was asked for).
  std::optional<platform::WriteResult> failedWrite;
  explicit operator bool() const { return rewritten; }
};
RecordUpdate UpdateRecord(const std::filesystem::path& appFolder, std::string_view trackPath, int car,
                          int32_t lapTime, const std::function<std::string()>& askName, std::string& recordHolder);

// The time text both programs show a race time in.
using shared::TimeToText;

// True when a track path taken from a race result names a file directly in
// Maps\ of the application folder: no "..", no absolute path, no drive
// letter, nothing deeper.
bool IsTrackPathInsideMaps(std::string_view trackPath);

}  // namespace dravo::launcher
