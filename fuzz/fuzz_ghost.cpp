// Fuzzes the ghost file reader: the bytes are a ghost file. Whatever it
// holds, reading stays inside the bytes; a file of the current version that
// reads is written back byte for byte (an older one reads back as the same
// lap from the current version's bytes), its checkpoints lie in lap order
// within the lap, and every pose of its lap, recorded or in between, is a
// finite pose inside the field. The launcher's settling of a candidate made
// of the same bytes keeps it as the ghost exactly when it reads as the
// record's lap.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "launcher/launcher.h"
#include "launcher/records/ghosts.h"
#include "platform/system/files.h"
#include "scratch_folder.h"
#include "shared/ghost_lap.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = dravo::fuzz::MakeScratchFolder("fuzz_ghost");
    fs::create_directories(p / "Maps");
    return p;
  }();
  return folder;
}

bool Finite(const dravo::shared::GhostPose& p) {
  for (float f : {p.x, p.y, p.z, p.heading, p.pitch, p.roll, p.wheelSpinFront, p.wheelSpinRear, p.steer})
    if (!std::isfinite(f)) return false;
  return std::fabs(p.x) <= 80 && std::fabs(p.z) <= 80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dravo;
  const std::vector<uint8_t> bytes(data, data + size);
  const auto lap = shared::DecodeGhostLap(bytes);
  if (lap) {
    const std::vector<uint8_t> again = shared::EncodeGhostLap(*lap);
    if (lap->version == shared::GhostFileVersion) {
      if (again != bytes) __builtin_trap();
    } else {
      const auto current = shared::DecodeGhostLap(again);
      if (!current || current->version != shared::GhostFileVersion || current->lapTime != lap->lapTime ||
          current->poses.size() != lap->poses.size() || !current->checkpoints.empty())
        __builtin_trap();
    }
    uint32_t lastStep = 0;
    for (const shared::GhostCheckpoint& c : lap->checkpoints) {
      if (c.step < lastStep || c.step > lap->lapSteps || c.checkpoint >= shared::MaxGhostCheckpoints) __builtin_trap();
      lastStep = c.step;
    }
    if (lap->poses.size() != shared::GhostPoseCount(lap->lapSteps, lap->ticksPerPose)) __builtin_trap();
    for (uint32_t step : {0u, 1u, lap->lapSteps / 2, lap->lapSteps - 1, lap->lapSteps, lap->lapSteps + 9})
      if (!Finite(shared::GhostPoseAt(*lap, step))) __builtin_trap();
  }

  // The candidate of the lap's own car (the Arrow's for a lap of no car).
  const int16_t key = lap ? lap->trackKey : 0;
  const int32_t record = lap ? lap->lapTime : 1;
  const int car = lap ? lap->carType : 1;
  const bool known = car >= 1 && car <= 3;
  const auto names =
      shared::GhostFileNamesFor("\\maps\\t.race_map", launcher::CarNames[known ? static_cast<size_t>(car - 1) : 0]);
  if (!names) __builtin_trap();
  const fs::path candidate = Folder() / names->candidate, ghost = Folder() / names->ghost;
  fuzz::WriteBytes(candidate, bytes);
  const auto fate = launcher::SettleGhostCandidate(Folder(), "\\maps\\t.race_map", car, key, record);
  if ((fate == launcher::GhostCandidateFate::Promoted) != (lap && known)) __builtin_trap();
  if (known && fs::exists(candidate)) __builtin_trap();
  if (lap && known && platform::ReadFileBytes(ghost) != bytes) __builtin_trap();
  std::error_code ec;
  fs::remove(candidate, ec);
  fs::remove(ghost, ec);
  return 0;
}
