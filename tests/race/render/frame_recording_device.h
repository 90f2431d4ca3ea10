// A stand-in graphics device for the world and frame tests: keeps the state a
// real device keeps (with a real device's defaults after creation and reset),
// remembers buffers and textures, and logs every call in order; each draw
// carries the state it was made with.
#pragma once
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"

namespace dravo::testing {

// Simulates a device's render state and logs calls for tests to inspect. Setters change the
// current FrameState, mostly without a log entry, and Draw copies that whole state into its
// record, so each draw can be judged by itself. The log is held through a shared pointer and
// outlives the device if a test keeps a copy. Construction and Reset both go through ResetState,
// which restores the defaults but leaves the log and its stored buffers alone.
struct FrameState {
  bool depthTest = true;
  bool depthWrite = true;
  float depthNear = 0, depthFar = 1;
  gfx::Compare depthCompare = gfx::Compare::LessEqual;
  bool alphaBlend = false;
  bool alphaTest = false;
  gfx::CullMode cull = gfx::CullMode::CounterClockwise;
  bool fog = false;
  uint32_t fogColour = 0;
  float fogDensity = 0;
  bool lighting = true;
  int alphaRef = 0;
  gfx::Compare alphaCompare = gfx::Compare::Always;
  gfx::TextureId texture0 = 0;
  std::map<gfx::TransformKind, gfx::Matrix> transforms;
  std::map<int, gfx::TextureStage> stages;
};

struct FrameCall {
  std::string what;  // "Draw", "SetTransform", "Present", "SaveScreenshot", ...
  gfx::Primitive primitive = gfx::Primitive::TriangleList;
  gfx::BufferId buffer = 0;
  int start = 0, count = 0;
  FrameState state;  // for draws: the state they used
  std::filesystem::path file;
};

// Holds what the caller asked for; no image is opened, so the size is the requested one.
struct TextureRequest {
  std::filesystem::path file;
  int width = 0, height = 0;
};

// What the device leaves behind, so tests can look after it is destroyed.
struct FrameLog {
  std::vector<FrameCall> calls;
  std::map<gfx::BufferId, std::vector<gfx::WorldVertex>> buffers;
  std::map<gfx::TextureId, TextureRequest> textures;
  // Filled only by releases that succeed. The contents stay in `buffers`, so a test can still read
  // the vertices afterwards.
  std::vector<gfx::BufferId> releasedBuffers;
  std::vector<gfx::TextureId> releasedTextures;
  bool destroyed = false;

  // Returns copies in call order, which stay valid when the log grows.
  std::vector<FrameCall> Draws() const {
    std::vector<FrameCall> out;
    for (const auto& c : calls)
      if (c.what == "Draw") out.push_back(c);
    return out;
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const auto& c : calls) n += c.what == what;
    return n;
  }
};

class FrameRecordingDevice final : public gfx::Device {
 public:
  // Without an argument each device gets a log of its own. A test that wants to look after
  // destruction passes one in or keeps the pointer from log().
  explicit FrameRecordingDevice(std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>())
      : log_(std::move(log)) {
    ResetState();
  }
  ~FrameRecordingDevice() override { log_->destroyed = true; }

  std::shared_ptr<FrameLog> log() const { return log_; }
  FrameLog& Log() { return *log_; }
  const FrameState& Now() const { return state_; }

  // Test controls.
  gfx::CooperativeLevel level = gfx::CooperativeLevel::Ok;
  bool failReleases = false;          // every release throws
  bool failScreenshot = false;
  std::string missingTexture;         // LoadTexture of a file with this name throws

