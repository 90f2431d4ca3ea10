// A graphics device for tests that keeps its state like a real one and logs
// every call that changes what gets drawn, in order.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"

namespace dravo::testing {

// Turns device calls into plain records, so a test can check what was drawn and in which order.
// Several set calls also update state kept in the device; Draw and DrawSubset then copy the
// current world transform, material and blend flag into their own record, so a later change can't
// alter what an earlier draw reports. The meaning of a to d depends on the call: for Draw they are
// primitive, buffer, start and count. Fields a call doesn't fill keep their defaults.
struct GfxCall {
  std::string what;  // "SetTransform", "Draw", "DrawSubset", "SetMaterial", ...
  int a = 0, b = 0, c = 0, d = 0;
  gfx::Matrix matrix{};
  gfx::Material material{};
  gfx::DirectionalLight light{};
  gfx::TextureStage stage{};
  bool on = false;
};

class RecordingGfxDevice : public gfx::Device {
 public:
  std::vector<GfxCall> calls;
  std::map<gfx::BufferId, std::vector<gfx::WorldVertex>> buffers;
  std::map<gfx::TextureId, std::filesystem::path> textures;
  std::map<gfx::MeshId, gfx::MeshData> meshes;
  std::map<gfx::TransformKind, gfx::Matrix> transforms;
  std::map<int, gfx::TextureStage> stages;
  std::map<int, gfx::TextureId> boundTextures;
  gfx::Material material{};
  bool lighting = false, alphaBlend = false;
  // One counter serves buffers, textures and meshes, so an id belongs to one kind alone. It starts
  // at 1, which leaves 0 free to mean no texture bound.
  int nextId = 1;
  // Counts release calls of all three kinds, even for an id that isn't in its map, since erasing a
  // missing key does nothing.
  int released = 0;
  // Files LoadTexture refuses, as a missing file would be.
  std::vector<std::filesystem::path> missingTextures;

  std::vector<GfxCall> CallsNamed(const std::string& name) const {
    std::vector<GfxCall> out;
    for (const auto& c : calls)
      if (c.what == name) out.push_back(c);
    return out;
  }

  gfx::BufferId CreateVertexBuffer(std::span<const gfx::WorldVertex> v) override {
    int id = nextId++;
    buffers[id].assign(v.begin(), v.end());
    calls.push_back({"CreateVertexBuffer", id, static_cast<int>(v.size())});
    return id;
  }
  void UpdateVertexBuffer(gfx::BufferId id, size_t first, std::span<const gfx::WorldVertex> v) override {
    // An unknown or already released id throws here, because releasing erases the entry.
    auto& b = buffers.at(id);
    // A write may end exactly at the buffer's end: with 6 vertices, two from index 4 fit and three
    // throw. The check precedes the copy, so a refused write changes and logs nothing.
    if (first + v.size() > b.size()) throw std::runtime_error("write past the buffer");
    std::copy(v.begin(), v.end(), b.begin() + first);
    calls.push_back({"UpdateVertexBuffer", id, static_cast<int>(first), static_cast<int>(v.size())});
  }
  gfx::TextureId LoadTexture(const std::filesystem::path& file, int, int) override {
    // The refusal comes before an id is taken, so a failed load leaves no log entry and no gap in
    // the ids.
    for (const auto& m : missingTextures)
      if (m == file) throw std::runtime_error("no texture " + file.string());
    int id = nextId++;
    textures[id] = file;
    calls.push_back({"LoadTexture", id});
    return id;
  }
  gfx::MeshId CreateMesh(const gfx::MeshData& mesh) override {
    int id = nextId++;
    meshes[id] = mesh;
    calls.push_back({"CreateMesh", id, static_cast<int>(mesh.subsetCount)});
    return id;
  }
  void ReleaseBuffer(gfx::BufferId id) override { buffers.erase(id), ++released; }
  void ReleaseTexture(gfx::TextureId id) override { textures.erase(id), ++released; }
  void ReleaseMesh(gfx::MeshId id) override { meshes.erase(id), ++released; }

