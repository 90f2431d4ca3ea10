// The race's graphics device, its fixed states, the per-frame drawing order,
// lost devices, screenshots and the release at the end.
#include "race/render/frame.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/system/files.h"
#include "race/core/keys.h"
#include "race/dashboard/panel.h"
#include "race/render/car.h"
#include "race/render/ghost_car.h"
#include "race/world/track.h"

namespace dravo::race {

namespace {
gfx::Device& DeviceOf(Race& race) {
  if (!race.graphics.device) throw std::runtime_error("no graphics device");
  return *race.graphics.device;
}

gfx::Vec3 ToVec(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

std::filesystem::path GamePath(const std::filesystem::path& root, const char* relative) {
  const auto path = platform::ResolveGamePath(root, relative);
  if (!path) throw std::runtime_error(std::string("bad game path ") + relative);
  return *path;
}

void DrawLayer(gfx::Device& device, gfx::BufferId buffer, gfx::TextureId texture,
               int32_t triangles) {
  if (buffer == 0 || triangles <= 0) return;
  device.SetTexture(0, texture);
  device.Draw(gfx::Primitive::TriangleList, buffer, 0, triangles);
}

void DrawSky(gfx::Device& device, const GraphicsState& g) {
  device.SetTransform(gfx::TransformKind::View, g.SkyView);
  if (g.SkyBuffer != 0) {
    device.SetTexture(0, g.SkyTexture);
    device.Draw(gfx::Primitive::TriangleFan, g.SkyBuffer, 0, GraphicsState::SkyTriangles);
  }
}

void DrawFlatLayers(gfx::Device& device, const GraphicsState& g) {
  const auto& n = g.triangles;
  DrawLayer(device, g.RoadBuffer, g.RoadTexture, n.road);
  DrawLayer(device, g.GrassBuffer, g.GrassTexture, n.grass);
  DrawLayer(device, g.CheckpointBuffer, g.CheckpointTexture, n.checkpoint);
  DrawLayer(device, g.ArrowBuffer, g.ArrowTexture, n.arrow);
}

// Fences and buildings with depth testing, then the alpha-tested trees.
void DrawStandingLayers(gfx::Device& device, const GraphicsState& g) {
  const auto& n = g.triangles;
  device.SetDepthTest(true);
  DrawLayer(device, g.FenceBuffer, g.FenceTexture, n.fence);
  DrawLayer(device, g.DoorBuffer, g.DoorTexture, n.door);
  DrawLayer(device, g.WindowWallBuffer, g.WindowWallTexture, n.windowWall);
  DrawLayer(device, g.RoofBuffer, g.RoofTexture, n.roof);

  device.SetAlphaTest(true);
  device.SetCullMode(gfx::CullMode::None);
  DrawLayer(device, g.Tree1Buffer, g.Tree1Texture, n.tree1);
  DrawLayer(device, g.Tree2Buffer, g.Tree2Texture, n.tree2);
  device.SetAlphaTest(false);
  device.SetCullMode(gfx::CullMode::CounterClockwise);
}

// The plain order: the sky over the whole screen, the flat layers over it
// (depth testing as the previous frame left it, so off), then everything that
// stands on the ground.
void DrawWorldInLayerOrder(gfx::Device& device, const GraphicsState& g) {
  device.SetAlphaBlend(false);
  DrawSky(device, g);
  device.SetTransform(gfx::TransformKind::View, g.WorldView);
  DrawFlatLayers(device, g);
  DrawStandingLayers(device, g);
}

// Depth of the flat layers in the fast order: one step in front of the far
// plane of a 16-bit depth buffer. They are drawn only where the depth is
// still further than that, so anything drawn before stays in front of them
// unless it lay on the far plane itself (view depth above 190 units, beyond
// the field's diagonal of 181).
constexpr float GroundDepth = 65534.0f / 65535.0f;

// The same picture with far fewer pixels shaded twice (a software rasteriser
// pays for every one). What stands on the ground is drawn first. The flat
// layers follow at a fixed depth just in front of the far plane, so they only
// fill pixels nothing stands on (seen from above the ground, anything above
// it is nearer than the ground behind it); they still never hide the car,
// its shadow or anything below ground, as when they were drawn without
// depth. The sky comes last, on the far plane, and fills only what is left.
void DrawWorldNearestFirst(gfx::Device& device, const GraphicsState& g) {
  device.SetAlphaBlend(false);
  device.SetTransform(gfx::TransformKind::View, g.WorldView);
  DrawStandingLayers(device, g);
  device.SetDepthRange(GroundDepth, GroundDepth);
  device.SetDepthCompare(gfx::Compare::Less);
  DrawFlatLayers(device, g);
  device.SetDepthCompare(gfx::Compare::LessEqual);
  device.SetDepthRange(1.0f, 1.0f);
  device.SetDepthWrite(false);
  DrawSky(device, g);
  device.SetDepthRange(0.0f, 1.0f);
  device.SetDepthWrite(true);
  device.SetTransform(gfx::TransformKind::View, g.WorldView);
}
}  // namespace

float FogDensityFor(int level) {
  // The density's bit pattern grows linearly with the level; past the largest
  // finite float it would turn into infinity and then garbage, so it stops there.
  int64_t bits = 0x3C000000LL + 335544LL * level;
  if (bits > 0x7F7FFFFFLL) bits = 0x7F7FFFFFLL;
  if (bits < 0) bits = 0;
  return std::bit_cast<float>(static_cast<uint32_t>(bits));
}

gfx::Matrix RaceProjection() { return RaceProjection(4, 3); }

gfx::Matrix RaceProjection(int renderWidth, int renderHeight) {
  const float ys = 1.0f / std::tan(0.65f);
  // The designed horizontal scale at 4:3, times 4:3 over the picture's aspect:
  // exactly 1 at 4:3, so that picture stays the designed one bit for bit.
  const double widening =
      renderWidth > 0 && renderHeight > 0 ? (4.0 * renderHeight) / (3.0 * renderWidth) : 1.0;
  const float xs = static_cast<float>(static_cast<double>(0.75f * ys) * widening);
  return gfx::MatrixPerspectiveScalesLH(xs, ys, 0.05f, 192.0f);
}

float DashboardSideShift(int renderWidth, int renderHeight) {
  if (renderWidth <= 0 || renderHeight <= 0 || 3 * renderWidth <= 4 * renderHeight) return 0.0f;
  // Half the visible width in dashboard units is 1 / xs: (w / h) / ys.
  const double ys = 1.0 / std::tan(0.65);
  return static_cast<float>((static_cast<double>(renderWidth) / renderHeight - 4.0 / 3.0) / ys);
}

void FollowTheWindow(Race& race) {
  auto& g = race.graphics;
  gfx::Device& device = DeviceOf(race);
  if (!device.FollowWindowSize() && g.ViewSize.width == device.Mode().width &&
      g.ViewSize.height == device.Mode().height)
    return;
  g.ViewSize = device.Mode();
  g.Projection = RaceProjection(g.ViewSize.width, g.ViewSize.height);
  device.SetTransform(gfx::TransformKind::Projection, g.Projection);
  SetDashboardSideShift(race, DashboardSideShift(g.ViewSize.width, g.ViewSize.height));
}

void ApplyFixedStates(Race& race) {
  auto& g = race.graphics;
  gfx::Device& device = DeviceOf(race);
  if (g.FogOn) device.SetFog(true, g.FogColour, g.FogDensity);
  device.SetLighting(false);

  gfx::TextureStage stage0;
  stage0.linearFilters = true;
  stage0.colourOp = gfx::TextureOp::Modulate;
  stage0.colourArg1 = gfx::TextureArg::Diffuse;
  stage0.colourArg2 = gfx::TextureArg::Texture;
  device.SetTextureStage(0, stage0);

  device.SetTextureStage(1, gfx::ReflectionStage());

  device.SetAlphaRef(127, gfx::Compare::Greater);
  device.SetTransform(gfx::TransformKind::Projection, g.Projection);
}

void InitDirect3D(Race& race, int width, int height, int bpp) {
  auto& g = race.graphics;
  // No size (0 or less): "Desktop", the screen's own pixels.
  const bool desktop = width <= 0 || height <= 0;
  g.presentation = gfx::DisplayMode{desktop ? 0 : width, desktop ? 0 : height, bpp == 16 ? 16 : 32};
  if (!race.platform.makeDevice || !race.platform.window)
    throw std::runtime_error("no way to create the graphics device");
  g.device = race.platform.makeDevice(*race.platform.window, g.presentation,
                                      race.settings.Window ? gfx::ScreenPlace::Window : gfx::ScreenPlace::FullScreen);
  if (!g.device) throw std::runtime_error("graphics device not created");
}

void SetUpFrameStates(Race& race) {
  auto& g = race.graphics;
  g.FogOn = race.track.FogLevel > 0;
  g.FogColour = race.track.FogColour;
  g.FogDensity = g.FogOn ? FogDensityFor(race.track.FogLevel) : 0.0f;
  g.Identity = gfx::MatrixIdentity();
  g.DashboardView = gfx::MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  g.ViewSize = DeviceOf(race).Mode();
  g.Projection = RaceProjection(g.ViewSize.width, g.ViewSize.height);
  race.panel.SideShift = DashboardSideShift(g.ViewSize.width, g.ViewSize.height);
  ApplyFixedStates(race);
}

void BuildHudBuffers(Race& race) {
  auto& g = race.graphics;
  gfx::Device& device = DeviceOf(race);
  const std::vector<gfx::WorldVertex> text(GraphicsState::HudTextQuads * 6, gfx::WorldVertex{});
  g.HudTextBuffer = device.CreateVertexBuffer(text);
  g.HudTextTriangles = GraphicsState::HudTextQuads * 2;
  const std::vector<gfx::WorldVertex> hint(PanelState::StartHintCapacity * PanelState::VerticesPerQuad,
                                           gfx::WorldVertex{});
  g.StartHintBuffer = device.CreateVertexBuffer(hint);
  const std::vector<gfx::WorldVertex> split(PanelState::SplitCapacity * PanelState::VerticesPerQuad,
                                            gfx::WorldVertex{});
  g.SplitBuffer = device.CreateVertexBuffer(split);
  g.FontTexture = device.LoadTexture(GamePath(race.platform.appFolder, "Texture/Font.png"));
  if (!race.settings.SetupPanel) {
    const std::vector<gfx::WorldVertex> analog(GraphicsState::AnalogVertices, gfx::WorldVertex{});
    g.AnalogBuffer = device.CreateVertexBuffer(analog);
    g.AnalogTexture = device.LoadTexture(GamePath(race.platform.appFolder, "Texture/Analog.png"));
  }
}

void RenderFrame(Race& race) {
  auto& g = race.graphics;
  gfx::Device& device = DeviceOf(race);
  using gfx::TransformKind;

  switch (device.TestCooperativeLevel()) {
    case gfx::CooperativeLevel::Lost:
      ++g.FramesSkipped;
      return;
    case gfx::CooperativeLevel::NotReset:
      device.Reset();
      ++g.DeviceResets;
      ApplyFixedStates(race);
      ApplyCarFixedState(race);
      break;
    case gfx::CooperativeLevel::Ok:
      break;
  }
  FollowTheWindow(race);

  device.BeginScene();
  device.Clear(false, true, 0, 1.0f);

  // Sky: turns with the camera, never moves with it.
  const auto& cam = race.camera;
  const gfx::Vec3 look{cam.Target[0] - cam.Eye[0], cam.Target[1] - cam.Eye[1],
                       cam.Target[2] - cam.Eye[2]};
  g.SkyView = gfx::MatrixLookAtLH({0, 0, 0}, look, ToVec(cam.Up));
  g.WorldView = gfx::MatrixLookAtLH(ToVec(cam.Eye), ToVec(cam.Target), ToVec(cam.Up));
  if (g.ReferenceDrawing)
    DrawWorldInLayerOrder(device, g);
  else
    DrawWorldNearestFirst(device, g);

  if (race.settings.CameraPos >= 1) {
    DrawCar(race);
    DrawCarShadow(race);
    device.SetTransform(TransformKind::World, g.Identity);
    // The shadow leaves blending on for the dashboard; seen from beside the
    // road the car has none.
    if (race.camera.Trackside) device.SetAlphaBlend(true);
  } else {
    device.SetAlphaBlend(true);
  }
  DrawGhost(race);
  device.SetDepthTest(false);

  if (ActionIsDown(race, Action::Screenshot)) {
    device.EndScene();
    device.Present();
    g.ScreenshotPending = true;
    return;
  }
  if (g.ScreenshotPending) {
    device.EndScene();
    device.KeepNextFrame();
    device.Present();
    device.SaveScreenshot(GamePath(race.platform.appFolder, "screen.bmp"));
    g.ScreenshotPending = false;
    return;
  }

  device.SetTransform(TransformKind::View, g.DashboardView);
  if (!race.settings.SetupPanel) {
    DrawLayer(device, g.AnalogBuffer, g.AnalogTexture, 2);
    DrawNeedle(race);
    device.SetTransform(TransformKind::World, g.Identity);
  }
  DrawLayer(device, g.HudTextBuffer, g.FontTexture, g.HudTextTriangles);
  DrawStartHint(race);
  DrawSplit(race);

  device.EndScene();
  device.Present();
}

void ReleaseGraphics(Race& race) {
  auto& g = race.graphics;
  auto attempt = [](auto&& step) {
    try {
      step();
    } catch (...) {
      // Shutdown goes on whatever fails.
    }
  };
  for (gfx::TextureId* t :
       {&g.SkyTexture, &g.GrassTexture, &g.RoadTexture, &g.CheckpointTexture, &g.ArrowTexture,
        &g.FenceTexture, &g.WindowWallTexture, &g.DoorTexture, &g.RoofTexture, &g.Tree1Texture,
        &g.Tree2Texture, &g.FontTexture, &g.AnalogTexture}) {
    attempt([&] {
      const gfx::TextureId id = *t;
      *t = 0;
      if (id != 0 && g.device) g.device->ReleaseTexture(id);
    });
  }
  for (gfx::BufferId* b :
       {&g.SkyBuffer, &g.GrassBuffer, &g.RoadBuffer, &g.CheckpointBuffer, &g.ArrowBuffer,
        &g.FenceBuffer, &g.WindowWallBuffer, &g.DoorBuffer, &g.RoofBuffer, &g.Tree1Buffer,
        &g.Tree2Buffer, &g.HudTextBuffer, &g.AnalogBuffer, &g.ShadowBuffer, &g.StartHintBuffer,
        &g.SplitBuffer}) {
    attempt([&] {
      const gfx::BufferId id = *b;
      *b = 0;
      if (id != 0 && g.device) g.device->ReleaseBuffer(id);
    });
  }
  attempt([&] { ReleaseCar(race); });
  attempt([&] { g.device.reset(); });
}

}  // namespace dravo::race
