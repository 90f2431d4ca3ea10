#include "launcher/preview/preview_renderer.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/files.h"
#include "shared/attempt.h"
#include "shared/mesh_scramble.h"
#include "shared/settings_line.h"

namespace dravo::launcher {

using shared::Attempt;

namespace fs = std::filesystem;
using gfx::TransformKind;

namespace {

// The camera circles at this distance from the car's centre.
constexpr float CameraDistance = 5.0f;
constexpr float StartYaw = 0.56f;
constexpr float StartPitch = 0.3f;
constexpr float NearPlane = 1.0f;
constexpr float FarPlane = 10.0f;

// States the preview keeps for the device's whole life; set again after a reset,
// which returns a device to its defaults.
void ApplyFixedStates(PreviewRenderer& r) {
  gfx::Device& d = *r.device;
  d.SetDepthTest(true);

  gfx::TextureStage stage0;
  stage0.linearFilters = true;
  stage0.colourOp = gfx::TextureOp::Modulate;
  stage0.colourArg1 = gfx::TextureArg::Texture;
  stage0.colourArg2 = gfx::TextureArg::Current;  // the lit vertex colour on the first stage
  d.SetTextureStage(0, stage0);

  // The second stage adds the reflection map, its uv's taken from the
  // camera-space reflection vector; it is switched on only for the body.
  d.SetTextureStage(1, gfx::ReflectionStage());

  d.SetAlphaRef(0, gfx::Compare::Greater);  // the alpha test itself stays off
  d.SetAmbient(PreviewAmbient);
  d.SetCullMode(gfx::CullMode::CounterClockwise);
  d.SetLighting(true);
  d.SetLight(r.light);
  d.EnableLight(true);
  d.SetTransform(TransformKind::Projection, r.projection);
}

// A file of the car: below the application folder when the base lies in it,
// so that every part of the name is matched without regard to letter case.
std::optional<fs::path> CarFile(const PreviewRenderer& r, const fs::path& base, const std::string& extension) {
  if (!r.appFolder.empty()) {
    const fs::path relative = base.lexically_relative(r.appFolder);
    if (!relative.empty() && *relative.begin() != "..")
      return platform::ResolveGamePath(r.appFolder, relative.generic_string() + extension);
  }
  return platform::ResolveGamePath(base.parent_path(), base.filename().string() + extension);
}

std::optional<fs::path> ExistingFile(const std::optional<fs::path>& path) {
  if (path && fs::is_regular_file(*path)) return path;
  return std::nullopt;
}

void ReleaseCarObjects(PreviewRenderer& r) {
  gfx::Device* d = r.device.get();
  for (gfx::TextureId* t : {&r.driverTexture, &r.bodyTexture, &r.reflectionTexture}) {
    const gfx::TextureId id = std::exchange(*t, 0);
    if (id != 0 && d) Attempt([&] { d->ReleaseTexture(id); });
  }
  const gfx::MeshId mesh = std::exchange(r.mesh, 0);
  if (mesh != 0 && d) Attempt([&] { d->ReleaseMesh(mesh); });
}

gfx::TextureId LoadTexture(PreviewRenderer& r, const std::optional<fs::path>& file) {
  gfx::TextureId id = 0;
  if (const auto found = ExistingFile(file)) Attempt([&] { id = r.device->LoadTexture(*found); });
  return id;
}

// World := m * world (m acts on the model first), as the device's world transform.
void MultiplyWorld(PreviewRenderer& r, const gfx::Matrix& m) {
  r.world = gfx::MatrixMultiply(m, r.world);
  r.device->SetTransform(TransformKind::World, r.world);
}

void DrawPart(PreviewRenderer& r, int role) {
  if (r.mesh != 0) r.device->DrawSubset(r.mesh, r.CarParts[role]);
}

void DrawScene(PreviewRenderer& r) {
  gfx::Device& d = *r.device;
  d.Clear(true, true, 0xFF000000u | (r.clearColor & 0x00FFFFFFu), 1.0f);
  d.BeginScene();

  // The camera only rises and falls; turning is done by rotating the car.
  r.view = gfx::MatrixLookAtLH({0, CameraDistance * std::sin(r.previewPitch), -CameraDistance * std::cos(r.previewPitch)},
                               {0, 0, 0}, {0, CameraDistance, 0});
  d.SetTransform(TransformKind::View, r.view);
  r.world = gfx::MatrixRotationY(r.previewYaw);
  d.SetTransform(TransformKind::World, r.world);
  MultiplyWorld(r, r.centreShift);

  d.SetMaterial(r.material);
  d.SetLight(r.light);
  // The reflection map is added onto the driver and both body parts. Without
  // a reflection map the stage stays off: an empty stage would add white.
  gfx::TextureStage stage1 = d.GetTextureStage(1);
  stage1.colourOp = r.reflectionTexture != 0 ? gfx::TextureOp::Add : gfx::TextureOp::Disable;
  d.SetTextureStage(1, stage1);
  d.SetTexture(1, r.reflectionTexture);

  d.SetTexture(0, r.driverTexture);
  DrawPart(r, shared::car_part::Driver);

  d.SetTexture(0, r.bodyTexture);
  d.SetAlphaBlend(true);
  DrawPart(r, shared::car_part::Body);
  d.SetDepthWrite(false);  // the second body part is see-through: it must not hide what lies behind
  DrawPart(r, shared::car_part::SecondBody);

  d.SetAlphaBlend(false);
  d.SetDepthWrite(true);
  stage1.colourOp = gfx::TextureOp::Disable;
  d.SetTextureStage(1, stage1);
  DrawPart(r, shared::car_part::Lights);

  // Wheels relative to the car's centre: (-W/2, 0, H/2), (-W/2, 0, -H/2), then
  // turned half a revolution: (W/2, 0, -H/2), (W/2, 0, H/2).
  MultiplyWorld(r, r.halfTrackShift);
  DrawPart(r, shared::car_part::Wheel);
  MultiplyWorld(r, r.wheelbaseShift);
  DrawPart(r, shared::car_part::Wheel);
  MultiplyWorld(r, r.mirrorScale);
  MultiplyWorld(r, r.halfTrackShift);
  MultiplyWorld(r, r.halfTrackShift);
  DrawPart(r, shared::car_part::Wheel);
  MultiplyWorld(r, r.wheelbaseShift);
  DrawPart(r, shared::car_part::Wheel);

  d.EndScene();
  d.Present();
}

// Back to a usable device after a loss or a failed frame; false when not yet possible.
bool ResetDevice(PreviewRenderer& r) {
  try {
    r.device->Reset();
    ApplyFixedStates(r);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void CreatePreviewDevice(PreviewRenderer& r, int width, int height) {
  if (r.device) ReleasePreview(r);
  Attempt([&] {
    if (r.makeDevice) r.device = r.makeDevice(width, height);
  });

  r.light = gfx::DirectionalLight{};
  r.light.diffuse = {1, 1, 1, 0};
  r.light.direction = {0, 0, 0};  // set by the light's circling before the first frame

  if (width > 0 && height > 0) {
    const float aspect = static_cast<float>(height) / static_cast<float>(width);
    const float fov = 0.33f * aspect;
    const float ys = 1.0f / std::tan(fov / 2);
    r.projection = gfx::MatrixPerspectiveScalesLH(aspect * ys, ys, NearPlane, FarPlane);
  }
  if (r.device) Attempt([&] { ApplyFixedStates(r); });

  r.previewPitch = StartPitch;
  r.previewYaw = StartYaw;
  RotatePreview(r, 0, 0);
}

void LoadPreviewCar(PreviewRenderer& r, const fs::path& base, int selectedCar) {
  r.CarParts = shared::CarPartsFor(static_cast<int16_t>(selectedCar + 1));
  ReleaseCarObjects(r);

  // The file is read and unscrambled in memory, never written; a car that
  // cannot be read or parsed leaves the preview without a car.
  if (const auto meshFile = ExistingFile(CarFile(r, base, ".x"))) {
    Attempt([&] {
      const gfx::MeshData data = gfx::ParseXMesh(mesh::ReadCarMesh(*meshFile), *meshFile);
      if (r.device) r.mesh = r.device->CreateMesh(data);
    });
  }
  if (!r.device) return;

  r.material = gfx::Material{};
  r.material.diffuse = {1, 1, 1, 0};
  r.material.ambient = {1, 1, 1, 0};

  r.bodyTexture = LoadTexture(r, CarFile(r, base, ".png"));
  r.driverTexture = LoadTexture(r, platform::ResolveGamePath(r.appFolder, "Cars/Driver.png"));
  r.reflectionTexture = LoadTexture(r, platform::ResolveGamePath(r.appFolder, "Texture/Blick.jpg"));

  // Wheel placement from the description; a missing file or key reads as 0,
  // which puts every wheel at the car's centre.
  std::vector<std::string> lines;
  if (const auto ini = ExistingFile(CarFile(r, base, ".ini"))) {
    if (const auto bytes = platform::ReadFileBytes(*ini))
      lines = shared::SplitSettingLines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }
  auto number = [&](std::string_view key) {
    const auto value = shared::FindSettingValue(lines, key);
    const double parsed = value ? shared::ParsePlainNumber(*value) : 0.0;
    return std::isfinite(parsed) ? static_cast<float>(parsed) : 0.0f;
  };
  const float width = number("Width");
  const float height = number("Height");
  r.mirrorScale = gfx::MatrixScaling(-1, 1, -1);
  r.halfTrackShift = gfx::MatrixTranslation(width / -2, 0, 0);
  r.wheelbaseShift = gfx::MatrixTranslation(0, 0, -height);
  r.centreShift = gfx::MatrixTranslation(0, 0, height / 2);

  r.previewReady = true;
}

bool RenderPreviewFrame(PreviewRenderer& r) {
  if (!r.device) return false;
  switch (r.device->TestCooperativeLevel()) {
    case gfx::CooperativeLevel::Lost:
      return false;
    case gfx::CooperativeLevel::NotReset:
      if (!ResetDevice(r)) return false;
      break;
    case gfx::CooperativeLevel::Ok:
      break;
  }
  try {
    DrawScene(r);
    return true;
  } catch (...) {
    ResetDevice(r);  // the frame is dropped; the next one tries again
    return false;
  }
}

void SetLightDirection(PreviewRenderer& r, float x, float z) { r.light.direction = {x, -0.5f, z}; }

void RotatePreview(PreviewRenderer& r, float dYaw, float dPitch) {
  r.previewYaw += dYaw;
  r.previewPitch += dPitch;
  if (r.previewPitch > PreviewPitchMax) r.previewPitch = PreviewPitchMax;
  if (r.previewPitch < PreviewPitchMin) r.previewPitch = PreviewPitchMin;
}

uint32_t WindowsColourToRgb(uint32_t bgr) {
  return (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

void SetPreviewBackColor(PreviewRenderer& r, uint32_t bgr) { r.clearColor = WindowsColourToRgb(bgr); }

void ReleasePreview(PreviewRenderer& r) {
  r.previewReady = false;
  ReleaseCarObjects(r);
  Attempt([&] { r.device.reset(); });
}

LightXZ LightForTimeOfDay(double secondsSinceMidnight) {
  const float t = static_cast<float>(secondsSinceMidnight);
  return {std::sin(t), std::cos(t)};
}

}  // namespace dravo::launcher
