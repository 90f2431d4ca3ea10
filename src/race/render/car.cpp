// The player's car. It is drawn in a view of its own, fixed behind and above
// it: the car turns only by the difference between its heading and the chase
// camera's, pitches and rolls; the world around it is drawn with the chase
// camera, which the physics keeps at the matching place.
#include "race/render/car.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/system/files.h"
#include "race/core/settings.h"
#include "race/render/ghost_car.h"
#include "shared/mesh_scramble.h"

namespace dravo::race {

namespace fs = std::filesystem;
using gfx::TransformKind;

namespace {

gfx::Device& DeviceOf(Race& race) {
  if (!race.graphics.device) throw std::runtime_error("no graphics device");
  return *race.graphics.device;
}

// An existing file below `folder`, found without regard to letter case.
fs::path ExistingFile(const fs::path& folder, const std::string& name) {
  const auto path = platform::ResolveGamePath(folder, name);
  if (!path || !fs::is_regular_file(*path))
    throw std::runtime_error("car file missing: " + (folder / name).string());
  return *path;
}

gfx::ColourValue Colour(float r, float g, float b, float a) { return {r, g, b, a}; }

gfx::Matrix operator*(const gfx::Matrix& a, const gfx::Matrix& b) { return gfx::MatrixMultiply(a, b); }

// Rotation about y by the car's heading relative to the chase camera.
gfx::Matrix CarYaw(const Race& race) {
  return gfx::MatrixRotationY(race.car.Heading - race.camera.CameraYaw);
}

void DrawPart(Race& race, int role) {
  race.graphics.device->DrawSubset(race.carModel.Mesh, race.carModel.CarParts[role]);
}

}  // namespace

gfx::MeshId LoadCarMesh(Race& race, const fs::path& file) {
  const gfx::MeshData mesh = gfx::ParseXMesh(mesh::ReadCarMesh(file), file);
  if (mesh.subsetCount < 5) throw std::runtime_error("car mesh has fewer than five parts: " + file.string());
  return DeviceOf(race).CreateMesh(mesh);
}

void BuildCarShadow(Race& race) {
  const float hw = CarHalfWidth, hl = CarHalfLength;
  const gfx::WorldVertex quad[4] = {
      gfx::MakeVertex(-2.2f * hw, 0.0f, -2.4f * hl, 0, 0.885f, 0.76f),
      gfx::MakeVertex(-2.2f * hw, 0.0f, 2.0f * hl, 0, 0.885f, 0.985f),
      gfx::MakeVertex(2.2f * hw, 0.0f, -2.4f * hl, 0, 0.99f, 0.76f),
      gfx::MakeVertex(2.2f * hw, 0.0f, 2.0f * hl, 0, 0.99f, 0.985f),
  };
  auto& g = race.graphics;
  if (g.ShadowBuffer != 0) {
    DeviceOf(race).UpdateVertexBuffer(g.ShadowBuffer, 0, quad);
  } else {
    g.ShadowBuffer = DeviceOf(race).CreateVertexBuffer(quad);
  }
}

void LoadCar(Race& race) {
  CarModel& c = race.carModel;
  gfx::Device& device = DeviceOf(race);
  c.CarParts = CarPartsFor(race.settings.CarType);

  const fs::path& carPath = race.settings.carPath;
  if (!fs::is_regular_file(carPath)) throw std::runtime_error("car mesh missing: " + carPath.string());
  c.Mesh = LoadCarMesh(race, carPath);

  // Skin and description: the mesh file name with "png" or "ini" for its last character.
  std::string stem = carPath.filename().string();
  stem.pop_back();
  const fs::path carFolder = carPath.parent_path();
  c.SkinTexture = device.LoadTexture(ExistingFile(carFolder, stem + "png"));
  c.DriverTexture = device.LoadTexture(ExistingFile(race.platform.appFolder, "Cars/Driver.png"));
  c.ReflectionTexture = device.LoadTexture(ExistingFile(race.track.TextureFolder, "blick.jpg"));

  BuildCarShadow(race);

  const auto description = ReadSettingLines(ExistingFile(carFolder, stem + "ini"));
  FindSetting(description, "Width", c.Width);
  FindSetting(description, "Height", c.Height);
  FindSetting(description, "Radius", c.Radius);

  c.Lift = gfx::MatrixTranslation(0, c.Radius, 0);
  c.LeftRearWheel = gfx::MatrixTranslation(-c.Width / 2, c.Radius, 0);
  c.ToRightSide = gfx::MatrixTranslation(c.Width, 0, 0);
  c.Mirror = gfx::MatrixScaling(-1, -1, 1);
  c.RightFrontWheel = gfx::MatrixTranslation(c.Width, 0, -c.Height);
  c.LeftFrontWheel = gfx::MatrixTranslation(0, 0, -c.Height);
  c.BodyShift = gfx::MatrixTranslation(0, 0, CarHalfLength);
  c.IdentityWorld = gfx::MatrixTranslation(0, 0, 0);

  c.Light = gfx::DirectionalLight{};
  c.Light.diffuse = Colour(1, 1, 1, 0);
  c.Light.ambient = Colour(1, 1, 1, 0);
  c.Light.specular = Colour(0, 0, 0, 0);
  c.NormalMaterial = gfx::Material{};
  c.NormalMaterial.diffuse = Colour(0.5f, 0.5f, 0.5f, 0);
  c.NormalMaterial.ambient = Colour(0.3f, 0.3f, 0.3f, 0);
  c.LightsOnMaterial = c.NormalMaterial;
  c.LightsOnMaterial.ambient = Colour(1.0f, 0.3f, 0.3f, 0);  // the lights glow red
  ApplyCarFixedState(race);

  c.CarView = gfx::MatrixLookAtLH({0, 0.5f, 1.5f}, {0, 0.3f, 0}, {0, 1, 0});
  c.ReflectionOffset = 0;
}

void ApplyCarFixedState(Race& race) {
  if (!race.graphics.device || race.carModel.Mesh == 0) return;
  gfx::Device& device = *race.graphics.device;
  device.SetLight(race.carModel.Light);
  device.EnableLight(true);
  device.SetMaterial(race.carModel.NormalMaterial);
}

void DrawCar(Race& race) {
  CarModel& c = race.carModel;
  if (!race.graphics.device || c.Mesh == 0) return;
  gfx::Device& device = *race.graphics.device;
  const CarState& car = race.car;
  const float cameraYaw = race.camera.CameraYaw;
  const bool inWorld = race.camera.Trackside;

  device.SetTransform(TransformKind::View, inWorld ? race.graphics.WorldView : c.CarView);
  device.SetLighting(true);

  // Seen from the chase camera the car stands still in its own view and
  // turns by its heading less the camera's; seen from beside the road it
  // stands on the ground under its reference point, as the ghost does.
  const gfx::Matrix yaw = inWorld ? CarPlaceInTheWorld(car.Heading, car.PosX, car.PosZ) : CarYaw(race);
  device.SetTransform(TransformKind::World, CarBodyWorld(c, car.Pitch, car.Roll, yaw));

  c.Light.direction = inWorld ? GhostLightDirection : gfx::Vec3{-std::cos(cameraYaw), -0.5f, -std::sin(cameraYaw)};
  device.SetLight(c.Light);
  device.SetMaterial(c.NormalMaterial);

  device.SetTexture(0, c.DriverTexture);
  DrawPart(race, car_part::Driver);

  device.SetTexture(0, c.SkinTexture);
  device.SetTexture(1, c.ReflectionTexture);
  if (car.BrakeLights != 0) {
    device.SetMaterial(c.LightsOnMaterial);
    DrawPart(race, car_part::Lights);
    device.SetMaterial(c.NormalMaterial);
  } else {
    DrawPart(race, car_part::Lights);
  }

  // Reflection: shifts sideways as the camera turns, scrolls while the car moves.
  c.ReflectionOffset += 0.03f * car.Speed;
  device.SetTransform(TransformKind::Texture1,
                      gfx::MatrixTranslation(0, c.ReflectionOffset, 0) *
                          gfx::MatrixTranslation(1.2732f * cameraYaw, 0, 0));
  gfx::TextureStage stage1 = device.GetTextureStage(1);
  stage1.colourOp = gfx::TextureOp::Add;
  device.SetTextureStage(1, stage1);
  device.SetAlphaBlend(true);
  DrawPart(race, car_part::Body);
  DrawPart(race, car_part::SecondBody);
  device.SetAlphaBlend(false);
  stage1.colourOp = gfx::TextureOp::Disable;
  device.SetTextureStage(1, stage1);

  DrawCarWheels(race, yaw, car.WheelSpinFront, car.WheelSpinRear, car.Steer);

  device.SetLighting(false);
  device.SetTransform(TransformKind::World, yaw);
}

gfx::Matrix CarPlaceInTheWorld(float heading, float x, float z) {
  constexpr float HalfTurn = 3.14159265f;  // the model's front points along -z, a heading of 0 along +z
  return gfx::MatrixRotationY(heading + HalfTurn) * gfx::MatrixTranslation(x, 0.0f, z);
}

gfx::Matrix CarBodyWorld(const CarModel& c, float pitch, float roll, const gfx::Matrix& place) {
  // A model vertex is shifted along the car by half its length, rolled,
  // pitched, lifted by the wheel radius and placed.
  return c.BodyShift * gfx::MatrixRotationZ(1.5f * roll) * gfx::MatrixRotationX(0.5f * pitch) * c.Lift * place;
}

void DrawCarWheels(Race& race, const gfx::Matrix& place, float spinFront, float spinRear, float steer) {
  const CarModel& c = race.carModel;
  gfx::Device& device = *race.graphics.device;
  // All with the wheel subset and the skin.
  const gfx::Matrix base = c.LeftRearWheel * c.BodyShift * place;
  gfx::Matrix world = gfx::MatrixRotationX(spinRear) * base;  // left rear
  device.SetTransform(TransformKind::World, world);
  DrawPart(race, car_part::Wheel);
  world = c.Mirror * c.ToRightSide * world;  // right rear
  device.SetTransform(TransformKind::World, world);
  DrawPart(race, car_part::Wheel);
  world = gfx::MatrixRotationX(-spinFront) * gfx::MatrixRotationY(-steer) * c.Mirror * c.RightFrontWheel *
          base;  // right front
  device.SetTransform(TransformKind::World, world);
  DrawPart(race, car_part::Wheel);
  world = gfx::MatrixRotationX(spinFront) * gfx::MatrixRotationY(steer) * c.LeftFrontWheel * base;  // left front
  device.SetTransform(TransformKind::World, world);
  DrawPart(race, car_part::Wheel);
}

void DrawCarShadow(Race& race) {
  auto& g = race.graphics;
  // The shadow is a patch in the chase camera's view of the car: a camera
  // beside the road shows the car without it, as it shows the ghost.
  if (!g.device || g.ShadowBuffer == 0 || race.carModel.Mesh == 0 || race.camera.Trackside) return;
  gfx::Device& device = *g.device;
  const float cameraYaw = race.camera.CameraYaw;
  // Still the car view, moved away from the light; the world is still the car's yaw.
  device.SetTransform(TransformKind::View,
                      gfx::MatrixTranslation(-0.2f * std::cos(cameraYaw), 0, -0.2f * std::sin(cameraYaw)) *
                          device.GetTransform(TransformKind::View));
  device.SetAlphaBlend(true);
  device.SetTexture(0, g.FontTexture);
  device.Draw(gfx::Primitive::TriangleStrip, g.ShadowBuffer, 0, 2);
}

void ReleaseCar(Race& race) {
  CarModel& c = race.carModel;
  gfx::Device* device = race.graphics.device.get();
  auto attempt = [](auto&& step) {
    try {
      step();
    } catch (...) {
      // Release goes on whatever fails.
    }
  };
  attempt([&] {
    const gfx::MeshId id = c.Mesh;
    c.Mesh = 0;
    if (id != 0 && device) device->ReleaseMesh(id);
  });
  for (gfx::TextureId* t : {&c.SkinTexture, &c.DriverTexture, &c.ReflectionTexture}) {
    attempt([&] {
      const gfx::TextureId id = *t;
      *t = 0;
      if (id != 0 && device) device->ReleaseTexture(id);
    });
  }
}

}  // namespace dravo::race
