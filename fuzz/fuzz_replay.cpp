// Fuzzes the replay file reader: the bytes are a replay file, read as they
// are and again with their CRC made right (or the fuzzer would never get
// past it); bytes that begin as a sent lap (a replay package) are read as
// one, and the replay it carries as above. Whatever it holds, reading stays inside the bytes; a replay that reads is written again
// and reads back the same, its frames have 1..32 steps and keys the race
// knows, its snapshots start at the first frame and rise. Every snapshot is
// then put into a race on a track of three checkpoints: one that the physics
// takes is saved back to the same bytes.
#include <cstdint>
#include <vector>

#include "race/core/race.h"
#include "race/physics/snapshot.h"
#include "shared/ghost_lap.h"
#include "shared/replay.h"
#include "shared/replay_package.h"

namespace {

using namespace dravo;

void CheckReplay(const std::vector<uint8_t>& bytes) {
  const auto replay = shared::DecodeReplay(bytes);
  if (!replay) return;
  const auto again = shared::DecodeReplay(shared::EncodeReplay(*replay));
  if (!again || *again != *replay) __builtin_trap();
  if (replay->frames.empty() || replay->frames.size() > shared::MaxReplayFrames) __builtin_trap();
  for (const shared::ReplayFrame& f : replay->frames)
    if (f.steps < 1 || f.steps > shared::MaxReplayFrameSteps || (f.input & ~shared::replay_input::All)) __builtin_trap();
  if (replay->snapshots.empty() || replay->snapshots[0].frame != 0) __builtin_trap();
  for (size_t i = 1; i < replay->snapshots.size(); ++i)
    if (replay->snapshots[i].frame <= replay->snapshots[i - 1].frame) __builtin_trap();

  race::Race race;
  race.track.checkpoints.items.resize(3);
  race.track.checkpoints.CheckCount = 3;
  for (const shared::ReplaySnapshot& s : replay->snapshots) {
    if (!race::RestoreSnapshot(race, s.state)) continue;
    if (race.car.Gear < -1 || race.car.Gear > 5) __builtin_trap();
    if (race::SaveSnapshot(race) != s.state) __builtin_trap();
  }
}

void Check(const std::vector<uint8_t>& bytes) {
  if (!shared::LooksLikeReplayPackage(bytes)) return CheckReplay(bytes);
  const auto package = shared::DecodeReplayPackage(bytes);
  if (!package) return;
  const auto again = shared::EncodeReplayPackage(*package);
  if (!again || *again != bytes) __builtin_trap();
  CheckReplay(package->replay);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  Check(bytes);
  // The same bytes with the CRC made right, so that the fuzzer reaches past it.
  if (bytes.size() >= 4) {
    bytes.resize(bytes.size() - 4);
    const uint32_t crc = shared::Crc32(bytes);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(crc >> (8 * b)));
    Check(bytes);
  }
  return 0;
}
