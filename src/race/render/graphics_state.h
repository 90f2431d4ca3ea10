// Device, world buffers and textures, matrices, screenshot latch.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/gfx/gfx.h"

namespace dravo::race {

// Triangles drawn per world layer (what was actually written into each buffer).
struct WorldTriangleCounts {
  int32_t grass = 0, road = 0, checkpoint = 0, arrow = 0, fence = 0, windowWall = 0, door = 0,
          roof = 0, tree1 = 0, tree2 = 0;
};

struct GraphicsState {
  std::unique_ptr<gfx::Device> device;
  // The mode the device was created with; a reset keeps it.
  gfx::DisplayMode presentation{};

  // The 16 vertex buffers (0 = not created).
  gfx::BufferId SkyBuffer = 0, GrassBuffer = 0, RoadBuffer = 0, CheckpointBuffer = 0,
                ArrowBuffer = 0, FenceBuffer = 0, WindowWallBuffer = 0, DoorBuffer = 0,
                RoofBuffer = 0, Tree1Buffer = 0, Tree2Buffer = 0, HudTextBuffer = 0,
                AnalogBuffer = 0, ShadowBuffer = 0, StartHintBuffer = 0,
                SplitBuffer = 0;

  // The 13 textures (0 = not loaded).
  gfx::TextureId SkyTexture = 0, GrassTexture = 0, RoadTexture = 0, CheckpointTexture = 0,
                 ArrowTexture = 0, FenceTexture = 0, WindowWallTexture = 0, DoorTexture = 0,
                 RoofTexture = 0, Tree1Texture = 0, Tree2Texture = 0, FontTexture = 0,
                 AnalogTexture = 0;

  WorldTriangleCounts triangles;
  static constexpr int SkyTriangles = 32;
  static constexpr int SkyVertices = 34;
  static constexpr int HudTextQuads = 19;
  static constexpr int AnalogVertices = 9;
  int32_t HudTextTriangles = 38;

  // The render size the projection and the dashboard's sides were set for.
  gfx::DisplayMode ViewSize{};

  // Set for the render size: projection; fixed: dashboard view; per frame: sky and world views.
  gfx::Matrix Projection{};
  gfx::Matrix DashboardView{};
  gfx::Matrix SkyView{};
  gfx::Matrix WorldView{};
  gfx::Matrix Identity{};

  // Fog as set up from the track (applied again after a device reset).
  bool FogOn = false;
  uint32_t FogColour = 0;
  float FogDensity = 0;

  // Draw in the plain layer order (sky first, flat layers over it without depth,
  // then the rest) instead of the faster order that gives the same picture.
  // Kept to compare pictures and speeds against; set before the first frame.
  bool ReferenceDrawing = false;

  // Alt+Enter held (it switches the screen once per press).
  bool ScreenKeyHeld = false;

  // Screenshot key held: the frame after its release is saved.
  bool ScreenshotPending = false;
  // Frames skipped because the device was lost, resets done (for tests and tools).
  int64_t FramesSkipped = 0;
  int64_t DeviceResets = 0;
};

}  // namespace dravo::race
