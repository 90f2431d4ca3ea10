/*
 * Draws the ghost car as a see-through copy of the player's car model, at the pose GhostPoseNow
 * gives for this moment. The distance from the eye decides the opacity first, and a ghost that has
 * faded out costs no device calls. Otherwise body and wheels share one place matrix, so they stay
 * together on the ground.
 */
#include "race/render/ghost_car.h"

#include <algorithm>
#include <cmath>

#include "race/core/ghost.h"
#include "race/render/car.h"

namespace dravo::race {

float GhostOpacityAt(float eyeDistance) {
  // Halfway through the fade, at 2.5 units, the share is 0.5 and the opacity 0.2; the clamp holds
  // it at 0.4 beyond 3 units.
  const float share = (eyeDistance - GhostFadeNear) / (GhostFadeFar - GhostFadeNear);
  return GhostOpacity * std::clamp(share, 0.0f, 1.0f);
}

void DrawGhost(Race& race) {
  const auto pose = GhostPoseNow(race);
  const CarModel& c = race.carModel;
  if (!pose || !race.graphics.device || c.Mesh == 0) return;
  const auto& eye = race.camera.Eye;
  const float opacity = GhostOpacityAt(std::hypot(pose->x - eye[0], pose->z - eye[2]));
  if (!(opacity > 0)) return;
  gfx::Device& device = *race.graphics.device;
  using gfx::TransformKind;

  device.SetTransform(TransformKind::View, race.graphics.WorldView);
  device.SetDepthTest(true);
  device.SetAlphaBlend(true);
  device.SetOpacity(opacity);
  device.SetLighting(true);
  gfx::DirectionalLight light = c.Light;
  light.direction = GhostLightDirection;
  device.SetLight(light);
  device.SetMaterial(c.NormalMaterial);

  // On the ground under its reference point, as the player's car is drawn.
  const gfx::Matrix place = CarPlaceInTheWorld(pose->heading, pose->x, pose->z);
  device.SetTransform(TransformKind::World, CarBodyWorld(c, pose->pitch, pose->roll, place));
  device.SetTexture(0, c.DriverTexture);
  device.DrawSubset(c.Mesh, c.CarParts[car_part::Driver]);
  // The skin stays bound from here on because DrawCarWheels needs it.
  device.SetTexture(0, c.SkinTexture);
  device.DrawSubset(c.Mesh, c.CarParts[car_part::Lights]);
  device.DrawSubset(c.Mesh, c.CarParts[car_part::Body]);
  device.DrawSubset(c.Mesh, c.CarParts[car_part::SecondBody]);
  DrawCarWheels(race, place, pose->wheelSpinFront, pose->wheelSpinRear, pose->steer);

  // Depth testing and blending stay on; RenderFrame turns the first off and draws the dashboard
  // with the second.
  device.SetOpacity(1.0f);
  device.SetLighting(false);
  device.SetTransform(TransformKind::World, race.graphics.Identity);
}

}  // namespace dravo::race
