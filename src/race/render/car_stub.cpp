// Placeholder until the car is built; removed by the real implementation.
#include "race/render/car.h"
namespace dravo::race {
void LoadCar(Race&) {}
void DrawCar(Race&) {}
void DrawCarShadow(Race&) {}
void ReleaseCar(Race&) {}
void ApplyCarFixedState(Race&) {}
}  // namespace dravo::race
