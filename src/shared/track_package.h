// A track package: one file ("<name>.dravo-track") that carries a player's
// track to another player: the track file, its menu picture and, when the
// sender chose, the ghosts of its records. This is the codec only (bytes to
// package and back, no file system); reading one from a file someone sent
// and putting its parts into Maps/ is the track editor model's import.
//
// File (little-endian, no padding):
//   0  8  magic "DRVTRACK"
//   8  2  version (1)
//  10  2  name length N (1..MaxPackageNameBytes)
//  12  N  the track's name, as its file in Maps/ is called without
//         ".race_map" (bytes as sent: the importer checks them)
//      4  track size T (1..MaxPackageTrackSize), then T bytes: the .race_map
//      4  picture size P (0..MaxPackagePictureSize; 0: no picture), then
//         P bytes: the menu picture, a JPEG
//      1  ghost count G (0..MaxPackageGhosts)
//      per ghost: 1 car type (1..3, every car at most once), 4 size S
//         (1..MaxGhostFileSize), then S bytes: a ghost file (ghost_lap.h)
//  end 4  CRC-32 (IEEE) of every byte before it
// Nothing may follow the CRC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/ghost_lap.h"

namespace dravo::shared {

inline constexpr char TrackPackageMagic[8] = {'D', 'R', 'V', 'T', 'R', 'A', 'C', 'K'};
inline constexpr uint16_t TrackPackageVersion = 1;
inline constexpr const char* TrackPackageExtension = ".dravo-track";

// A name as long as a file name in Maps/ can be (255 bytes less ".race_map").
inline constexpr size_t MaxPackageNameBytes = 246;
// The largest track: its header and grid (4164 bytes) and the most trees its
// 16-bit count can say (32767 records of 12 bytes) come to 397,368 bytes;
// half a mebibyte leaves room for bytes after the trees, which the race
// reads past.
inline constexpr size_t MaxPackageTrackSize = 512u << 10;
// The menu pictures are near 25 KB; a picture of 2 MiB is no menu picture.
inline constexpr size_t MaxPackagePictureSize = 2u << 20;
// One ghost for each of the three cars.
inline constexpr size_t MaxPackageGhosts = 3;
// The largest package: every part at its limit. A file larger than this is
// no package and is refused before it is read.
inline constexpr size_t MaxTrackPackageSize = 8 + 2 + 2 + MaxPackageNameBytes + 4 + MaxPackageTrackSize + 4 +
                                              MaxPackagePictureSize + 1 +
                                              MaxPackageGhosts * (1 + 4 + MaxGhostFileSize) + 4;

struct PackagedGhost {
  int carType = 0;             // 1..3, as the race counts cars
  std::vector<uint8_t> bytes;  // the ghost file as it lies in Maps/
  bool operator==(const PackagedGhost&) const = default;
};

struct TrackPackage {
  std::string name;               // "summer day"
  std::vector<uint8_t> track;     // Maps/<name>.race_map
  std::vector<uint8_t> picture;   // Maps/<name>.jpg; empty: none sent
  std::vector<PackagedGhost> ghosts;
  bool operator==(const TrackPackage&) const = default;
};

// Why bytes are no package, each with its words for a player.
enum class TrackPackageFault {
  NotAPackage,   // no magic: some other file
  NewerVersion,  // a package of a later game
  CutShort,      // ends inside a part
  Damaged,       // the checksum does not match
  BadPart,       // a size, count, name or car out of its bounds, or bytes after the end
};

struct TrackPackageRead {
  std::optional<TrackPackage> package;
  TrackPackageFault fault = TrackPackageFault::NotAPackage;  // when no package
  std::string message;  // in words a player understands, when no package
};

// Empty when `package` can be written (every part within its bounds, cars
// 1..3 each at most once), else why not.
std::string CheckTrackPackage(const TrackPackage& package);
// The file bytes of a package that passes CheckTrackPackage.
std::vector<uint8_t> EncodeTrackPackage(const TrackPackage& package);
// The package in `bytes`, or the fault; never reads outside `bytes` and
// allocates no more than the parts it has checked against their limits.
// Only the package's framing is checked: whether its track, picture and
// ghosts are what they say is the importer's to judge.
TrackPackageRead DecodeTrackPackage(std::span<const uint8_t> bytes);

}  // namespace dravo::shared
