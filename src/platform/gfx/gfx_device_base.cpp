/*
 * Keeps the state, resources and counters of a graphics device in memory and checks each request
 * before handing the real work to virtual hooks. Setters only change the state record; Draw and
 * DrawSubset check ids and the scene bracket, count the draw, and call a drawing hook when there
 * is something to draw and the device is not marked lost. Ids for buffers, textures and meshes
 * come from one rising counter, so an id is not reused after release. Loss is noticed in
 * TestCooperativeLevel and cleared by Reset.
 */
#include "platform/gfx/gfx_device_base.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace dravo::gfx {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("graphics: " + what); }

// Guards the two-element stage and texture arrays, whose operator[] does no range check.
int StageIndex(int stage) {
  if (stage < 0 || stage > 1) Fail("texture stage " + std::to_string(stage) + " out of range");
  return stage;
}

}  // namespace

DeviceState DefaultDeviceState() {
  DeviceState s;
  for (auto& m : s.transforms) m = MatrixIdentity();
  s.stages[0] = TextureStage{};
  s.stages[1] = TextureStage{};
  // A default TextureStage modulates, so the second stage has to be switched off explicitly.
  s.stages[1].colourOp = TextureOp::Disable;
  return s;
}

// Four triangles take 12 vertices as a list but 6 as a strip or fan. Without the early return an
// empty strip would still ask for 2 vertices.
int VerticesFor(Primitive primitive, int count) {
  if (count <= 0) return 0;
  return primitive == Primitive::TriangleList ? count * 3 : count + 2;
}

bool WindowLosesDevice(bool minimized, bool /*hasFocus*/) {
  return minimized;
}

DeviceBase::DeviceBase(DisplayMode mode) : mode_(mode), state_(DefaultDeviceState()) {}

BufferId DeviceBase::CreateVertexBuffer(std::span<const WorldVertex> vertices) {
  if (vertices.empty()) Fail("empty vertex buffer");
  BufferId id = nextId_++;
  buffers_[id].assign(vertices.begin(), vertices.end());
  return id;
}

void DeviceBase::UpdateVertexBuffer(BufferId buffer, size_t firstVertex,
                                    std::span<const WorldVertex> vertices) {
  auto it = buffers_.find(buffer);
  if (it == buffers_.end()) Fail("unknown vertex buffer " + std::to_string(buffer));
  auto& data = it->second;
  // Subtracting after the first test keeps the sum from wrapping. In a buffer of 6 vertices an
  // update at 4 may bring at most 2, and one at 6 only an empty span.
  if (firstVertex > data.size() || vertices.size() > data.size() - firstVertex)
    Fail("vertex buffer update out of range");
  std::copy(vertices.begin(), vertices.end(), data.begin() + static_cast<ptrdiff_t>(firstVertex));
}

TextureId DeviceBase::LoadTexture(const std::filesystem::path& file, int width, int height) {
  if (width < 0 || height < 0 || (width == 0) != (height == 0))
    Fail("bad texture size requested for " + file.string());
  TextureId id = nextId_++;
  // The hook runs before the map entry is made, so a texture that fails to load leaves no entry
  // behind, only a skipped id.
  textures_[id] = CreateTextureObject(id, file, width, height);
  return id;
}

// Sorts the triangles into one index list per subset, keeping file order within each. With
// faceSubset 1, 0, 1 and two subsets, subset 0 gets the 3 indices of face 1 and subset 1 the 6 of
// faces 0 and 2. The mesh is stored only after every face has passed its checks.
MeshId DeviceBase::CreateMesh(const MeshData& mesh) {
  if (mesh.indices.size() % 3 != 0 || mesh.faceSubset.size() != mesh.indices.size() / 3)
    Fail("mesh index and subset lists disagree");
  MeshEntry entry;
  entry.vertices = mesh.vertices;
  entry.subsetIndices.resize(mesh.subsetCount);
  for (size_t f = 0; f < mesh.faceSubset.size(); ++f) {
    uint32_t s = mesh.faceSubset[f];
    if (s >= mesh.subsetCount) Fail("mesh face with subset out of range");
    for (int k = 0; k < 3; ++k) {
      uint32_t index = mesh.indices[f * 3 + k];
      if (index >= mesh.vertices.size()) Fail("mesh index out of range");
      entry.subsetIndices[s].push_back(index);
    }
  }
  MeshId id = nextId_++;
  meshes_[id] = std::move(entry);
  return id;
}

