// Placeholder until the track reader is built; removed by the real implementation.
#include "race/world/track.h"
namespace dravo::race {
void LoadTrack(Race&) {}
}  // namespace dravo::race
