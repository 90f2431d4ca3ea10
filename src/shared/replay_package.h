// A sent lap: one file ("<name>.dravo-replay") that carries the replay of a
// record lap to another player, with what the replay itself does not say:
// which of the sender's tracks it was driven on and who holds the record.
// The receiver proves the lap by playing it again on their own copy of the
// track (which must be the same layout) before it becomes a ghost; the
// replay inside is the file format of shared/replay.h, whole.
//
// File (little-endian, no padding):
//   0  8  magic "DRVRPLAP"
//   8  2  version (1)
//  10  2  track name length N (1..MaxPackageNameBytes), then N bytes: the
//         track as its file in Maps/ is called without ".race_map"
//      1  holder name length H (1..MaxHolderNameBytes), then H bytes: the
//         record holder's name as the record keeps it (no control characters)
//      4  replay size R (1..MaxReplayFileSize), then R bytes: a replay file
//  end 4  CRC-32 (IEEE) of every byte before it
// Nothing may follow the CRC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dravo::shared {

inline constexpr char ReplayPackageMagic[8] = {'D', 'R', 'V', 'R', 'P', 'L', 'A', 'P'};
inline constexpr uint16_t ReplayPackageVersion = 1;
inline constexpr const char* ReplayPackageExtension = ".dravo-replay";
// A record keeps a name of at most 12 characters.
inline constexpr size_t MaxHolderNameBytes = 12;

struct ReplayPackage {
  std::string track;            // the sender's track name
  std::string holder;           // the record holder
  std::vector<uint8_t> replay;  // a replay file, not decoded here
  bool operator==(const ReplayPackage&) const = default;
};

// The file bytes; nullopt when a part is outside its limits (an empty or too
// long track or holder name, a control character in the holder's name, an
// empty or too large replay).
std::optional<std::vector<uint8_t>> EncodeReplayPackage(const ReplayPackage& package);
// The package of a file; nullopt for anything but a whole, undamaged file of
// this version within every limit. The replay bytes are only carried: decode
// them with DecodeReplay. Never reads outside `bytes`.
std::optional<ReplayPackage> DecodeReplayPackage(std::span<const uint8_t> bytes);
// Whether `bytes` begin as a replay package does (the magic), whole or not:
// tells a sent lap from a sent track before either is read.
bool LooksLikeReplayPackage(std::span<const uint8_t> bytes);

// The largest package file a reader accepts.
size_t MaxReplayPackageSize();

}  // namespace dravo::shared
