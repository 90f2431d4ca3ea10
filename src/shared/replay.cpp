/*
 * Turns a Replay into file bytes and back. EncodeReplay packs the frames into a run-length stream,
 * writes the fields in file order and closes with a checksum; it checks no limits itself.
 * DecodeReplay verifies size, magic and checksum before it parses, then reads the same order
 * through a Reader and gives up at the first value out of range. The two must change together,
 * field by field, or files written by one are refused by the other.
 */
#include "shared/replay.h"

#include <cmath>
#include <cstring>

#include "shared/ghost_lap.h"
#include "shared/le_bytes.h"

namespace dravo::shared {

namespace {

constexpr char Magic[8] = {'D', 'R', 'V', 'R', 'E', 'P', 'L', 'Y'};
constexpr uint8_t StepsBits = 0x1F, InputFollows = 0x20, CountFollows = 0x40, ChangeFollows = 0x80;
constexpr uint8_t FlagAutoGear = 0x01;

// An empty name passes, but capitals, dots and path separators do not.
bool PlainCarName(const std::string& name) {
  if (name.size() > MaxReplayCarName) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

// Writes one record per run of equal frames. 300 frames of one step with Accelerate held become C0
// 01 FF (256 frames) and 40 2B (the other 44). Steps must be 1..32, since only five bits of steps
// - 1 are kept: 0 would read back as 32.
void EncodeFrames(const std::vector<ReplayFrame>& frames, std::vector<uint8_t>& out) {
  uint16_t input = 0;
  size_t i = 0;
  while (i < frames.size()) {
    const ReplayFrame& f = frames[i];
    uint8_t head = static_cast<uint8_t>((f.steps - 1) & StepsBits);
    const bool changed = f.input != input;
    size_t same = 0;  // frames after this one just like it
    while (same < 255 && i + 1 + same < frames.size() && frames[i + 1 + same] == f) ++same;
    // Most changes are of the first eight keys: a byte of the keys that
    // changed is enough for them.
    const uint16_t diff = static_cast<uint16_t>(f.input ^ input);
    // A change of Screenshot or Restart lies in the high byte, so it takes the full two-byte
    // input.
    const bool small = changed && (diff & 0xFF00) == 0;
    if (changed) head |= small ? ChangeFollows : InputFollows;
    if (same > 0) head |= CountFollows;
    out.push_back(head);
    if (small)
      out.push_back(static_cast<uint8_t>(diff));
    else if (changed)
      PutLe16(out, f.input);
    if (same > 0) out.push_back(static_cast<uint8_t>(same));
    // The next record's change is measured against this input; DecodeFrames carries the same value
    // along.
    input = f.input;
    i += 1 + same;
  }
}

// Reads the fields of a replay in file order; every read is bounds-checked
// and a failed one leaves the reader failed.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  bool Has(size_t n) {
    // Subtracting keeps the test free of overflow, as at_ never passes the size. A failure sticks
    // and later reads give 0 or an empty span, so callers can read several fields and test ok()
    // once.
    if (!ok_ || bytes_.size() - at_ < n) ok_ = false;
    return ok_;
  }
  uint8_t U8() { return Has(1) ? bytes_[at_++] : 0; }
  uint16_t U16() {
    if (!Has(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= uint32_t{bytes_[at_ + b]} << (8 * b);
    at_ += 4;
    return v;
  }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  std::span<const uint8_t> Bytes(size_t n) {
    if (!Has(n)) return {};
    auto s = bytes_.subspan(at_, n);
    at_ += n;
    return s;
  }
  void Fail() { ok_ = false; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// The caller has already limited count, which bounds the memory reserved here. Fails on a cut-off
// record, a contradictory head byte or a frame total other than count.
bool DecodeFrames(std::span<const uint8_t> stream, uint32_t count, std::vector<ReplayFrame>& frames) {
  frames.reserve(count);
  uint16_t input = 0;
  size_t at = 0;
  while (at < stream.size()) {
    const uint8_t head = stream[at++];
    if ((head & InputFollows) && (head & ChangeFollows)) return false;
    if (head & ChangeFollows) {
      // A change byte of 0 would mean no change, which the encoder expresses by leaving the flag
      // out.
      if (at >= stream.size() || stream[at] == 0) return false;
      input = static_cast<uint16_t>(input ^ stream[at++]);
    }
    if (head & InputFollows) {
      if (stream.size() - at < 2) return false;
      input = static_cast<uint16_t>(stream[at] | stream[at + 1] << 8);
      at += 2;
      // Only the two-byte form can set bits beyond the known inputs; a change byte reaches just
      // the low eight.
      if (input & ~replay_input::All) return false;
    }
    size_t repeat = 1;
    if (head & CountFollows) {
      if (at >= stream.size()) return false;
      const uint8_t more = stream[at++];
      if (more == 0) return false;
      repeat += more;
    }
    // Tested before the insert, so the frames never outgrow count.
    if (frames.size() + repeat > count) return false;
    const ReplayFrame f{input, static_cast<uint8_t>((head & StepsBits) + 1)};
    frames.insert(frames.end(), repeat, f);
  }
  return frames.size() == count;
}

}  // namespace

uint64_t Replay::Steps() const {
  uint64_t steps = 0;
  for (const ReplayFrame& f : frames) steps += f.steps;
  return steps;
}

std::vector<uint8_t> EncodeReplay(const Replay& r) {
  std::vector<uint8_t> out(Magic, Magic + sizeof Magic);
  PutLe16(out, ReplayFileVersion);
  PutLe16(out, r.physicsVersion);
  out.push_back(static_cast<uint8_t>(r.kind));
  out.push_back(r.autoGear ? FlagAutoGear : 0);
  PutLe16(out, static_cast<uint16_t>(r.carType));
  PutLe32(out, r.trackFingerprint);
  PutFloat32(out, r.sens);
  PutLe16(out, static_cast<uint16_t>(r.lapCount));
  out.push_back(static_cast<uint8_t>(r.carName.size()));
  out.insert(out.end(), r.carName.begin(), r.carName.end());
  PutLe16(out, static_cast<uint16_t>(r.lapTimes.size()));
  for (int32_t t : r.lapTimes) PutLe32(out, static_cast<uint32_t>(t));
  PutLe32(out, static_cast<uint32_t>(r.frames.size()));
  // Encoded apart because the stream's size is written ahead of its bytes.
  std::vector<uint8_t> stream;
  EncodeFrames(r.frames, stream);
  PutLe32(out, static_cast<uint32_t>(stream.size()));
  out.insert(out.end(), stream.begin(), stream.end());
  PutLe16(out, static_cast<uint16_t>(r.snapshots.size()));
  for (const ReplaySnapshot& s : r.snapshots) {
    PutLe32(out, s.frame);
    PutLe16(out, static_cast<uint16_t>(s.state.size()));
    out.insert(out.end(), s.state.begin(), s.state.end());
  }
  // The checksum is computed before its own four bytes are appended, so it covers everything up to
  // here.
  PutLe32(out, Crc32(out));
  return out;
}

std::optional<Replay> DecodeReplay(std::span<const uint8_t> bytes) {
  // The lower limit of 31 bytes also keeps the magic comparison and the split into body and tail
  // within the data.
  if (bytes.size() < ReplayFixedHeaderSize + 4 || bytes.size() > MaxReplayFileSize) return std::nullopt;
  if (std::memcmp(bytes.data(), Magic, sizeof Magic) != 0) return std::nullopt;
  const auto body = bytes.first(bytes.size() - 4);
  const auto tail = bytes.last(4);
  const uint32_t stored = uint32_t{tail[0]} | uint32_t{tail[1]} << 8 | uint32_t{tail[2]} << 16 | uint32_t{tail[3]} << 24;
  if (Crc32(body) != stored) return std::nullopt;

  Reader in(body);
  in.Bytes(sizeof Magic);
  if (in.U16() != ReplayFileVersion) return std::nullopt;
  Replay r;
  r.physicsVersion = in.U16();
  const uint8_t kind = in.U8();
  if (kind != static_cast<uint8_t>(ReplayKind::Race) && kind != static_cast<uint8_t>(ReplayKind::FastestLap))
    return std::nullopt;
  r.kind = static_cast<ReplayKind>(kind);
  const uint8_t flags = in.U8();
  if (flags & ~FlagAutoGear) return std::nullopt;
  r.autoGear = (flags & FlagAutoGear) != 0;
  r.carType = static_cast<int16_t>(in.U16());
  if (r.carType < 1 || r.carType > 3) return std::nullopt;
  r.trackFingerprint = in.U32();
  r.sens = in.F32();
  // A NaN would slip through both range comparisons, hence the isfinite test.
  if (!std::isfinite(r.sens) || r.sens < 0 || r.sens > 1) return std::nullopt;
  r.lapCount = static_cast<int16_t>(in.U16());
  const auto name = in.Bytes(in.U8());
  r.carName.assign(name.begin(), name.end());
  if (!in.ok() || !PlainCarName(r.carName)) return std::nullopt;

  const uint16_t laps = in.U16();
  if (laps > MaxReplayLaps) return std::nullopt;
  for (uint16_t i = 0; i < laps && in.ok(); ++i) {
    const auto t = static_cast<int32_t>(in.U32());
    // A read past the end gives 0, which is refused here as well.
    if (t < 1 || t > kTimeCap) return std::nullopt;
    r.lapTimes.push_back(t);
  }

  const uint32_t frames = in.U32();
  const uint32_t streamSize = in.U32();
  // Both sizes are checked before the stream is taken and memory for the frames is reserved.
  if (!in.ok() || frames < 1 || frames > MaxReplayFrames || streamSize < 1 || streamSize > MaxReplayStreamSize)
    return std::nullopt;
  const auto stream = in.Bytes(streamSize);
  if (!in.ok() || !DecodeFrames(stream, frames, r.frames)) return std::nullopt;

  const uint16_t snapshots = in.U16();
  if (!in.ok() || snapshots < 1 || snapshots > MaxReplaySnapshots) return std::nullopt;
  for (uint16_t i = 0; i < snapshots; ++i) {
    ReplaySnapshot s;
    s.frame = in.U32();
    const uint16_t size = in.U16();
    const auto state = in.Bytes(size);
    if (!in.ok() || size < 1 || size > MaxReplaySnapshotSize || s.frame >= frames) return std::nullopt;
    // The first snapshot must be at frame 0 and each later one beyond its predecessor: 0, 500, 900
    // passes, 0, 500, 500 does not.
    if (i == 0 ? s.frame != 0 : s.frame <= r.snapshots.back().frame) return std::nullopt;
    s.state.assign(state.begin(), state.end());
    r.snapshots.push_back(std::move(s));
  }
  // Bytes left between the last snapshot and the checksum make the file invalid, even though the
  // checksum matched.
  if (in.at() != body.size()) return std::nullopt;
  return r;
}

}  // namespace dravo::shared
