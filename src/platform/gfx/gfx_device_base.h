// What every device shares: the state record, resource bookkeeping, the
// checks on ids and draw ranges, the scene bracket and the counters. A
// concrete device adds the drawing (inside the platform layer only).
#pragma once
#include <map>
#include <optional>
#include <vector>

#include "platform/gfx/gfx.h"

namespace dravo::gfx {

struct MeshEntry {
  std::vector<MeshVertex> vertices;
  std::vector<std::vector<uint32_t>> subsetIndices;  // triangle list per subset
};

class DeviceBase : public Device {
 public:
  explicit DeviceBase(DisplayMode mode);

  BufferId CreateVertexBuffer(std::span<const WorldVertex> vertices) override;
  void UpdateVertexBuffer(BufferId buffer, size_t firstVertex,
                          std::span<const WorldVertex> vertices) override;
  TextureId LoadTexture(const std::filesystem::path& file, int width, int height) override;
  MeshId CreateMesh(const MeshData& mesh) override;
  void ReleaseBuffer(BufferId buffer) override;
  void ReleaseTexture(TextureId texture) override;
  void ReleaseMesh(MeshId mesh) override;

  void SetTransform(TransformKind kind, const Matrix& m) override;
  Matrix GetTransform(TransformKind kind) const override;
  void SetDepthTest(bool on) override;
  void SetDepthWrite(bool on) override;
  void SetDepthRange(float near, float far) override;
  void SetDepthCompare(Compare cmp) override { state_.depthCompare = cmp; }
  void SetOpacity(float opacity) override;
  void SetCullMode(CullMode mode) override;
  void SetAlphaBlend(bool on) override;
  void SetAlphaTest(bool on) override;
  void SetAlphaRef(int reference, Compare cmp) override;
  void SetFog(bool on, uint32_t colour, float density) override;
  void SetLighting(bool on) override;
  void SetAmbient(uint32_t colour) override;
  void SetLight(const DirectionalLight& light) override;
  void EnableLight(bool on) override;
  void SetMaterial(const Material& material) override;
  void SetTextureStage(int stage, const TextureStage& state) override;
  TextureStage GetTextureStage(int stage) const override;
  void SetTexture(int stage, TextureId texture) override;

  CooperativeLevel TestCooperativeLevel() override;
  void Reset() override;
  void BeginScene() override;
  void EndScene() override;
  void Draw(Primitive primitive, BufferId buffer, int startVertex, int primitiveCount) override;
  void DrawSubset(MeshId mesh, int subset) override;
  void Present() override;

  DisplayMode Mode() const override { return mode_; }
  void SetScreenPlace(ScreenPlace place) override { screenPlace_ = place; }
  ScreenPlace GetScreenPlace() const override { return screenPlace_; }
  bool FollowWindowSize() override;
  DeviceStats Stats() const override { return stats_; }
  const DeviceState* State() const override { return &state_; }
  std::vector<DrawRecord> SceneDraws() const override { return sceneDraws_; }
  std::vector<WorldVertex> BufferVertices(BufferId buffer) const override;
  TextureInfo GetTextureInfo(TextureId texture) const override;

  // Lost-device simulation (the null device's; a real device reports its own).
  void SimulateLoss(bool lost);
  // Window simulation (the null device's): the next FollowWindowSize takes `mode`.
  void SimulateResize(DisplayMode mode) { resizedTo_ = mode; }

 protected:
  // Hooks for the drawing device. Texture creation returns what was stored.
  virtual TextureInfo CreateTextureObject(TextureId id, const std::filesystem::path& file,
                                          int width, int height) = 0;
  virtual void DestroyTextureObject(TextureId /*id*/) {}
  virtual void DrawBuffer(Primitive /*primitive*/, const std::vector<WorldVertex>& /*vertices*/,
                          int /*startVertex*/, int /*vertexCount*/) {}
  virtual void DrawMesh(const MeshEntry& /*mesh*/, int /*subset*/) {}
  virtual void PresentFrame() {}
  virtual void OnReset() {}
  // The level the device reports; the base keeps Lost -> NotReset -> Ok.
  virtual bool IsLostNow() { return simulatedLost_; }

  const std::vector<WorldVertex>& BufferData(BufferId buffer) const;

  DisplayMode mode_;
  DeviceState state_;
  DeviceStats stats_;
  std::map<BufferId, std::vector<WorldVertex>> buffers_;
  std::map<MeshId, MeshEntry> meshes_;
  std::map<TextureId, TextureInfo> textures_;
  std::vector<DrawRecord> sceneDraws_;
  bool recordDraws_ = false;  // keep SceneDraws (tests); off on real devices
  int32_t nextId_ = 1;
  bool inScene_ = false;
  bool lost_ = false;  // lost since the last Reset
  bool simulatedLost_ = false;
  ScreenPlace screenPlace_ = ScreenPlace::FullScreen;
  std::optional<DisplayMode> resizedTo_;
};

// Whether a window in this state has lost the device: only while it is
// minimised. The focus does not matter: the display's mode is never changed,
// so a window without the focus (full screen or not) goes on showing the race.
bool WindowLosesDevice(bool minimized, bool hasFocus);

// Number of vertices a draw of `count` triangles uses.
int VerticesFor(Primitive primitive, int count);

}  // namespace dravo::gfx
