// Cars (Cars/): the three mesh files in text DirectX form, their skins and
// descriptions, and the shared driver picture.
#pragma once
#include <string>

#include "common.h"

namespace dravo::datagen {

struct CarInfo {
  std::string name;
  int carType;  // 1..3
  float width, height, radius;  // wheel track, wheelbase, wheel radius
};
const std::vector<CarInfo>& Cars();

// Mesh subset number of each role, by car type (body, second body part, lights, wheel, driver).
struct SubsetRoles {
  int body, second, lights, wheel, driver;
};
SubsetRoles RolesFor(int carType);

Bytes MakeCarMesh(const CarInfo& car);
Image MakeCarSkin(const CarInfo& car);
Image MakeDriverPicture();
std::string CarDescription(const CarInfo& car);
void WriteCars(OutputDir& out);

}  // namespace dravo::datagen
