/*
 * Stores a lap as car poses taken at regular steps, reads it back and finds the pose for any step
 * between them. GhostPoseCount and GhostPoseStep fix which step a pose belongs to, and the decoder
 * and GhostPoseAt both rely on that rule. DecodeGhostLap hands out a lap only when size, checksum
 * and values all agree, whereas EncodeGhostLap writes what it is given. The file names for a track
 * and car are made here too.
 */
#include "shared/ghost_lap.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <cmath>
#include <cstring>

#include "shared/le_bytes.h"
#include "shared/race_ini.h"
#include "shared/race_time.h"
#include "shared/settings_line.h"

namespace dravo::shared {

namespace {

constexpr char Magic[8] = {'D', 'R', 'V', 'G', 'H', 'O', 'S', 'T'};
constexpr size_t FloatsPerPose = 9;

// Generous bounds of a pose a race can produce: the field is 128 units
// across, angles stay within a few turns. A value past them is damage.
constexpr float FieldLimit = 80.0f;
constexpr float HeightLimit = 16.0f;
constexpr float AngleLimit = 64.0f;

// This order is the order in the file. PoseOf and the index tests in Usable must follow any
// change.
std::array<float, FloatsPerPose> Fields(const GhostPose& p) {
  return {p.x, p.y, p.z, p.heading, p.pitch, p.roll, p.wheelSpinFront, p.wheelSpinRear, p.steer};
}

GhostPose PoseOf(const std::array<float, FloatsPerPose>& f) {
  return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
}

bool Usable(const std::array<float, FloatsPerPose>& f) {
  for (size_t i = 0; i < f.size(); ++i) {
    // Must come before the limit test: a NaN compares false with everything and would pass it.
    if (!std::isfinite(f[i])) return false;
    const float limit = i == 0 || i == 2 ? FieldLimit : (i == 1 ? HeightLimit : AngleLimit);
    if (std::fabs(f[i]) > limit) return false;
  }
  return true;
}

uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  // Each byte is widened before its shift; as a plain int, a high top byte would be shifted into
  // the sign bit. Span indexing checks no bounds, so callers test the size first.
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
float F32(std::span<const uint8_t> b, size_t at) {
  const uint32_t v = U32(b, at);
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

constexpr float Pi = 3.14159265f;

// `from` + t * (the shorter way round from `from` to `to`).
float TurnBetween(float from, float to, float t) {
  // remainder brings the difference to between -Pi and Pi. From 3.0 to -3.0 it is -6.0, which
  // becomes 0.283, so halfway is 3.14 and not 0. The result may lie beyond Pi.
  float d = std::remainder(to - from, 2 * Pi);
  return from + t * d;
}

}  // namespace

size_t GhostPoseCount(uint32_t lapSteps, uint16_t ticksPerPose) {
  // One pose at step 0, one per full interval, and one for the lap's end if it falls between. 100
  // steps at 8 per pose give 12 + 1 + 1 = 14; 96 steps give 13. `ticksPerPose` must not be 0.
  return lapSteps / ticksPerPose + 1 + (lapSteps % ticksPerPose != 0 ? 1 : 0);
}

uint32_t GhostPoseStep(const GhostLap& lap, size_t index) {
  // Multiplied in 64 bits so a large index cannot wrap. For 100 steps at 8 per pose, index 13
  // would be step 104 and is held at 100.
  const uint64_t step = uint64_t{index} * lap.ticksPerPose;
  return static_cast<uint32_t>(std::min<uint64_t>(step, lap.lapSteps));
}

std::vector<uint8_t> EncodeGhostLap(const GhostLap& lap) {
  std::vector<uint8_t> out;
  out.reserve(GhostHeaderSize + lap.poses.size() * GhostPoseSize + 4);
  out.insert(out.end(), std::begin(Magic), std::end(Magic));
  // The current version is written whatever lap.version says, so an old lap that is read and saved
  // again changes format.
  PutLe16(out, GhostFileVersion);
  PutLe16(out, static_cast<uint16_t>(lap.trackKey));
  PutLe16(out, static_cast<uint16_t>(lap.carType));
  PutLe16(out, lap.ticksPerPose);
  PutLe32(out, static_cast<uint32_t>(lap.lapTime));
  PutLe32(out, lap.lapSteps);
  PutLe32(out, static_cast<uint32_t>(lap.poses.size()));
  for (const GhostPose& p : lap.poses)
    for (float f : Fields(p)) PutFloat32(out, f);
  // Cut to the number the decoder accepts; a longer list would make the file unreadable.
  const size_t checkpoints = std::min(lap.checkpoints.size(), MaxGhostCheckpoints);
  PutLe16(out, static_cast<uint16_t>(checkpoints));
  for (size_t i = 0; i < checkpoints; ++i) {
    PutLe16(out, lap.checkpoints[i].checkpoint);
    PutLe32(out, lap.checkpoints[i].step);
  }
  // The sum is worked out before PutLe32 adds its bytes, so it covers everything except itself.
  PutLe32(out, Crc32(out));
  return out;
}

std::optional<GhostLap> DecodeGhostLap(std::span<const uint8_t> b) {
  if (b.size() < GhostHeaderSize + 4) return std::nullopt;
  if (!std::equal(std::begin(Magic), std::end(Magic), b.begin())) return std::nullopt;
  GhostLap lap;
  lap.version = U16(b, 8);
  if (lap.version != 1 && lap.version != 2) return std::nullopt;
  lap.trackKey = static_cast<int16_t>(U16(b, 10));
  lap.carType = static_cast<int16_t>(U16(b, 12));
  lap.ticksPerPose = U16(b, 14);
  lap.lapTime = static_cast<int32_t>(U32(b, 16));
  lap.lapSteps = U32(b, 20);
  const uint32_t count = U32(b, 24);
  // Zero has to be refused before GhostPoseCount divides by it.
  if (lap.ticksPerPose < 1 || lap.ticksPerPose > 256) return std::nullopt;
  if (lap.lapTime < 1 || lap.lapTime >= kTimeCap) return std::nullopt;
  // The steps of a lap and its clock time differ by less than a frame.
  if (lap.lapSteps < 1 || lap.lapSteps > static_cast<uint32_t>(kTimeCap)) return std::nullopt;
  // The count follows from the two fields already checked, so a damaged one cannot lead to a huge
  // allocation below.
  if (count != GhostPoseCount(lap.lapSteps, lap.ticksPerPose)) return std::nullopt;
  // count is at most kTimeCap + 2 here: the sizes cannot overflow.
  const size_t posesEnd = GhostHeaderSize + size_t{count} * GhostPoseSize;
  size_t checkpoints = 0;
  // Version 1 ends with the poses. Version 2 adds a checkpoint list, whose two count bytes must be
  // known to exist before they are read.
  if (lap.version >= 2) {
    if (b.size() < posesEnd + 2 + 4) return std::nullopt;
    checkpoints = U16(b, posesEnd);
    if (checkpoints > MaxGhostCheckpoints) return std::nullopt;
  }
  const size_t checkpointsEnd = lap.version >= 2 ? posesEnd + 2 + checkpoints * GhostCheckpointSize : posesEnd;
  // The size must match exactly, so bytes left over are refused as well as bytes cut off.
  if (b.size() != checkpointsEnd + 4) return std::nullopt;
  const size_t body = b.size() - 4;
  if (U32(b, body) != Crc32(b.first(body))) return std::nullopt;
  lap.poses.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::array<float, FloatsPerPose> f{};
    for (size_t k = 0; k < FloatsPerPose; ++k) f[k] = F32(b, GhostHeaderSize + i * GhostPoseSize + 4 * k);
    if (!Usable(f)) return std::nullopt;
    lap.poses.push_back(PoseOf(f));
  }
  lap.checkpoints.reserve(checkpoints);
  uint32_t lastStep = 0;
  for (size_t i = 0; i < checkpoints; ++i) {
    const size_t at = posesEnd + 2 + i * GhostCheckpointSize;
    const GhostCheckpoint c{U16(b, at), U32(b, at + 2)};
    // Steps may repeat but not run backwards, and none may lie after the lap's end.
    if (c.checkpoint >= MaxGhostCheckpoints || c.step < lastStep || c.step > lap.lapSteps) return std::nullopt;
    lastStep = c.step;
    lap.checkpoints.push_back(c);
  }
  return lap;
}

GhostPose GhostPoseAt(const GhostLap& lap, uint32_t step) {
  // Needs at least one pose, or the subtraction wraps round. A decoded lap has two or more, since
  // its steps are at least 1.
  const size_t last = lap.poses.size() - 1;
  const size_t before = std::min<size_t>(step / std::max<uint16_t>(lap.ticksPerPose, 1), last);
  if (before == last) return lap.poses[last];
  const uint32_t s0 = GhostPoseStep(lap, before), s1 = GhostPoseStep(lap, before + 1);
  // The last interval can be shorter than the others: with poses at 96 and 100, step 98 gives 0.5.
  // A step past the end is held at s1, so t never exceeds 1.
  const float t = s1 > s0 ? static_cast<float>(std::min(step, s1) - s0) / static_cast<float>(s1 - s0) : 0.0f;
  const GhostPose& a = lap.poses[before];
  const GhostPose& c = lap.poses[before + 1];
  auto mix = [t](float from, float to) { return from + t * (to - from); };
  // Starting from the earlier pose leaves both wheel spins at its values; they are not mixed.
  GhostPose p = a;
  p.x = mix(a.x, c.x);
  p.y = mix(a.y, c.y);
  p.z = mix(a.z, c.z);
  p.heading = TurnBetween(a.heading, c.heading, t);
  p.pitch = mix(a.pitch, c.pitch);
  p.roll = mix(a.roll, c.roll);
  p.steer = mix(a.steer, c.steer);
  return p;
}

std::optional<GhostFileNames> GhostFileNamesFor(std::string_view trackPath, std::string_view carName) {
  const auto inMaps = FileDirectlyInMaps(trackPath);
  if (!inMaps) return std::nullopt;
  const std::string file = LowerAscii(*inMaps);
  constexpr std::string_view Extension = ".race_map";
  if (file.size() <= Extension.size() || file.compare(file.size() - Extension.size(), Extension.size(), Extension) != 0)
    return std::nullopt;
  const std::string track = file.substr(0, file.size() - Extension.size());
  if (!PlainFileName(track) || !PlainFileName(carName)) return std::nullopt;
  // A track name so long that its candidate's name would pass the file
  // system's limit (255 bytes; the track editor allows 246 letters) is cut,
  // and the cut part stands as the CRC of the whole name, so every track
  // keeps a ghost of its own.
  auto name = [&](const std::string& tail) {
    constexpr size_t NameMax = 255;
    constexpr std::string_view CandidateTail = ".candidate";
    std::string part = track;
    // The room for ".candidate" is kept for every tail, so adding it later still fits. With
    // ".arrow.ghost" (12) a track name may have 233 characters; a longer one keeps 224 plus "~"
    // and eight hex digits, and the candidate's name comes to exactly 255.
    if (part.size() + tail.size() + CandidateTail.size() > NameMax) {
      char crc[10];
      std::snprintf(crc, sizeof crc, "~%08x", Crc32(std::span(reinterpret_cast<const uint8_t*>(track.data()), track.size())));
      part = track.substr(0, NameMax - tail.size() - CandidateTail.size() - 9) + crc;
    }
    return "Maps/" + part + tail;
  };
  GhostFileNames names;
  names.ghost = name("." + LowerAscii(carName) + ".ghost");
  names.candidate = names.ghost + ".candidate";
  names.replay = name("." + LowerAscii(carName) + ".replay");
  names.replayCandidate = names.replay + ".candidate";
  names.bestGhost = name("." + LowerAscii(carName) + ".best.ghost");
  names.importedGhost = name("." + LowerAscii(carName) + ".imported.ghost");
  names.importedLap = name("." + LowerAscii(carName) + ".imported.lap");
  return names;
}

// The common CRC-32 of zip and PNG, taken a byte at a time from a table built on the first call;
// no bytes give 0. Ghost files and shortened names both depend on it, so another variant would
// orphan those already written.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace dravo::shared
