// A small fixed-function graphics device in the shape the race and the car
// preview draw with: Direct3D-style conventions (left-handed, row vectors,
// depth 0..1, clockwise front faces, 0xAARRGGBB colours) over OpenGL.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/formats/xmesh.h"
#include "platform/math/matrix.h"

namespace dravo::gfx {

// The world vertex: position, diffuse colour 0xAARRGGBB, one uv pair. 24 bytes.
struct WorldVertex {
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(WorldVertex) == 24);

inline WorldVertex MakeVertex(float x, float y, float z, uint32_t colour, float u, float v) {
  return WorldVertex{x, y, z, colour, u, v};
}

struct ColourValue {
  float r, g, b, a;
};
struct Material {
  ColourValue diffuse{}, ambient{}, specular{}, emissive{};
  float power = 0;
};
struct DirectionalLight {
  ColourValue diffuse{}, specular{}, ambient{};
  Vec3 direction{0, 0, 1};  // the way the light travels (Direct3D meaning)
};

enum class Primitive { TriangleList, TriangleStrip, TriangleFan };
enum class TransformKind { World, View, Projection, Texture0, Texture1 };
enum class CullMode { None, Clockwise, CounterClockwise };  // which winding is culled
enum class Compare { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class TextureOp { Disable, SelectArg1, SelectArg2, Modulate, Add };
enum class TextureArg { Diffuse, Texture, Current };
enum class CooperativeLevel { Ok, Lost, NotReset };

struct TextureStage {
  TextureOp colourOp = TextureOp::Modulate;
  TextureArg colourArg1 = TextureArg::Texture;
  TextureArg colourArg2 = TextureArg::Current;
  bool linearFilters = false;          // min, mag and mip filters linear (else point)
  bool texGenReflection = false;       // uv from the camera-space reflection vector
  bool textureTransform2D = false;     // apply the stage's texture transform (2 coords)
};

// The car body's environment reflection as both the race and the car preview
// set it up on the second stage: linear filters, uv's from the camera-space
// reflection vector, adding the map to the colour so far once switched on
// (the stage starts disabled; set colourOp to Add while drawing the body).
inline TextureStage ReflectionStage() {
  TextureStage s;
  s.linearFilters = true;
  s.colourOp = TextureOp::Disable;
  s.colourArg1 = TextureArg::Texture;
  s.colourArg2 = TextureArg::Current;
  s.textureTransform2D = true;
  s.texGenReflection = true;
  return s;
}

using BufferId = int32_t;   // 0 = none
using TextureId = int32_t;  // 0 = none
using MeshId = int32_t;     // 0 = none

// Counters for benchmarks and tests.
struct DeviceStats {
  uint64_t drawCalls = 0;
  uint64_t trianglesDrawn = 0;
  uint64_t frames = 0;
  // With frame timing on (SetFrameTiming), seconds spent in Present: waiting
  // for the frame's pixels to be finished, copying the back buffer to the
  // window, and the buffer swap. Zero on devices that cannot measure them.
  double rasterSeconds = 0;
  double copySeconds = 0;
  double swapSeconds = 0;
};

struct DisplayMode {
  int width = 800;
  int height = 600;
  int bitsPerPixel = 32;  // 16 selects a 16-bit back buffer, anything else 32
};

// Where a window's device shows its picture: covering the whole screen in
// the desktop's own mode (the display's mode is never changed), or in a
// resizable window.
enum class ScreenPlace { FullScreen, Window };

// The whole fixed-function state a device keeps. A new device and a device
// after Reset() hold DefaultDeviceState(): depth test on (writes on), back
// faces (counter-clockwise) culled, lighting on, no blending, no alpha test
// (reference 0, compare Always), no fog, ambient 0, light 0 disabled, stage 0
// modulating texture and current colour (alpha from the texture), stage 1
// disabled, point filters, identity transforms, no textures bound.
struct DeviceState {
  std::array<Matrix, 5> transforms{};  // indexed by TransformKind
  bool depthTest = true;
  bool depthWrite = true;
  // Window depths the 0..1 of the projection map onto (both 1: everything
  // drawn lands on the far plane).
  float depthNear = 0.0f, depthFar = 1.0f;
  Compare depthCompare = Compare::LessEqual;  // a pixel is drawn when its depth compares true
  CullMode cull = CullMode::CounterClockwise;
  bool alphaBlend = false;
  bool alphaTest = false;
  int alphaRef = 0;
  Compare alphaCompare = Compare::Always;
  bool fog = false;
  uint32_t fogColour = 0;
  float fogDensity = 1.0f;
  bool lighting = true;
  uint32_t ambient = 0;
  DirectionalLight light{};
  bool lightEnabled = false;
  Material material{};
  std::array<TextureStage, 2> stages{};
  std::array<TextureId, 2> textures{};
  // Factor on the alpha the first texture stage gives (0..1; 1 leaves it
  // as it is): with blending on, what is drawn shows through at this share.
  float opacity = 1.0f;
};
DeviceState DefaultDeviceState();

// One draw as a device saw it (kept for the current scene, for tests).
struct DrawRecord {
  Primitive primitive = Primitive::TriangleList;
  BufferId buffer = 0;      // 0 for a mesh subset
  MeshId mesh = 0;          // 0 for a buffer draw
  int subset = -1;
  int startVertex = 0;
  int primitiveCount = 0;   // triangles
  DeviceState state;        // the state the draw used
};

struct TextureInfo {
  std::filesystem::path file;
  int width = 0, height = 0;  // as stored (the requested size, or the file's)
  int levels = 0;             // mip levels
};

// Every method that can fail throws std::runtime_error (the race turns that
// into the failure of its current stage).
class Device {
 public:
  virtual ~Device() = default;

