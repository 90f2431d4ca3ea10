// The player's car: loading, drawing, shadow.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>

#include "race/core/race.h"
#include "shared/car_parts.h"

namespace dravo::race {

void LoadCar(Race& race);  // throws for a stage-5 failure
void DrawCar(Race& race);
void DrawCarShadow(Race& race);
void ReleaseCar(Race& race);
// The car's light and materials, set again after a device reset.
void ApplyCarFixedState(Race& race);

// Subset number of each role (car_part order) for a car type.
using shared::CarPartsFor;
// Loads a (possibly scrambled) car mesh onto the race's device; the file is
// scrambled on disk afterwards. Throws when the file cannot be read, written
// back or parsed, or has fewer than five subsets.
gfx::MeshId LoadCarMesh(Race& race, const std::filesystem::path& file);
// The shadow quad under the car, into GraphicsState::ShadowBuffer.
void BuildCarShadow(Race& race);

// Where a car heading `heading` (radians, 0 along +z) stands on the ground
// at x, z (world units), for the world's view: the ghost, and the player's
// car seen from beside the road.
gfx::Matrix CarPlaceInTheWorld(float heading, float x, float z);

// The body's world matrix for a car pitched and rolled as the physics keeps
// it, then set down by `place` (the car's yaw in the car view, or its turn
// and position in the world).
gfx::Matrix CarBodyWorld(const CarModel& car, float pitch, float roll, const gfx::Matrix& place);
// Draws the four wheels of a car set down by `place`, turned by the wheel
// spins and the steering; the skin must be bound. Leaves the world matrix at
// the last wheel's.
void DrawCarWheels(Race& race, const gfx::Matrix& place, float spinFront, float spinRear, float steer);

}  // namespace dravo::race
