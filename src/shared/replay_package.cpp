/*
 * Turns a record lap and its labels into one checksummed block of bytes and back. Encoding refuses
 * parts outside their limits, then appends each part behind its length and closes with a CRC over
 * everything so far. Decoding goes the other way: total size and magic first, then the CRC, then
 * the version, and only after that the parts, read in file order through one moving offset. Both
 * directions use the same holder name test.
 */
#include "shared/replay_package.h"

#include <algorithm>
#include <cstring>

#include "shared/ghost_lap.h"
#include "shared/le_bytes.h"
#include "shared/replay.h"
#include "shared/track_package.h"

namespace dravo::shared {

namespace {

bool HolderNameFits(const std::string& name) {
  if (name.empty() || name.size() > MaxHolderNameBytes) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, a signed char of 0x80 or above would compare below 0x20, and names with
    // non-ASCII bytes would be refused.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Does no bounds check: the caller must know that four bytes exist from `at` on.
uint32_t U32At(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

}  // namespace

size_t MaxReplayPackageSize() {
  return 8 + 2 + 2 + MaxPackageNameBytes + 1 + MaxHolderNameBytes + 4 + MaxReplayFileSize + 4;
}

std::optional<std::vector<uint8_t>> EncodeReplayPackage(const ReplayPackage& p) {
  if (p.track.empty() || p.track.size() > MaxPackageNameBytes || !HolderNameFits(p.holder) ||
      p.replay.empty() || p.replay.size() > MaxReplayFileSize)
    return std::nullopt;
  std::vector<uint8_t> out(ReplayPackageMagic, ReplayPackageMagic + 8);
  PutLe16(out, ReplayPackageVersion);
  PutLe16(out, static_cast<uint16_t>(p.track.size()));
  out.insert(out.end(), p.track.begin(), p.track.end());
  // One length byte is enough because HolderNameFits has capped the name at MaxHolderNameBytes,
  // 12.
  out.push_back(static_cast<uint8_t>(p.holder.size()));
  out.insert(out.end(), p.holder.begin(), p.holder.end());
  PutLe32(out, static_cast<uint32_t>(p.replay.size()));
  out.insert(out.end(), p.replay.begin(), p.replay.end());
  PutLe32(out, Crc32(out));
  return out;
}

bool LooksLikeReplayPackage(std::span<const uint8_t> bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), ReplayPackageMagic, 8) == 0;
}

std::optional<ReplayPackage> DecodeReplayPackage(std::span<const uint8_t> b) {
  if (b.size() > MaxReplayPackageSize() || b.size() < 8 + 2 + 2 + 1 + 4 + 4 || !LooksLikeReplayPackage(b))
    return std::nullopt;
  // The size test above leaves at least 21 bytes, so body is at least 17 and the fixed reads at
  // offsets 8 and 9 stay inside it.
  const size_t body = b.size() - 4;
  if (U32At(b, body) != Crc32(b.first(body))) return std::nullopt;
  if ((b[8] | b[9] << 8) != ReplayPackageVersion) return std::nullopt;
  size_t at = 10;
  auto take = [&](size_t n) -> std::optional<std::span<const uint8_t>> {
    // Keeps at <= body, so the subtraction cannot wrap and no part can reach into the CRC.
    if (n > body - at) return std::nullopt;
    const auto part = b.subspan(at, n);
    at += n;
    return part;
  };
  ReplayPackage p;
  const auto trackLength = take(2);
  if (!trackLength) return std::nullopt;
  const size_t n = (*trackLength)[0] | (*trackLength)[1] << 8;
  if (n == 0 || n > MaxPackageNameBytes) return std::nullopt;
  const auto track = take(n);
  if (!track) return std::nullopt;
  p.track.assign(track->begin(), track->end());
  const auto holderLength = take(1);
  if (!holderLength) return std::nullopt;
  const auto holder = take((*holderLength)[0]);
  if (!holder) return std::nullopt;
  p.holder.assign(holder->begin(), holder->end());
  if (!HolderNameFits(p.holder)) return std::nullopt;
  const auto replayLength = take(4);
  if (!replayLength) return std::nullopt;
  const size_t r = U32At(*replayLength, 0);
  if (r == 0 || r > MaxReplayFileSize) return std::nullopt;
  const auto replay = take(r);
  // A matching CRC does not rule out spare bytes between the replay and the CRC, so the parts must
  // end exactly at body.
  if (!replay || at != body) return std::nullopt;
  p.replay.assign(replay->begin(), replay->end());
  return p;
}

}  // namespace dravo::shared