  void SetTransform(gfx::TransformKind kind, const gfx::Matrix& m) override {
    transforms[kind] = m;
    GfxCall c{"SetTransform", static_cast<int>(kind)};
    c.matrix = m;
    calls.push_back(c);
  }
  gfx::Matrix GetTransform(gfx::TransformKind kind) const override {
    // A kind that was never set reads as identity, and find keeps the lookup from adding an entry.
    auto it = transforms.find(kind);
    return it == transforms.end() ? gfx::MatrixIdentity() : it->second;
  }
  void SetDepthTest(bool on) override { Flag("SetDepthTest", on); }
  void SetCullMode(gfx::CullMode mode) override { calls.push_back({"SetCullMode", static_cast<int>(mode)}); }
  void SetAlphaBlend(bool on) override {
    alphaBlend = on;
    Flag("SetAlphaBlend", on);
  }
  void SetAlphaTest(bool on) override { Flag("SetAlphaTest", on); }
  void SetAlphaRef(int, gfx::Compare) override {}
  void SetFog(bool on, uint32_t, float) override { Flag("SetFog", on); }
  void SetLighting(bool on) override {
    lighting = on;
    Flag("SetLighting", on);
  }
  // The colour is stored as a signed int, so one with the top bit set reads back negative:
  // 0xFFFFFFFF becomes -1.
  void SetAmbient(uint32_t colour) override { calls.push_back({"SetAmbient", static_cast<int>(colour)}); }
  void SetLight(const gfx::DirectionalLight& light) override {
    GfxCall c{"SetLight"};
    c.light = light;
    calls.push_back(c);
  }
  void EnableLight(bool on) override { Flag("EnableLight", on); }
  void SetMaterial(const gfx::Material& m) override {
    material = m;
    GfxCall c{"SetMaterial"};
    c.material = m;
    calls.push_back(c);
  }
  void SetTextureStage(int stage, const gfx::TextureStage& s) override {
    stages[stage] = s;
    GfxCall c{"SetTextureStage", stage};
    c.stage = s;
    calls.push_back(c);
  }
  gfx::TextureStage GetTextureStage(int stage) const override {
    auto it = stages.find(stage);
    return it == stages.end() ? gfx::TextureStage{} : it->second;
  }
  void SetTexture(int stage, gfx::TextureId t) override {
    boundTextures[stage] = t;
    calls.push_back({"SetTexture", stage, t});
  }

  gfx::CooperativeLevel TestCooperativeLevel() override { return gfx::CooperativeLevel::Ok; }
  void Reset() override { calls.push_back({"Reset"}); }
  void BeginScene() override {}
  void Clear(bool, bool, uint32_t, float) override {}
  void Draw(gfx::Primitive p, gfx::BufferId b, int start, int count) override {
    GfxCall c{"Draw", static_cast<int>(p), b, start, count};
    c.matrix = GetTransform(gfx::TransformKind::World);
    c.material = material;
    c.on = alphaBlend;
    calls.push_back(c);
  }
  void DrawSubset(gfx::MeshId mesh, int subset) override {
    // c and d are the textures bound to stages 0 and 1. Indexing the map for a stage that was
    // never bound inserts 0, and the record shows that 0.
    GfxCall c{"DrawSubset", mesh, subset, boundTextures[0], boundTextures[1]};
    c.matrix = GetTransform(gfx::TransformKind::World);
    c.material = material;
    // The record has room for one stage's settings and takes those of stage 1.
    c.stage = GetTextureStage(1);
    c.on = alphaBlend;
    calls.push_back(c);
  }
  void EndScene() override {}
  void Present() override {}
  void SaveScreenshot(const std::filesystem::path&) override {}
  std::vector<uint32_t> ReadPixels() override { return {}; }
  gfx::DisplayMode Mode() const override { return {}; }
  gfx::DeviceStats Stats() const override { return {}; }

 private:
  // The switch goes into `on`, while a to d stay 0. SetFog logs through here too, so its colour
  // and density aren't recorded.
  void Flag(const char* name, bool on) {
    GfxCall c{name};
    c.on = on;
    calls.push_back(c);
  }
};

}  // namespace dravo::testing
