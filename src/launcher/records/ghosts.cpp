#include "launcher/records/ghosts.h"

#include <system_error>

#include "launcher/launcher.h"
#include "shared/ghost_lap.h"

namespace dravo::launcher {

namespace fs = std::filesystem;

GhostCandidateFate SettleGhostCandidate(const fs::path& appFolder, std::string_view trackPath, int car,
                                        int16_t trackKey, std::optional<int32_t> newRecord) {
  if (car < 1 || car > static_cast<int>(CarNames.size())) return GhostCandidateFate::None;
  // The car's name, as the race reads it back from the CarFileName the
  // launcher writes (shared::CarNameOfFile).
  const auto names = shared::GhostFileNamesFor(trackPath, CarNames[static_cast<size_t>(car - 1)]);
  if (!names) return GhostCandidateFate::None;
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
