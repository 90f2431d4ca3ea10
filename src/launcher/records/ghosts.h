// The ghost of a track record on the launcher's side: the race leaves the
// fastest lap of a race that may have set a record as a candidate beside the
// track; the return from the race makes it the track's ghost when that lap
// became the stored record, and removes it otherwise. So the ghost on the
// disk is always the lap of a record that was stored.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/system/files.h"

namespace dravo::launcher {

// What became of the candidate of `trackPath` ("\Maps\<track>.race_map" as
// the race result names it) and car 1..3.
enum class GhostCandidateFate {
  None,      // there was no candidate (or the track is no track of Maps)
  Promoted,  // it is the track's ghost now
  Dropped,   // removed: not the new record's lap, damaged, or foreign
  Failed,    // the record's lap, but the ghost could not be written: removed
};

// `newRecord` is the lap time just stored as the record of this track and
// car, or nullopt when the race set no record. The candidate becomes the
// ghost (the checked file itself renamed over the old ghost: nothing to
// copy, so a nearly full disk cannot lose the lap) only when it holds exactly
// that lap of this track key and car. A candidate larger than any ghost is
// removed unread. The record lap's replay candidate the race left beside it
// (Maps/<track>.<car>.replay.candidate) is settled the same way at the same
// time: it becomes Maps/<track>.<car>.replay with the record and is removed
// otherwise; a new record without its replay removes the old record's.
GhostCandidateFate SettleGhostCandidate(const std::filesystem::path& appFolder, std::string_view trackPath, int car,
                                        int16_t trackKey, std::optional<int32_t> newRecord);

}  // namespace dravo::launcher
