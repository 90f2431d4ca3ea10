// A replay: a race kept as the player's driving inputs alone. The physics is
// deterministic (fixed 1/256 s steps, no clock or random number that is not
// in the car state), so simulating the race again from the same start state
// with the same inputs drives the same race to the bit.
//
// The race reads its controls once per loop turn (a frame) and then runs the
// frame's steps; how many steps a frame has scales the control changes. So
// what a replay keeps per frame is the input state the race read and the
// number of steps it ran, stored as changes: a frame that repeats the one
// before costs a byte for up to 256 frames. A full car state (a snapshot,
// opaque here: the race's physics writes and checks it) is kept at the first
// frame, at the frame of every line crossing and every few seconds, so that
// playback can start from any of them (seek, watch from a lap).
//
// File (little-endian, no padding), written whole:
//   0  8  magic "DRVREPLY"
//   8  2  file version (1)
//  10  2  physics version the race ran on (race/physics: PhysicsVersion)
//  12  1  kind: 1 a race (from its start or its last restart), 2 the
//         fastest lap of a race (from the frame whose steps end the lap
//         before it, or from the start, to the frame that ends it)
//  13  1  flags: bit 0 automatic gearbox; the other bits are 0
//  14  2  car type (int16, 1..3)
//  16  4  track fingerprint (TrackFingerprint: the track without its records)
//  20  4  steering sensitivity (float32, 0..1)
//  24  2  lap count the race was set to (int16, -1 a free race)
//  26  1  car name length N (0..MaxReplayCarName), then N bytes: the car as
//         ghost files name it (lower case letters, digits, '_' and '-')
//      2  lap count L (0..MaxReplayLaps), then L lap times (int32 ticks as the
//         race clock counted them, 1..kTimeCap), in the order the line was crossed
//      4  frame count F (1..MaxReplayFrames)
//      4  frame stream size S (1..MaxReplayStreamSize), then S bytes: per
//         frame record one byte, bits 0-4 the frame's steps - 1, bit 5: the
//         new input state follows (uint16, replay_input bits), bit 7: a byte
//         of the first eight keys that changed follows instead (XOR, not 0;
//         never both), bit 6: a count byte follows last, 1..255 more frames
//         just like this one (same steps, same input). The input before the
//         first frame is none held.
//      2  snapshot count K (1..MaxReplaySnapshots), then per snapshot: frame
//         index (uint32, before which frame the state was taken; the first
//         is 0, rising, less than F), size Z (uint16, 1..MaxReplaySnapshotSize),
//         Z bytes of state
//  end 4  CRC-32 (IEEE) of every byte before it
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/race_time.h"

namespace dravo::shared {

inline constexpr uint16_t ReplayFileVersion = 1;

// The inputs a frame reads, as the race reads them after the controller has
// been mapped onto the driving keys: one bit each.
namespace replay_input {
inline constexpr uint16_t Accelerate = 1 << 0, Brake = 1 << 1, Left = 1 << 2, Right = 1 << 3,
                          HandBrake = 1 << 4, GearUp = 1 << 5, GearDown = 1 << 6, Camera = 1 << 7,
                          Screenshot = 1 << 8,
                          // The race was put back to its start after this frame.
                          Restart = 1 << 9;
inline constexpr uint16_t All = (1 << 10) - 1;
}  // namespace replay_input

enum class ReplayKind : uint8_t { Race = 1, FastestLap = 2 };

struct ReplayFrame {
  uint16_t input = 0;  // replay_input bits
  uint8_t steps = 1;   // physics steps of the frame, 1..MaxReplayFrameSteps
  bool operator==(const ReplayFrame&) const = default;
};

struct ReplaySnapshot {
  uint32_t frame = 0;          // the state before this frame ran
  std::vector<uint8_t> state;  // as the race's physics saves it
  bool operator==(const ReplaySnapshot&) const = default;
};

// Hard limits: a reader refuses anything beyond them, a recorder stops
// keeping a race that outgrows them (the replay is then not written).
inline constexpr uint32_t MaxReplayFrameSteps = 32;  // the race clock's most per frame
// An hour of driving at the most frames the race runs (one a step).
inline constexpr uint32_t MaxReplayFrames = 256 * 3600;
inline constexpr uint32_t MaxReplayStreamSize = 4 * MaxReplayFrames;
inline constexpr uint16_t MaxReplaySnapshots = 4096;
inline constexpr uint16_t MaxReplaySnapshotSize = 2048;
inline constexpr uint16_t MaxReplayLaps = 4096;
inline constexpr size_t MaxReplayCarName = 32;
inline constexpr size_t ReplayFixedHeaderSize = 27;
// The largest replay file a reader accepts; a larger one is refused unread.
inline constexpr size_t MaxReplayFileSize = ReplayFixedHeaderSize + MaxReplayCarName + 2 + 4 * MaxReplayLaps + 8 +
                                            MaxReplayStreamSize + 2 +
                                            size_t{MaxReplaySnapshots} * (6 + MaxReplaySnapshotSize) + 4;

struct Replay {
  ReplayKind kind = ReplayKind::Race;
  uint16_t physicsVersion = 0;
  uint32_t trackFingerprint = 0;
  std::string carName;  // as ghost files name it ("arrow")
  int16_t carType = 0;
  bool autoGear = false;
  float sens = 0;         // steering sensitivity
  int16_t lapCount = 0;   // the race's lap count setting
  std::vector<int32_t> lapTimes;
  std::vector<ReplayFrame> frames;
  std::vector<ReplaySnapshot> snapshots;  // the first at frame 0

  // Physics steps of all frames.
  uint64_t Steps() const;
  bool operator==(const Replay&) const = default;
};

// The file bytes; `replay` must be within the limits above (as a recorder
// keeps it: at least one frame, a snapshot at frame 0, snapshots in frame order).
std::vector<uint8_t> EncodeReplay(const Replay& replay);
// The replay of a file; nullopt for anything but a whole, undamaged file of
// this version within every limit. Never reads outside `bytes`.
std::optional<Replay> DecodeReplay(std::span<const uint8_t> bytes);

}  // namespace dravo::shared
