// Placeholder until the physics is built; removed by the real implementation.
#include "race/physics/physics.h"
namespace dravo::race {
void PhysicsInit(Race&) {}
void PhysicsFrame(Race&) {}
}  // namespace dravo::race
