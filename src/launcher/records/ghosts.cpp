#include "launcher/records/ghosts.h"

#include <system_error>

#include "launcher/launcher.h"
#include "shared/ghost_lap.h"
#include "shared/replay.h"

namespace dravo::launcher {

namespace fs = std::filesystem;

namespace {

// The fastest lap's replay follows the same rule as the ghost: it becomes
// the track's record replay only as the lap of the record just stored; any
// other candidate is removed. A new record without its own replay also takes
// the old record's replay away, so the one on the disk is always the
// record's.
void SettleReplayCandidate(const fs::path& appFolder, const shared::GhostFileNames& names, int car,
                           std::optional<int32_t> newRecord) {
  std::error_code ec;
  const auto candidate = platform::ResolveGamePath(appFolder, names.replayCandidate);
  const auto replay = platform::ResolveGamePath(appFolder, names.replay);
  if (candidate && fs::is_regular_file(*candidate, ec)) {
    std::optional<shared::Replay> lap;
    if (auto bytes = platform::ReadFileBytes(*candidate, shared::MaxReplayFileSize)) lap = shared::DecodeReplay(*bytes);
    if (newRecord && lap && lap->kind == shared::ReplayKind::FastestLap && !lap->lapTimes.empty() &&
        lap->lapTimes.back() == *newRecord && lap->carType == car) {
      if (replay && platform::RenameOver(*candidate, *replay)) return;
    }
    fs::remove(*candidate, ec);
  }
  if (newRecord && replay) fs::remove(*replay, ec);
}

}  // namespace

GhostCandidateFate SettleGhostCandidate(const fs::path& appFolder, std::string_view trackPath, int car,
                                        int16_t trackKey, std::optional<int32_t> newRecord) {
  if (car < 1 || car > static_cast<int>(CarNames.size())) return GhostCandidateFate::None;
  // The car's name, as the race reads it back from the CarFileName the
  // launcher writes (shared::CarNameOfFile).
  const auto names = shared::GhostFileNamesFor(trackPath, CarNames[static_cast<size_t>(car - 1)]);
  if (!names) return GhostCandidateFate::None;
  SettleReplayCandidate(appFolder, *names, car, newRecord);
  const auto candidate = platform::ResolveGamePath(appFolder, names->candidate);
  std::error_code ec;
  if (!candidate || !fs::is_regular_file(*candidate, ec)) return GhostCandidateFate::None;

  auto bytes = platform::ReadFileBytes(*candidate, shared::MaxGhostFileSize);
  std::optional<shared::GhostLap> lap;
  if (bytes) lap = shared::DecodeGhostLap(*bytes);
  if (newRecord && lap && lap->lapTime == *newRecord && lap->trackKey == trackKey && lap->carType == car) {
    // The checked file itself becomes the ghost: a rename needs no room on
    // the disk, where a copy could fail on a nearly full one and lose the lap.
    const auto ghost = platform::ResolveGamePath(appFolder, names->ghost);
    if (ghost && platform::RenameOver(*candidate, *ghost)) return GhostCandidateFate::Promoted;
    fs::remove(*candidate, ec);
    return GhostCandidateFate::Failed;
  }
  fs::remove(*candidate, ec);
  return GhostCandidateFate::Dropped;
}

}  // namespace dravo::launcher
