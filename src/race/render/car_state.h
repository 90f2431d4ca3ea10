// The car's mesh, textures, matrices, shadow buffer.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gfx/gfx.h"
#include "shared/car_parts.h"

namespace dravo::race {

// Roles of the car mesh's five subsets; CarParts maps each role to a subset number.
namespace car_part = shared::car_part;

struct CarModel {
  std::array<int16_t, 5> CarParts{};  // subset number by role (car_part)

  gfx::MeshId Mesh = 0;
  gfx::TextureId SkinTexture = 0, DriverTexture = 0, ReflectionTexture = 0;
  // The shadow quad's buffer is GraphicsState::ShadowBuffer.

  // From the car's description file, world units.
  float Width = 0;   // between left and right wheel centres
  float Height = 0;  // between the axles
  float Radius = 0;  // wheel radius

  // Fixed matrices, computed at load.
  gfx::Matrix Lift{}, LeftRearWheel{}, ToRightSide{}, Mirror{}, RightFrontWheel{},
      LeftFrontWheel{}, BodyShift{}, IdentityWorld{}, CarView{};

  gfx::DirectionalLight Light{};
  gfx::Material NormalMaterial{}, LightsOnMaterial{};

  // Scroll of the reflection map along the body; grows with the car's speed.
  float ReflectionOffset = 0;
};

}  // namespace dravo::race