void DeviceBase::ReleaseBuffer(BufferId buffer) {
  if (buffers_.erase(buffer) == 0) Fail("release of unknown vertex buffer");
}

void DeviceBase::ReleaseTexture(TextureId texture) {
  if (textures_.erase(texture) == 0) Fail("release of unknown texture");
  DestroyTextureObject(texture);
  // Unbinds the texture from both stages; otherwise the next Draw would fail on a binding to a
  // released id.
  for (auto& t : state_.textures)
    if (t == texture) t = 0;
}

void DeviceBase::ReleaseMesh(MeshId mesh) {
  if (meshes_.erase(mesh) == 0) Fail("release of unknown mesh");
}

void DeviceBase::SetTransform(TransformKind kind, const Matrix& m) {
  state_.transforms.at(static_cast<size_t>(kind)) = m;
}

Matrix DeviceBase::GetTransform(TransformKind kind) const {
  return state_.transforms.at(static_cast<size_t>(kind));
}

void DeviceBase::SetDepthTest(bool on) {
  state_.depthTest = on;
  // Overwrites any earlier SetDepthWrite, so a caller wanting the test without writes must call
  // that afterwards.
  state_.depthWrite = on;
}
void DeviceBase::SetDepthWrite(bool on) { state_.depthWrite = on; }
void DeviceBase::SetDepthRange(float near, float far) {
  // Written as a negated condition so that NaN fails too. The order is not checked: near may be
  // greater than far.
  if (!(near >= 0.0f && near <= 1.0f && far >= 0.0f && far <= 1.0f))
    Fail("depth range outside 0..1");
  state_.depthNear = near;
  state_.depthFar = far;
}
void DeviceBase::SetCullMode(CullMode mode) { state_.cull = mode; }
void DeviceBase::SetAlphaBlend(bool on) { state_.alphaBlend = on; }
void DeviceBase::SetOpacity(float opacity) {
  // NaN would pass through clamp unchanged, so it is turned into full opacity first.
  state_.opacity = std::isnan(opacity) ? 1.0f : std::clamp(opacity, 0.0f, 1.0f);
}
void DeviceBase::SetAlphaTest(bool on) { state_.alphaTest = on; }
void DeviceBase::SetAlphaRef(int reference, Compare cmp) {
  state_.alphaRef = reference;
  state_.alphaCompare = cmp;
}
void DeviceBase::SetFog(bool on, uint32_t colour, float density) {
  state_.fog = on;
  state_.fogColour = colour;
  state_.fogDensity = density;
}
void DeviceBase::SetLighting(bool on) { state_.lighting = on; }
void DeviceBase::SetAmbient(uint32_t colour) { state_.ambient = colour; }
void DeviceBase::SetLight(const DirectionalLight& light) { state_.light = light; }
void DeviceBase::EnableLight(bool on) { state_.lightEnabled = on; }
void DeviceBase::SetMaterial(const Material& material) { state_.material = material; }

void DeviceBase::SetTextureStage(int stage, const TextureStage& s) {
  state_.stages[StageIndex(stage)] = s;
}

TextureStage DeviceBase::GetTextureStage(int stage) const { return state_.stages[StageIndex(stage)]; }

void DeviceBase::SetTexture(int stage, TextureId texture) {
  int i = StageIndex(stage);
  if (texture != 0 && !textures_.count(texture)) Fail("unknown texture " + std::to_string(texture));
  state_.textures[i] = texture;
}

// Latches the loss in lost_, so once the cause has gone the answer is NotReset until Reset
// succeeds.
CooperativeLevel DeviceBase::TestCooperativeLevel() {
  if (IsLostNow()) {
    lost_ = true;
    return CooperativeLevel::Lost;
  }
  return lost_ ? CooperativeLevel::NotReset : CooperativeLevel::Ok;
}

// Throws before touching anything while the loss lasts. It also closes an open scene, so
// BeginScene may follow directly. OnReset comes last and sees the default state.
void DeviceBase::Reset() {
  if (IsLostNow()) Fail("reset while the device is still lost");
  lost_ = false;
  inScene_ = false;
  state_ = DefaultDeviceState();
  OnReset();
}