  gfx::BufferId CreateVertexBuffer(std::span<const gfx::WorldVertex> v) override {
    const gfx::BufferId id = nextId_++;
    log_->buffers[id].assign(v.begin(), v.end());
    Call("CreateVertexBuffer").buffer = id;
    return id;
  }
  void UpdateVertexBuffer(gfx::BufferId id, size_t first,
                          std::span<const gfx::WorldVertex> v) override {
    auto& b = log_->buffers.at(id);
    if (first + v.size() > b.size()) throw std::runtime_error("write past the buffer");
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(first));
  }
  gfx::TextureId LoadTexture(const std::filesystem::path& file, int width, int height) override {
    // Compares the file name alone, so the folder doesn't matter. The throw comes before an id is
    // taken or a call logged.
    if (!missingTexture.empty() && file.filename() == missingTexture)
      throw std::runtime_error("no texture " + file.string());
    const gfx::TextureId id = nextId_++;
    log_->textures[id] = TextureRequest{file, width, height};
    auto& c = Call("LoadTexture");
    c.file = file;
    // Texture ids travel in the `buffer` field, here and in ReleaseTexture.
    c.buffer = id;
    return id;
  }
  gfx::MeshId CreateMesh(const gfx::MeshData&) override { return nextId_++; }
  void ReleaseBuffer(gfx::BufferId id) override {
    // Logged before the possible throw, so a failing release still shows as an attempt in `calls`
    // but not in releasedBuffers.
    Call("ReleaseBuffer").buffer = id;
    if (failReleases) throw std::runtime_error("release failed");
    log_->releasedBuffers.push_back(id);
  }
  void ReleaseTexture(gfx::TextureId id) override {
    Call("ReleaseTexture").buffer = id;
    if (failReleases) throw std::runtime_error("release failed");
    log_->releasedTextures.push_back(id);
  }
  void ReleaseMesh(gfx::MeshId) override {}

  void SetTransform(gfx::TransformKind kind, const gfx::Matrix& m) override {
    state_.transforms[kind] = m;
    // The record keeps the kind, in `count`, and not the matrix; the matrix is found in the state
    // of later draws.
    Call("SetTransform").count = static_cast<int>(kind);
  }
  gfx::Matrix GetTransform(gfx::TransformKind kind) const override {
    // ResetState fills in five kinds, so these can be read before any is set; a kind outside them
    // throws until it is set.
    return state_.transforms.at(kind);
  }
  void SetDepthTest(bool on) override {
    state_.depthTest = on;
    // Switching the depth test either way turns depth writes back on, so SetDepthWrite(false) must
    // follow SetDepthTest to have an effect on the next draw.
    state_.depthWrite = true;
  }
  void SetDepthWrite(bool on) override { state_.depthWrite = on; }
  void SetDepthRange(float near, float far) override {
    state_.depthNear = near;
    state_.depthFar = far;
  }
  void SetDepthCompare(gfx::Compare cmp) override { state_.depthCompare = cmp; }
  void SetCullMode(gfx::CullMode mode) override { state_.cull = mode; }
  void SetAlphaBlend(bool on) override { state_.alphaBlend = on; }
  void SetAlphaTest(bool on) override { state_.alphaTest = on; }
  void SetAlphaRef(int reference, gfx::Compare cmp) override {
    state_.alphaRef = reference;
    state_.alphaCompare = cmp;
  }
  void SetFog(bool on, uint32_t colour, float density) override {
    state_.fog = on;
    state_.fogColour = colour;
    state_.fogDensity = density;
  }
  void SetLighting(bool on) override { state_.lighting = on; }
  void SetAmbient(uint32_t) override {}
  void SetLight(const gfx::DirectionalLight&) override {}
  void EnableLight(bool) override {}
  void SetMaterial(const gfx::Material&) override {}
  void SetTextureStage(int stage, const gfx::TextureStage& s) override { state_.stages[stage] = s; }
  gfx::TextureStage GetTextureStage(int stage) const override { return state_.stages.at(stage); }
  void SetTexture(int stage, gfx::TextureId texture) override {
    // FrameState has a field for stage 0 only, so bindings on other stages leave no trace.
    if (stage == 0) state_.texture0 = texture;
  }

  gfx::CooperativeLevel TestCooperativeLevel() override { return level; }
  void Reset() override {
    Call("Reset");
    ResetState();
    // A test that sets `level` to a lost device sees it recover once the code under test calls
    // Reset.
    level = gfx::CooperativeLevel::Ok;
  }
  void BeginScene() override { Call("BeginScene"); }
  void Clear(bool colour, bool depth, uint32_t, float z) override {
    auto& c = Call("Clear");
    // The two switches are stored as 0 or 1 in `start` and `count`, and the depth value borrows
    // fogDensity. Clearing depth alone to 1 gives start 0, count 1 and fogDensity 1.
    c.start = colour;
    c.count = depth;
    c.state.fogDensity = z;
  }
  void Draw(gfx::Primitive primitive, gfx::BufferId buffer, int start, int count) override {
    // Checked before logging, so a refused draw never appears in Draws().
    if (!log_->buffers.count(buffer)) throw std::runtime_error("draw from an unknown buffer");
    auto& c = Call("Draw");
    c.primitive = primitive;
    c.buffer = buffer;
    c.start = start;
    c.count = count;
    c.state = state_;
  }
  void DrawSubset(gfx::MeshId, int) override { Call("DrawSubset"); }
  void EndScene() override { Call("EndScene"); }
  void Present() override { Call("Present"); }
  void SaveScreenshot(const std::filesystem::path& file) override {
    // The file name is recorded even when the call then throws; no picture is written in either
    // case.
    Call("SaveScreenshot").file = file;
    if (failScreenshot) throw std::runtime_error("screenshot failed");
  }
  std::vector<uint32_t> ReadPixels() override { return {}; }
  gfx::DisplayMode Mode() const override { return {}; }
  gfx::DeviceStats Stats() const override { return {}; }

 private:
  // The reference points into the log's vector, and the next Call may move its elements, so
  // callers fill in the record at once. Its state holds defaults, not the current ones, until Draw
  // overwrites it.
  FrameCall& Call(const std::string& what) {
    FrameCall call;
    call.what = what;
    log_->calls.push_back(std::move(call));
    return log_->calls.back();
  }
  void ResetState() {
    // Replacing the whole state also empties both maps, so the entries the getters read with at()
    // have to be put back below.
    state_ = FrameState{};
    for (auto k : {gfx::TransformKind::World, gfx::TransformKind::View,
                   gfx::TransformKind::Projection, gfx::TransformKind::Texture0,
                   gfx::TransformKind::Texture1})
      state_.transforms[k] = gfx::Matrix{};
    state_.stages[0] = gfx::TextureStage{};
    gfx::TextureStage off;
    // Stage 1 starts disabled while stage 0 keeps the TextureStage defaults, so a second texture
    // layer has to be switched on explicitly.
    off.colourOp = gfx::TextureOp::Disable;
    state_.stages[1] = off;
  }

  std::shared_ptr<FrameLog> log_;
  FrameState state_;
  // Shared by buffers, textures and meshes and not restarted by Reset, so ids handed out before
  // and after a reset never collide.
  gfx::BufferId nextId_ = 1;
};

}  // namespace dravo::testing
