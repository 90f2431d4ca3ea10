/*
 * Puts the device from CreateNullDevice through its contract without a window or graphics card:
 * render state, resource handles, draw counting, the begin and end of a scene, texture loading and
 * device loss. Tests create their own devices, so counters and handles start fresh. Misuse has to
 * surface as std::runtime_error and leave the device usable. The last constructor argument decides
 * whether texture files are decoded or merely required to exist. Draws are legal only between
 * BeginScene and EndScene, and the records of one scene stay readable until the next begins.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_device_base.h"
#include "platform/formats/image.h"

namespace dravo::gfx {
namespace {

namespace fs = std::filesystem;

// Call this only inside a running test: current_test_info() is null elsewhere. The test's name
// keeps folders of different tests apart, and whatever an earlier run left there is deleted first.
fs::path TempDir() {
  fs::path dir = fs::temp_directory_path() /
                 ("dravo_gfx_null_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Vertex i has x = i, so a test can tell which vertex ended up where after a copy or an update.
std::vector<WorldVertex> Vertices(int n) {
  std::vector<WorldVertex> v;
  for (int i = 0; i < n; ++i) v.push_back(MakeVertex(float(i), 0, 0, 0xFFFFFFFF, 0, 0));
  return v;
}

TEST(GfxNullDevice, StartsWithTheDefaultStateAndResetReturnsToIt) {
  auto dev = CreateNullDevice({800, 600, 32}, false);
  // The reference is taken once and read again after the setters and after Reset, so State() must
  // keep pointing at the live state rather than at a snapshot.
  const DeviceState& s = *dev->State();
  EXPECT_TRUE(s.depthTest);
  EXPECT_TRUE(s.depthWrite);
  EXPECT_EQ(s.cull, CullMode::CounterClockwise);
  EXPECT_TRUE(s.lighting);
  EXPECT_FALSE(s.fog);
  EXPECT_FALSE(s.alphaBlend);
  EXPECT_EQ(s.alphaCompare, Compare::Always);
  EXPECT_EQ(s.ambient, 0u);
  EXPECT_EQ(dev->GetTextureStage(0).colourOp, TextureOp::Modulate);
  EXPECT_EQ(dev->GetTextureStage(0).colourArg1, TextureArg::Texture);
  EXPECT_EQ(dev->GetTextureStage(1).colourOp, TextureOp::Disable);

  // Three vertices are exactly enough for the single triangle drawn after the reset.
  BufferId vb = dev->CreateVertexBuffer(Vertices(3));
  dev->SetFog(true, 0x123456, 0.03125f);
  dev->SetAlphaRef(127, Compare::Greater);
  dev->SetLighting(false);
  dev->SetDepthTest(false);
  dev->SetTransform(TransformKind::View, MatrixTranslation(1, 2, 3));
  TextureStage st;
  st.colourOp = TextureOp::Add;
  st.texGenReflection = true;
  dev->SetTextureStage(1, st);
  EXPECT_TRUE(s.fog);
  EXPECT_EQ(s.fogColour, 0x123456u);
  EXPECT_FLOAT_EQ(s.fogDensity, 0.03125f);
  EXPECT_EQ(s.alphaRef, 127);
  // Only SetDepthTest(false) was called: switching the test off switches depth writes off with it.
  EXPECT_FALSE(s.depthWrite);
  // Translation sits in the fourth row, so m[3][1] is the y offset, 2 here and 0 again once Reset
  // restores the identity.
  EXPECT_EQ(dev->GetTransform(TransformKind::View).m[3][1], 2.0f);
  EXPECT_TRUE(dev->GetTextureStage(1).texGenReflection);

  dev->Reset();
  EXPECT_FALSE(s.fog);
  EXPECT_TRUE(s.lighting);
  EXPECT_TRUE(s.depthTest);
  EXPECT_EQ(dev->GetTransform(TransformKind::View).m[3][1], 0.0f);
  EXPECT_EQ(dev->GetTextureStage(1).colourOp, TextureOp::Disable);
  // Resources survive a reset.
  dev->BeginScene();
  EXPECT_NO_THROW(dev->Draw(Primitive::TriangleList, vb, 0, 1));
  dev->EndScene();
}

// A list needs 3 vertices per triangle, 2 * 3 = 6, while strips and fans need two more than their
// triangles: 2 + 2 = 4 and 32 + 2 = 34. One vertex fewer must be refused.
TEST(GfxNullDevice, CountsDrawsAndChecksRangesPerPrimitive) {
  struct Case {
    Primitive primitive;
    int triangles;
    int verticesNeeded;
  } cases[] = {{Primitive::TriangleList, 2, 6}, {Primitive::TriangleStrip, 2, 4},
               {Primitive::TriangleFan, 32, 34}};
  for (const auto& c : cases) {
    // A new device per case lets the totals below be compared with exact values.
    auto dev = CreateNullDevice({800, 600, 32}, false);
    BufferId exact = dev->CreateVertexBuffer(Vertices(c.verticesNeeded));
    BufferId shortBy1 = dev->CreateVertexBuffer(Vertices(c.verticesNeeded - 1));
    dev->BeginScene();
    dev->Draw(c.primitive, exact, 0, c.triangles);
    EXPECT_THROW(dev->Draw(c.primitive, shortBy1, 0, c.triangles), std::runtime_error);
    // The buffer is long enough, but starting at vertex 1 leaves one too few: a list of 2
    // triangles would read vertices 1 to 6 of a buffer ending at 5.
    EXPECT_THROW(dev->Draw(c.primitive, exact, 1, c.triangles), std::runtime_error);
    dev->EndScene();
    dev->Present();
    // The two refused draws must not reach the counters, so a draw has to be validated before it
    // is counted.
    EXPECT_EQ(dev->Stats().drawCalls, 1u);
    EXPECT_EQ(dev->Stats().trianglesDrawn, static_cast<uint64_t>(c.triangles));
    EXPECT_EQ(dev->Stats().frames, 1u);
  }
}

// The calls run in a fixed order on one device, so each also shows that the refusals before it
// left the scene open and the buffer intact.
TEST(GfxNullDevice, RejectsMisuse) {
  auto dev = CreateNullDevice({800, 600, 32}, false);
  BufferId vb = dev->CreateVertexBuffer(Vertices(6));
  EXPECT_THROW(dev->Draw(Primitive::TriangleList, vb, 0, 1), std::runtime_error);  // no scene
  dev->BeginScene();
  EXPECT_THROW(dev->BeginScene(), std::runtime_error);
  EXPECT_THROW(dev->Draw(Primitive::TriangleList, vb + 100, 0, 1), std::runtime_error);
  EXPECT_THROW(dev->Draw(Primitive::TriangleList, vb, -1, 1), std::runtime_error);
  EXPECT_THROW(dev->Draw(Primitive::TriangleList, vb, 0, -1), std::runtime_error);
  EXPECT_THROW(dev->DrawSubset(42, 0), std::runtime_error);
  EXPECT_THROW(dev->SetTexture(0, 42), std::runtime_error);
  // Stages 0 and 1 are the ones the other tests use; index 2 is the first out of range.
  EXPECT_THROW(dev->SetTextureStage(2, TextureStage{}), std::runtime_error);
  // Writing 3 vertices from position 4 would end at 7 in a buffer of 6; an update never grows the
  // buffer.
  EXPECT_THROW(dev->UpdateVertexBuffer(vb, 4, Vertices(3)), std::runtime_error);
  EXPECT_THROW(dev->CreateVertexBuffer({}), std::runtime_error);
  // Releasing inside a scene is allowed, and from then on the handle is refused for drawing and
  // for a second release.
  dev->ReleaseBuffer(vb);
  EXPECT_THROW(dev->Draw(Primitive::TriangleList, vb, 0, 1), std::runtime_error);
  EXPECT_THROW(dev->ReleaseBuffer(vb), std::runtime_error);
  dev->EndScene();
  EXPECT_THROW(dev->EndScene(), std::runtime_error);
  EXPECT_EQ(dev->Stats().drawCalls, 0u);
}

TEST(GfxNullDevice, KeepsBufferContentsAndRecordsDrawsOfTheScene) {
  auto dev = CreateNullDevice({800, 600, 32}, false);
  BufferId vb = dev->CreateVertexBuffer(Vertices(6));
  // Overwrites the second half with x = 0, 1, 2. Without the update, back[3].x and back[5].x would
  // still be 3 and 5.
  dev->UpdateVertexBuffer(vb, 3, Vertices(3));
  auto back = dev->BufferVertices(vb);
  ASSERT_EQ(back.size(), 6u);
  EXPECT_EQ(back[3].x, 0.0f);
  EXPECT_EQ(back[5].x, 2.0f);

  dev->BeginScene();
  dev->SetAlphaBlend(true);
  // Two strip triangles take 4 vertices, 2 to 5, which reaches exactly the last one in the buffer.
  dev->Draw(Primitive::TriangleStrip, vb, 2, 2);
  dev->EndScene();
  // The records are read after EndScene; it is the next BeginScene that empties them.
  auto draws = dev->SceneDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].buffer, vb);
  EXPECT_EQ(draws[0].startVertex, 2);
  EXPECT_EQ(draws[0].primitiveCount, 2);
  EXPECT_TRUE(draws[0].state.alphaBlend);
  dev->BeginScene();
  EXPECT_TRUE(dev->SceneDraws().empty());
  dev->EndScene();
}

TEST(GfxNullDevice, DrawSubsetCountsTheSubsetsTriangles) {
  auto dev = CreateNullDevice({800, 600, 32}, false);
  MeshData mesh;
  mesh.vertices.resize(4);
  mesh.indices = {0, 1, 2, 0, 2, 3, 1, 2, 3};
  // Every three indices form a face and faceSubset holds one entry per face, so subset 1 owns the
  // first two triangles and subset 0 the third.
  mesh.faceSubset = {1, 1, 0};
  mesh.subsetCount = 3;  // subset 2 unused
  MeshId id = dev->CreateMesh(mesh);
  dev->BeginScene();
  dev->DrawSubset(id, 1);
  dev->DrawSubset(id, 2);  // empty subset: a call, nothing drawn
  dev->DrawSubset(id, 7);  // a subset the mesh lacks draws nothing
  dev->EndScene();
  EXPECT_EQ(dev->Stats().drawCalls, 3u);
  EXPECT_EQ(dev->Stats().trianglesDrawn, 2u);
  EXPECT_EQ(dev->SceneDraws()[0].mesh, id);
  EXPECT_EQ(dev->SceneDraws()[0].subset, 1);

  MeshData bad = mesh;
  // Four vertices allow indices 0 to 3, so 9 must be caught when the mesh is created, before any
  // draw could use it.
  bad.indices[4] = 9;
  EXPECT_THROW(dev->CreateMesh(bad), std::runtime_error);
  bad = mesh;
  // With subsetCount 3 the valid subsets are 0 to 2. Creation is strict here, although DrawSubset
  // tolerates a number the mesh lacks.
  bad.faceSubset[0] = 3;
  EXPECT_THROW(dev->CreateMesh(bad), std::runtime_error);
}

TEST(GfxNullDevice, LoadTextureDecodesOnlyWhenAsked) {
  fs::path dir = TempDir();
  WriteBmp24(dir / "ok.bmp", 4, 2, std::vector<uint32_t>(8, 0xFF808080u));
  std::ofstream(dir / "garbage.png") << "not an image";

  auto decoding = CreateNullDevice({800, 600, 32}, true);
  TextureId t = decoding->LoadTexture(dir / "ok.bmp");
  EXPECT_EQ(decoding->GetTextureInfo(t).width, 4);
  EXPECT_EQ(decoding->GetTextureInfo(t).height, 2);
  // The mip chain halves down to a single pixel: 4x2, 2x1, 1x1 gives 3 levels. At 256x256 the same
  // count gives 9.
  EXPECT_EQ(decoding->GetTextureInfo(t).levels, 3);
  TextureId scaled = decoding->LoadTexture(dir / "ok.bmp", 256, 256);
  EXPECT_EQ(decoding->GetTextureInfo(scaled).width, 256);
  EXPECT_EQ(decoding->GetTextureInfo(scaled).levels, 9);
  EXPECT_THROW(decoding->LoadTexture(dir / "garbage.png"), std::runtime_error);
  EXPECT_THROW(decoding->LoadTexture(dir / "missing.png"), std::runtime_error);

  auto trusting = CreateNullDevice({800, 600, 32}, false);
  // Without decoding the contents are never judged, so the garbage file passes; the missing one
  // below still fails.
  EXPECT_NO_THROW(trusting->LoadTexture(dir / "garbage.png", 128, 128));
  EXPECT_THROW(trusting->LoadTexture(dir / "missing.png"), std::runtime_error);

  // A released texture is unbound and can no longer be set.
  trusting->SetTexture(0, t);
  // Bound before the release so that the check below can see the stage fall back to 0, the value
  // for no texture.
  decoding->SetTexture(0, t);
  decoding->ReleaseTexture(t);
  EXPECT_EQ(decoding->State()->textures[0], 0);
  EXPECT_THROW(decoding->SetTexture(0, t), std::runtime_error);
}

TEST(GfxNullDevice, SimulatedLossGoesLostThenNotResetUntilReset) {
  auto dev = CreateNullDevice({640, 480, 16}, false);
  EXPECT_EQ(dev->TestCooperativeLevel(), CooperativeLevel::Ok);
  // Losing the device is a precondition for everything after it, hence ASSERT instead of EXPECT.
  ASSERT_TRUE(SimulateLostDevice(*dev, true));
  EXPECT_EQ(dev->TestCooperativeLevel(), CooperativeLevel::Lost);
  // Reset is refused while the device is Lost. Ending the loss leads only to NotReset, and a
  // successful Reset is what brings back Ok.
  EXPECT_THROW(dev->Reset(), std::runtime_error);
  SimulateLostDevice(*dev, false);
  EXPECT_EQ(dev->TestCooperativeLevel(), CooperativeLevel::NotReset);
  dev->Reset();
  EXPECT_EQ(dev->TestCooperativeLevel(), CooperativeLevel::Ok);
}

// The cases cover all four combinations of the two flags, and the expected result equals minimized
// in each, so focus must have no influence.
TEST(GfxLostDevice, OnlyAMinimisedWindowLosesTheDevice) {
  // The display's mode never changes: a window without the focus, full
  // screen or not, goes on showing the race.
  const struct {
    const char* name;
    bool minimized, focus, lost;
  } cases[] = {
      {"focused", false, true, false},
      {"focus gone to another window", false, false, false},
      {"minimised", true, false, true},
      {"minimised and still focused", true, true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowLosesDevice(c.minimized, c.focus), c.lost) << c.name;
}

TEST(GfxNullDevice, ScreenshotIsABlackBmpOfTheModeSize) {
  fs::path dir = TempDir();
  auto dev = CreateNullDevice({64, 48, 32}, false);
  dev->SaveScreenshot(dir / "screen.bmp");
  Image img = DecodeImageFile(dir / "screen.bmp");
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 48);
  // A 54-byte header plus 48 rows of 64 * 3 = 192 bytes makes 9270. BMP rows are padded to
  // multiples of 4, and 192 needs no padding.
  EXPECT_EQ(fs::file_size(dir / "screen.bmp"), 54u + 64 * 3 * 48);
  // A missing parent folder is an error; the device does not create it.
  EXPECT_THROW(dev->SaveScreenshot(dir / "no_such_dir" / "screen.bmp"), std::runtime_error);
}

}  // namespace
}  // namespace dravo::gfx
