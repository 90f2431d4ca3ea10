// Which of a car mesh's five subsets plays which role. Both the race and the
// launcher's car preview draw a car by role, so the table lives here once.
#pragma once
#include <array>
#include <cstdint>

namespace dravo::shared {

// Roles, as indices into CarParts.
namespace car_part {
inline constexpr int Body = 0, SecondBody = 1, Lights = 2, Wheel = 3, Driver = 4;
}

// The cars' names by car type 1..3 (index car type - 1): their meshes are
// Cars/<name>.x, their ghosts Maps/<track>.<name in lower case>.ghost.
inline constexpr std::array<const char*, 3> CarNames = {"Arrow", "Spider", "Vulcan"};

// Subset number by role (car_part order).
using CarParts = std::array<int16_t, 5>;

// The race's car type (1 Arrow, 2 Spider, 3 Vulcan; the launcher's car index
// plus one). The Spider's mesh stores its parts in the opposite order.
constexpr CarParts CarPartsFor(int16_t carType) {
  if (carType == 2) return {4, 3, 2, 1, 0};
  return {0, 4, 3, 2, 1};
}

}  // namespace dravo::shared
