// The car preview's renderer: one car on its own small device, lit by one
// circling directional light, turned by the mouse. No window toolkit here:
// the device comes from `makeDevice` (a GL context device in the launcher, a
// null device in tests) and every call that touches it needs that device's
// GL context current (the car view makes it so).
//
// Failures are never reported: each loading step that fails is skipped, and
// a frame that fails is dropped after resetting the device.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/gfx/gfx.h"
#include "shared/car_parts.h"

namespace dravo::launcher {

// Pitch limits of the preview camera, radians above the horizon.
inline constexpr float PreviewPitchMin = 0.0f;
inline constexpr float PreviewPitchMax = 0.7f;
// Ambient light of the preview, 0xAARRGGBB.
inline constexpr uint32_t PreviewAmbient = 0x00444444;

struct PreviewRenderer {
  // What it runs on. makeDevice(width, height) in pixels; may throw or return null.
  std::function<std::unique_ptr<gfx::Device>(int width, int height)> makeDevice;
  std::filesystem::path appFolder;  // Cars/Driver.png and Texture/Blick.jpg live below it

  bool previewReady = false;  // a car has been loaded, frames may be drawn
  uint32_t clearColor = 0;    // background, 0x00RRGGBB
  float previewYaw = 0;       // radians about the vertical axis, unbounded
  float previewPitch = 0;     // camera elevation, radians, PreviewPitchMin..PreviewPitchMax
  shared::CarParts CarParts{};

  gfx::Matrix projection = gfx::MatrixIdentity();
  gfx::Matrix view = gfx::MatrixIdentity();
  gfx::Matrix world = gfx::MatrixIdentity();
  // Wheel placement of the loaded car (from its Width and Height).
  gfx::Matrix centreShift = gfx::MatrixIdentity();
  gfx::Matrix halfTrackShift = gfx::MatrixIdentity();
  gfx::Matrix wheelbaseShift = gfx::MatrixIdentity();
  gfx::Matrix mirrorScale = gfx::MatrixIdentity();
  gfx::Material material{};
  gfx::DirectionalLight light{};

  std::unique_ptr<gfx::Device> device;
  gfx::MeshId mesh = 0;
  gfx::TextureId bodyTexture = 0, driverTexture = 0, reflectionTexture = 0;
};

// Creates the device for a view of `width` x `height` pixels, sets the fixed
// states, the light and the projection (computed from this size only), and
// puts the camera at its starting yaw 0.56 and pitch 0.3. Without a device
// every later frame is skipped.
void CreatePreviewDevice(PreviewRenderer& r, int width, int height);

// Loads one car: `base` is the car's path without extension (e.g.
// <app>/Cars/Arrow), matched without regard to letter case; `selectedCar` is
// the launcher's car index (0 Arrow, 1 Spider, 2 Vulcan), which picks the
// subset table. Replaces the previous car (its mesh and textures are released
// first, so a missing file never shows a part of the car before). The mesh
// file is left scrambled on disk. Missing files and description keys are
// skipped (a missing Width or Height counts as 0); previewReady becomes true
// whenever a device exists.
void LoadPreviewCar(PreviewRenderer& r, const std::filesystem::path& base, int selectedCar);

// Draws and presents one frame. A lost device skips the frame; a device that
// can be reset is reset first. Returns whether a frame was drawn.
bool RenderPreviewFrame(PreviewRenderer& r);

// Light direction (x, -0.5, z), used from the next frame.
void SetLightDirection(PreviewRenderer& r, float x, float z);

// Adds to yaw and pitch (radians), then keeps the pitch within its limits.
void RotatePreview(PreviewRenderer& r, float dYaw, float dPitch);

// A Windows colour 0x00BBGGRR as 0x00RRGGBB (only the low three bytes count).
uint32_t WindowsColourToRgb(uint32_t bgr);
// Sets the background from a Windows colour 0x00BBGGRR.
void SetPreviewBackColor(PreviewRenderer& r, uint32_t bgr);

// Releases the car's textures and mesh, then the device; previewReady false.
// Every release is attempted even when one fails.
void ReleasePreview(PreviewRenderer& r);

// The light's direction for a time of day: (sin t, cos t) for t seconds
// since midnight, so the light circles the car once every 2 pi seconds.
struct LightXZ {
  float x, z;
};
LightXZ LightForTimeOfDay(double secondsSinceMidnight);

}  // namespace dravo::launcher
