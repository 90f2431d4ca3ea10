// Placeholder until the renderer is built; removed by the real implementation.
#include "race/render/car.h"
#include "race/render/frame.h"
namespace dravo::race {
void InitDirect3D(Race&, int, int, int) {}
void BuildHudBuffers(Race&) {}
void RenderFrame(Race&) {}
void ReleaseGraphics(Race&) {}
void LoadCar(Race&) {}
void DrawCar(Race&) {}
void DrawCarShadow(Race&) {}
void ReleaseCar(Race&) {}
}  // namespace dravo::race
