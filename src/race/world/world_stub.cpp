// Placeholder until the world is built; removed by the real implementation.
#include "race/world/track.h"
#include "race/world/world_build.h"
namespace dravo::race {
void LoadTrack(Race&) {}
void BuildWorld(Race&) {}
}  // namespace dravo::race