  // Resources. Buffers hold WorldVertex data; "static" ones are written once.
  virtual BufferId CreateVertexBuffer(std::span<const WorldVertex> vertices) = 0;
  virtual void UpdateVertexBuffer(BufferId buffer, size_t firstVertex,
                                  std::span<const WorldVertex> vertices) = 0;
  // width/height 0: the file's own size; otherwise scaled to that size. Always a full mip chain.
  virtual TextureId LoadTexture(const std::filesystem::path& file, int width = 0, int height = 0) = 0;
  virtual MeshId CreateMesh(const MeshData& mesh) = 0;
  virtual void ReleaseBuffer(BufferId buffer) = 0;
  virtual void ReleaseTexture(TextureId texture) = 0;
  virtual void ReleaseMesh(MeshId mesh) = 0;

  // Fixed-function state.
  virtual void SetTransform(TransformKind kind, const Matrix& m) = 0;
  virtual Matrix GetTransform(TransformKind kind) const = 0;
  virtual void SetDepthTest(bool on) = 0;  // depth writes follow the test
  virtual void SetCullMode(CullMode mode) = 0;
  virtual void SetAlphaBlend(bool on) = 0;  // src alpha, inv src alpha, add
  virtual void SetAlphaTest(bool on) = 0;
  virtual void SetAlphaRef(int reference, Compare cmp) = 0;
  virtual void SetFog(bool on, uint32_t colour = 0, float density = 0) = 0;  // exponential
  virtual void SetLighting(bool on) = 0;
  virtual void SetAmbient(uint32_t colour) = 0;
  virtual void SetLight(const DirectionalLight& light) = 0;  // light 0
  virtual void EnableLight(bool on) = 0;
  virtual void SetMaterial(const Material& material) = 0;
  virtual void SetTextureStage(int stage, const TextureStage& state) = 0;
  virtual TextureStage GetTextureStage(int stage) const = 0;
  virtual void SetTexture(int stage, TextureId texture) = 0;

  // Frame.
  virtual CooperativeLevel TestCooperativeLevel() = 0;
  virtual void Reset() = 0;  // back to the device's default state, resources kept
  virtual void BeginScene() = 0;
  virtual void Clear(bool colour, bool depth, uint32_t colourValue = 0, float z = 1.0f) = 0;
  // Draws only between BeginScene and EndScene; an unknown buffer, a range past
  // the buffer's end or a negative count throws, a count of 0 draws nothing.
  virtual void Draw(Primitive primitive, BufferId buffer, int startVertex, int primitiveCount) = 0;
  // A subset the mesh does not have draws nothing.
  virtual void DrawSubset(MeshId mesh, int subset) = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;
  // Asks the next Present to keep a copy of its frame for SaveScreenshot and
  // ReadPixels (a device whose presented frame stays readable anyway ignores it).
  virtual void KeepNextFrame() {}
  // Saves the back buffer (as last presented) as a 24-bit BMP; throws on failure.
  virtual void SaveScreenshot(const std::filesystem::path& bmpFile) = 0;
  // Reads back pixels as 0xAARRGGBB, rows top first (for tests and tools).
  virtual std::vector<uint32_t> ReadPixels() = 0;