// Takes a pending size once and keeps the bits per pixel. A pending size equal to the current one
// gives false.
bool DeviceBase::FollowWindowSize() {
  if (!resizedTo_) return false;
  const DisplayMode to = *resizedTo_;
  resizedTo_.reset();
  const bool changed = to.width != mode_.width || to.height != mode_.height;
  mode_.width = to.width;
  mode_.height = to.height;
  return changed;
}

void DeviceBase::BeginScene() {
  if (inScene_) Fail("BeginScene inside a scene");
  inScene_ = true;
  // Cleared here and not in EndScene, so a finished scene's records stay readable until the next
  // one begins.
  sceneDraws_.clear();
}

void DeviceBase::EndScene() {
  if (!inScene_) Fail("EndScene without BeginScene");
  inScene_ = false;
}

// The reference points into the map and stays valid when other buffers are added, until this one
// is released.
const std::vector<WorldVertex>& DeviceBase::BufferData(BufferId buffer) const {
  auto it = buffers_.find(buffer);
  if (it == buffers_.end()) Fail("unknown vertex buffer " + std::to_string(buffer));
  return it->second;
}

void DeviceBase::Draw(Primitive primitive, BufferId buffer, int startVertex, int primitiveCount) {
  if (!inScene_) Fail("draw outside BeginScene/EndScene");
  const auto& data = BufferData(buffer);
  if (startVertex < 0 || primitiveCount < 0) Fail("negative draw range");
  int vertexCount = VerticesFor(primitive, primitiveCount);
  // With 6 vertices, a strip from vertex 2 may have 2 triangles (2 + 4 = 6) but not 3.
  if (static_cast<size_t>(startVertex) + static_cast<size_t>(vertexCount) > data.size())
    Fail("draw range past the end of vertex buffer " + std::to_string(buffer));
  for (TextureId t : state_.textures)
    if (t != 0 && !textures_.count(t)) Fail("draw with a released texture");
  // Counting and recording come before the lost test, so the figures also cover draws that a lost
  // device skips.
  ++stats_.drawCalls;
  stats_.trianglesDrawn += static_cast<uint64_t>(primitiveCount);
  if (recordDraws_)
    sceneDraws_.push_back(DrawRecord{primitive, buffer, 0, -1, startVertex, primitiveCount, state_});
  if (primitiveCount > 0 && !lost_) DrawBuffer(primitive, data, startVertex, vertexCount);
}

void DeviceBase::DrawSubset(MeshId mesh, int subset) {
  if (!inScene_) Fail("draw outside BeginScene/EndScene");
  auto it = meshes_.find(mesh);
  if (it == meshes_.end()) Fail("unknown mesh " + std::to_string(mesh));
  // A subset the mesh does not have draws nothing, as with any mesh library.
  int triangles = 0;
  if (subset >= 0 && static_cast<size_t>(subset) < it->second.subsetIndices.size())
    triangles = static_cast<int>(it->second.subsetIndices[subset].size() / 3);
  // A missing subset still counts as a draw call, with 0 triangles.
  ++stats_.drawCalls;
  stats_.trianglesDrawn += static_cast<uint64_t>(triangles);
  if (recordDraws_)
    sceneDraws_.push_back(DrawRecord{Primitive::TriangleList, 0, mesh, subset, 0, triangles, state_});
  if (triangles > 0 && !lost_) DrawMesh(it->second, subset);
}

void DeviceBase::Present() {
  ++stats_.frames;
  if (!lost_) PresentFrame();
}

std::vector<WorldVertex> DeviceBase::BufferVertices(BufferId buffer) const {
  return BufferData(buffer);
}

TextureInfo DeviceBase::GetTextureInfo(TextureId texture) const {
  auto it = textures_.find(texture);
  if (it == textures_.end()) Fail("unknown texture " + std::to_string(texture));
  return it->second;
}

// Changes only what IsLostNow reports; lost_ follows at the next TestCooperativeLevel.
void DeviceBase::SimulateLoss(bool lost) { simulatedLost_ = lost; }

}  // namespace dravo::gfx
