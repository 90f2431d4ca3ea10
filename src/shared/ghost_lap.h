// The ghost of a track record: the path the car took on the record lap, kept
// beside the track as Maps/<track>.<car>.ghost, so that later races on that
// track with that car can show a translucent car driving it again.
//
// The race writes the fastest lap of a race that may have set a record as a
// candidate, Maps/<track>.<car>.ghost.candidate; the launcher turns it into
// the ghost only when it stores that lap as the track's record, and removes
// it otherwise. A ghost is shown only while its lap time is the stored record.
//
// File (little-endian, no padding), written whole:
//   0  8  magic "DRVGHOST"
//   8  2  version (2; version 1 files are read too)
//  10  2  track key (int16, the track file's record key)
//  12  2  car type (int16, 1..3)
//  14  2  ticks per pose K (1..256)
//  16  4  lap time, int32 ticks as the race clock counted it (1..TimeCap-1)
//  20  4  lap steps, uint32: physics ticks from the lap's start to the line
//  24  4  pose count: one pose every K steps from step 0, and one at the
//         last step when it falls between (GhostPoseCount)
//  28  36 per pose: x, y, z, heading, pitch, roll, front wheel turn, rear
//         wheel turn, steering, float32 each
//  version 2 only, after the poses:
//      2  checkpoint count C (0..MaxGhostCheckpoints)
//      6  per checkpoint, in the order the lap passed them: the checkpoint's
//         number in the track's list (uint16), the lap step it was passed at
//         (uint32, never less than the one before, at most the lap steps)
//  end 4  CRC-32 (IEEE) of every byte before it
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/race_time.h"

namespace dravo::shared {

// The car as it stood after a physics step.
struct GhostPose {
  float x = 0, y = 0, z = 0;    // world units
  float heading = 0;            // radians, (-Pi, Pi], 0 along +z
  float pitch = 0, roll = 0;    // radians as the physics keeps them
  float wheelSpinFront = 0;     // wheel turn, radians
  float wheelSpinRear = 0;
  float steer = 0;              // -1..1, also the front wheels' angle in radians
};

inline constexpr uint16_t GhostFileVersion = 2;
// A pose every 8 ticks (32 a second) is smooth enough once interpolated and
// keeps a two-minute lap near 140 KB.
inline constexpr uint16_t GhostTicksPerPose = 8;
inline constexpr size_t GhostHeaderSize = 28;
inline constexpr size_t GhostPoseSize = 36;
// A track has at most one checkpoint per cell of its 64 x 64 grid.
inline constexpr size_t MaxGhostCheckpoints = 64 * 64;
inline constexpr size_t GhostCheckpointSize = 6;
// The largest ghost file a reader accepts: a pose at every step of the
// longest lap the clock counts, and every checkpoint a track can have. A
// larger file is refused before it is read.
inline constexpr size_t MaxGhostFileSize = GhostHeaderSize + (size_t{kTimeCap} + 1) * GhostPoseSize + 2 +
                                           MaxGhostCheckpoints * GhostCheckpointSize + 4;

// A checkpoint of the lap: which one (its number in the track's list) and
// when (the lap's physics step, counted as GhostLap::lapSteps is).
struct GhostCheckpoint {
  uint16_t checkpoint = 0;
  uint32_t step = 0;
  bool operator==(const GhostCheckpoint&) const = default;
};

struct GhostLap {
  int16_t trackKey = 0;
  int16_t carType = 0;
  uint16_t ticksPerPose = GhostTicksPerPose;
  int32_t lapTime = 0;     // ticks of the race clock, the time the record holds
  uint32_t lapSteps = 0;   // physics steps of the lap
  std::vector<GhostPose> poses;  // at steps 0, K, 2K, ... and lapSteps
  // The checkpoints in the order the lap passed them; a version 1 file has
  // none (`version` tells a lap without checkpoints from a file without them).
  std::vector<GhostCheckpoint> checkpoints;
  uint16_t version = GhostFileVersion;  // of the file it was read from
};

// Poses a lap of `lapSteps` steps has at one every `ticksPerPose` (> 0).
size_t GhostPoseCount(uint32_t lapSteps, uint16_t ticksPerPose);
// The step the pose `index` stands for.
uint32_t GhostPoseStep(const GhostLap& lap, size_t index);

// The file bytes of `lap` (whose poses must number GhostPoseCount, with at
// most MaxGhostCheckpoints checkpoints), always of the current version.
std::vector<uint8_t> EncodeGhostLap(const GhostLap& lap);
// The lap of a ghost file; nullopt for anything but a whole, undamaged file
// of version 1 or 2 whose values a race can use (finite poses inside the
// field, a lap time the clock can show, checkpoints in lap order within the
// lap). Never reads outside `bytes`.
std::optional<GhostLap> DecodeGhostLap(std::span<const uint8_t> bytes);

// The car `step` physics steps into the lap (0..lapSteps, later steps give
// the last pose): position, pitch, roll and steering interpolated between
// the poses around it, the heading along the shorter way round, the wheel
// turn of the pose before. `lap` must have at least one pose.
GhostPose GhostPoseAt(const GhostLap& lap, uint32_t step);

// Where the ghost of a track and car lives, relative to the application
// folder: "Maps/<track>.<car>.ghost" and its candidate, both names in lower
// case. `trackPath` is the track as race.ini and the race result name it
// ("\Maps\<track>.race_map", any letter case, '\' or '/'); nullopt for a
// track that is not directly in Maps or a car name that is no plain name. A
// track name too long for the candidate's file name is cut and ends in
// "~" and the CRC-32 of the whole name (8 hex digits).
// The record lap's replay (shared/replay.h) lives beside it as
// "Maps/<track>.<car>.replay" with a candidate of its own, promoted and
// dropped with the ghost's.
// Two more ghosts can be raced against instead of the record's: the
// player's own fastest lap ("Maps/<track>.<car>.best.ghost", whether or not
// it was a record) and a lap another player sent and this game proved
// ("Maps/<track>.<car>.imported.ghost", with the sent lap kept beside it as
// "Maps/<track>.<car>.imported.lap", which names its holder).
struct GhostFileNames {
  std::string ghost;
  std::string candidate;
  std::string replay;
  std::string replayCandidate;
  std::string bestGhost;
  std::string importedGhost;
  std::string importedLap;
};
std::optional<GhostFileNames> GhostFileNamesFor(std::string_view trackPath, std::string_view carName);

// CRC-32 (IEEE 802.3, as zip and PNG use it).
uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace dravo::shared