  // The back buffer the scene is drawn into (the render size).
  virtual DisplayMode Mode() const = 0;
  virtual DeviceStats Stats() const = 0;

  // Full screen or a window (a device without a window only remembers it).
  virtual void SetScreenPlace(ScreenPlace /*place*/) {}
  virtual ScreenPlace GetScreenPlace() const { return ScreenPlace::FullScreen; }
  // Follows the window's size, outside a scene: the back buffer takes the
  // render size FitToScreen (screen_fit.h) gives for the window now. True
  // when Mode() changed since the last call; the back buffer then holds no
  // picture yet. A device without a window keeps its size.
  virtual bool FollowWindowSize() { return false; }

  // Depth writes while the depth test is on (SetDepthTest turns them back on).
  virtual void SetDepthWrite(bool /*on*/) {}

  // Maps the projection's depth 0..1 onto near..far of the depth buffer (both
  // within 0..1; the default is 0..1). A device without it ignores it.
  virtual void SetDepthRange(float /*near*/, float /*far*/) {}
  // The depth test's comparison (default LessEqual). A device without it ignores it.
  virtual void SetDepthCompare(Compare /*cmp*/) {}
  // DeviceState::opacity, limited to 0..1. A device without it ignores it.
  virtual void SetOpacity(float /*opacity*/) {}

  // Benchmarks: Present waits for each step to finish and adds its time to
  // the stats. Costs a little speed; off by default.
  virtual void SetFrameTiming(bool /*on*/) {}

  // Introspection for tests and tools; a device without such records returns
  // null or empty values.
  virtual const DeviceState* State() const { return nullptr; }
  virtual std::vector<DrawRecord> SceneDraws() const { return {}; }  // since BeginScene; null device only
  virtual std::vector<WorldVertex> BufferVertices(BufferId) const { return {}; }
  virtual TextureInfo GetTextureInfo(TextureId) const { return {}; }
};

struct FullscreenOptions {
  // Always draw into an off-screen back buffer and copy it to the window at
  // Present, even when the window could take the frame directly (the older,
  // slower way; kept to compare against).
  bool offscreenBackBuffer = false;
  // Where the picture starts out (SetScreenPlace changes it).
  ScreenPlace place = ScreenPlace::FullScreen;
};

// The race's device over an SDL window (platform::Window::NativeHandle()).
// The display's mode is never changed: the window covers the screen in the
// desktop's own mode, or is a resizable window, first of `mode`'s size. The
// scene is drawn at the render size FitToScreen (screen_fit.h) gives for the
// window and `mode.height` (a `mode` of 0 x 0: "Desktop", the window's own
// pixels) and scaled onto the window with its aspect kept; Mode() is that
// render size. The window must outlive the device. The device is lost only
// while the window is minimised. A 32-bit back buffer the size of the window
// is the window's own; otherwise (and for 16 bits) frames are drawn off
// screen and scaled onto the window at Present.
std::unique_ptr<Device> CreateFullscreenDevice(void* sdlWindow, DisplayMode mode,
                                               FullscreenOptions options = {});
// Device bound to another toolkit's window (the launcher's preview); the
// caller's GL context must be current whenever the device is used (also when
// it is created and destroyed). It draws into the frame buffer bound at the
// time, leaves its own GL state set, never gets lost, and Present only flushes:
// showing the picture is the toolkit's job.
std::unique_ptr<Device> CreateContextDevice(int width, int height);
// A device that keeps all state and counts draws but draws nothing: headless
// races, tests. `loadTextures` true makes LoadTexture check the file decodes.
std::unique_ptr<Device> CreateNullDevice(DisplayMode mode, bool loadTextures = true);
// For tests of lost-device handling: a null device reports Lost from now on
// (lost = true), then NotReset until Reset() (lost = false). Returns false for
// devices that cannot simulate it.
bool SimulateLostDevice(Device& device, bool lost);
// For tests of a window's new size: a null device's next FollowWindowSize
// gives its back buffer `mode`'s size. False for other devices.
bool SimulateWindowResize(Device& device, DisplayMode mode);

}  // namespace dravo::gfx
