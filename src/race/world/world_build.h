// Building the static world from the loaded track.
#pragma once
#include "race/core/race.h"
#include "race/world/world_geometry.h"

namespace dravo::race {

void BuildWorld(Race& race);  // throws for a stage-3 failure

// The steps of BuildWorld, in its order.
void BuildSky(Race& race);
void BuildGround(Race& race);
void BuildRoad(Race& race);
void BuildCheckpoints(Race& race);
void BuildStartArrow(Race& race);
void BuildFacades(Race& race);
void BuildRoofs(Race& race);  // also sets the roof count to the triangles built
void BuildTrees(Race& race);
void FinishTrackGrid(Race& race);
void AddCornerObstacles(Race& race);

}  // namespace dravo::race
