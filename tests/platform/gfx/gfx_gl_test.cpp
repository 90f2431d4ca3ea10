// The OpenGL device drawn for real (Mesa's software renderer) and read back.
// Without a display the tests use SDL's offscreen video driver.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/formats/image.h"
#include "platform/window/window.h"

namespace dravo::gfx {
namespace {

namespace fs = std::filesystem;

// The 4:3 shape goes with the 0.75 factor in the projections below, which keeps squares square.
constexpr int kW = 64, kH = 48;

fs::path TempDir() {
  fs::path dir = fs::temp_directory_path() /
                 ("dravo_gfx_gl_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // Removes what an earlier run left behind. The folder carries the test's name, so tests running
  // side by side don't delete each other's files.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Writes a PNG from 0xAARRGGBB pixels, rows top first.
fs::path WritePng(const fs::path& file, int w, int h, const std::vector<uint32_t>& argb) {
  // The PNG writer wants the bytes in the order red, green, blue, alpha: 0xFF804020 becomes 80 40
  // 20 FF. Rows are packed without padding, hence the stride of w * 4.
  std::vector<uint8_t> rgba;
  for (uint32_t p : argb) {
    rgba.push_back(static_cast<uint8_t>(p >> 16));
    rgba.push_back(static_cast<uint8_t>(p >> 8));
    rgba.push_back(static_cast<uint8_t>(p));
    rgba.push_back(static_cast<uint8_t>(p >> 24));
  }
  EXPECT_NE(stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4), 0);
  return file;
}

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Compares red, green and blue one by one and leaves alpha out. The tolerance is in steps of 0 to
// 255 and absorbs rounding in the blending and lighting arithmetic.
void ExpectRgbNear(uint32_t got, uint32_t want, int tolerance, const char* what = "") {
  SCOPED_TRACE(what);
  for (int shift : {16, 8, 0}) {
    EXPECT_NEAR(Channel(got, shift), Channel(want, shift), tolerance)
        << std::hex << "got 0x" << got << " want 0x" << want;
  }
}

// Gives the tests a window, a device and helpers to draw and read back. Nothing is opened by
// itself: a test calls Open() when it wants the usual device, and those that check the window or a
// caller's context build their own. The drawing helpers work on dev_, so they need Open() first.
class GfxGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Done before the first window is created, because SDL looks at this variable when its video
    // part starts up.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }

  void Open(int bits = 32) {
    window_ = platform::CreateSdlWindow("gfx test");
    dev_ = CreateFullscreenDevice(window_->NativeHandle(), {kW, kH, bits});
    // Plain 2D drawing: identity transforms, vertex colours only.
    dev_->SetLighting(false);
    dev_->SetCullMode(CullMode::None);
  }
  void TearDown() override {
    // The device was made from the window's handle, so it goes first. Resetting an empty pointer
    // does nothing, so this may run twice or without Open().
    dev_.reset();
    window_.reset();
  }

  // A rectangle in clip space as a clockwise (front-facing) triangle list,
  // or counter-clockwise when `ccw`.
  static std::vector<WorldVertex> Rect(float x0, float y0, float x1, float y1, float z,
                                       uint32_t colour, bool ccw = false) {
    // The triangles are bottom-left, top-left, bottom-right and bottom-right, top-left, top-right,
    // with y pointing up. Texture v is 0 at the top edge, so the first row of an image ends up at
    // the top.
    std::vector<WorldVertex> v = {
        MakeVertex(x0, y0, z, colour, 0, 1), MakeVertex(x0, y1, z, colour, 0, 0),
        MakeVertex(x1, y0, z, colour, 1, 1), MakeVertex(x1, y0, z, colour, 1, 1),
        MakeVertex(x0, y1, z, colour, 0, 0), MakeVertex(x1, y1, z, colour, 1, 0)};
    // Swapping two corners in each triangle reverses its winding and leaves the covered area the
    // same.
    if (ccw) {
      std::swap(v[1], v[2]);
      std::swap(v[4], v[5]);
    }
    return v;
  }
  static std::vector<WorldVertex> FullScreen(float z, uint32_t colour) {
    return Rect(-1, -1, 1, 1, z, colour);
  }

  // Draws with whatever state the test has set, through a buffer that lives for this one call.
  // Three vertices make a triangle, so the six from Rect count as two.
  void DrawList(const std::vector<WorldVertex>& v) {
    BufferId b = dev_->CreateVertexBuffer(v);
    dev_->Draw(Primitive::TriangleList, b, 0, static_cast<int>(v.size() / 3));
    dev_->ReleaseBuffer(b);
  }

  // Row 0 is the top of the picture. The whole frame is read back for a single pixel, and at()
  // throws if the position lies outside it.
  uint32_t Pixel(int x, int y) { return dev_->ReadPixels().at(static_cast<size_t>(y) * kW + x); }
  // With even sizes this is pixel (32, 24), whose middle lies half a pixel right of and below the
  // true centre.
  uint32_t Centre() { return Pixel(kW / 2, kH / 2); }

  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<Device> dev_;
};

TEST_F(GfxGlTest, ClearFillsTheBackBufferAtBothDepths) {
  // In 16-bit colour, green has the finest steps, 255 / 63 = 4.05. Half a step is 2.02, so a value
  // of 2 still rounds down to 0, while 0 and 255 are kept exactly.
  struct Case {
    int bits;
    uint32_t clear, expect;
  } cases[] = {
      {32, 0xFF102030, 0xFF102030},
      {32, 0xFF020202, 0xFF020202},
      {16, 0xFF020202, 0xFF000000},  // below half a step of 5-6-5 colour
      {16, 0xFFFF00FF, 0xFFFF00FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    Open(c.bits);
    dev_->BeginScene();
    dev_->Clear(true, true, c.clear, 1.0f);
    dev_->EndScene();
    auto pixels = dev_->ReadPixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH));
    EXPECT_EQ(pixels.front(), c.expect);
    EXPECT_EQ(pixels.back(), c.expect);
    // Ends this round's device and window, so that the next depth starts with new ones. The
    // framework's own call after the test then finds nothing left to release.
    TearDown();
  }
}

TEST_F(GfxGlTest, CullingFollowsDirect3DWinding) {
  struct Case {
    // Names the winding that is thrown away, not the one that is kept.
    CullMode cull;
    bool ccw;
    bool drawn;
  } cases[] = {
      {CullMode::None, false, true},           {CullMode::None, true, true},
      {CullMode::CounterClockwise, false, true}, {CullMode::CounterClockwise, true, false},
      {CullMode::Clockwise, false, false},     {CullMode::Clockwise, true, true},
  };
  Open();
  for (const auto& c : cases) {
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF000000, 1.0f);
    dev_->SetCullMode(c.cull);
    DrawList(Rect(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF, c.ccw));
    dev_->EndScene();
    EXPECT_EQ(Centre(), c.drawn ? 0xFFFFFFFFu : 0xFF000000u)
        << "cull " << static_cast<int>(c.cull) << " ccw " << c.ccw;
  }
}

TEST_F(GfxGlTest, DepthTestKeepsTheNearerSurface) {
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
  struct Case {
    const char* name;
    bool test, write;
    // Smaller z is nearer. With writes off, the first surface leaves no depth behind, so the
    // second at 0.6 is compared with the cleared 1.0 and passes.
    float zFirst;
    uint32_t first;
    float zSecond;
    uint32_t second;
    uint32_t expect;
  } cases[] = {
      {"near first", true, true, 0.3f, red, 0.6f, green, red},
      {"near last", true, true, 0.6f, green, 0.3f, red, red},
      {"equal depth passes", true, true, 0.5f, red, 0.5f, green, green},
      {"test off", false, false, 0.3f, red, 0.6f, green, green},
      {"writes off", true, false, 0.3f, red, 0.6f, green, green},
  };
  Open();
  for (const auto& c : cases) {
    dev_->BeginScene();
    dev_->SetDepthTest(false);  // clearing must not depend on the depth state
    dev_->Clear(true, true, 0xFF000000, 1.0f);
    dev_->SetDepthTest(c.test);
    // Writes are turned off by name but not on again here, which is why the two cases without
    // writes stand at the end of the table.
    if (!c.write) dev_->SetDepthWrite(false);
    DrawList(FullScreen(c.zFirst, c.first));
    DrawList(FullScreen(c.zSecond, c.second));
    dev_->EndScene();
    EXPECT_EQ(Centre(), c.expect) << c.name;
  }
}

TEST_F(GfxGlTest, AlphaTestAndBlendingUseTheTexturesAlpha) {
  fs::path dir = TempDir();
  Open();
  const uint32_t drawn = 0xFFFF0000, kept = 0xFF0000FF;
  struct Case {
    uint8_t alpha;
    bool test, blend;
    // Blending weighs the source by its alpha: 128 / 255 gives red 128 (0x80) and leaves blue at
    // 127 (0x7F).
    uint32_t expect;
    // The texture's alpha stands left of the comparison and ref right of it, so 127 passes Less
    // with 128. Rows that name neither use "greater than 127".
    Compare compare = Compare::Greater;
    int ref = 127;
  } cases[] = {
      {128, true, false, drawn},   // 128 > 127
      {127, true, false, kept},    // not greater: background stays
      {0, true, false, kept},
      {255, true, false, drawn},
      {128, false, true, 0xFF80007F},   // half red over blue
      {0, false, true, kept},
      {255, false, true, drawn},
      {128, true, false, drawn, Compare::Equal, 128},
      {129, true, false, kept, Compare::Equal, 128},
      {128, true, false, kept, Compare::NotEqual, 128},
      {127, true, false, drawn, Compare::Less, 128},
      {128, true, false, drawn, Compare::LessEqual, 128},
      {128, true, false, drawn, Compare::GreaterEqual, 128},
      {127, true, false, kept, Compare::GreaterEqual, 128},
      {0, true, false, drawn, Compare::Always, 128},
      {255, true, false, kept, Compare::Never, 0},
  };
  for (const auto& c : cases) {
    // The texture is white, so it leaves the vertex colour red and contributes nothing but its
    // alpha.
    fs::path png = WritePng(dir / ("a" + std::to_string(c.alpha) + ".png"), 1, 1,
                            {(uint32_t(c.alpha) << 24) | 0xFFFFFFu});
    TextureId t = dev_->LoadTexture(png);
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF0000FF, 1.0f);
    dev_->SetTexture(0, t);
    dev_->SetAlphaTest(c.test);
    dev_->SetAlphaRef(c.ref, c.compare);
    dev_->SetAlphaBlend(c.blend);
    DrawList(FullScreen(0.5f, 0x00FF0000));  // vertex alpha 0: the texture's alpha counts
    dev_->EndScene();
    ExpectRgbNear(Centre(), c.expect, 2,
                  ("alpha " + std::to_string(c.alpha) + " compare " +
                   std::to_string(static_cast<int>(c.compare)))
                      .c_str());
    // Takes the texture off the stage before releasing it, so that the stage isn't left with an id
    // that is gone.
    dev_->SetTexture(0, 0);
    dev_->ReleaseTexture(t);
  }
}

TEST_F(GfxGlTest, OpacityScalesTheAlphaOfTheFirstStageWhileBlending) {
  fs::path dir = TempDir();
  Open();
  struct Case {
    int alpha;       // the texture's, or -1 for no texture (opaque white)
    // An opacity of 0.4 over an opaque texture gives red 0.4 * 255 = 102 (0x66) and leaves blue
    // 153 (0x99). With texture alpha 128 and opacity 0.5 the weight is about 0.25, so red is 64
    // (0x40).
    float opacity;
    uint32_t expect;  // red drawn over blue
  } cases[] = {
      {255, 0.4f, 0xFF660099},  // 40 % red
      {-1, 0.4f, 0xFF660099},
      {128, 0.5f, 0xFF4000BF},  // the texture's half times a half
      {255, 1.0f, 0xFFFF0000},
      {255, 2.0f, 0xFFFF0000},  // limited to 1
      {255, -1.0f, 0xFF0000FF},  // limited to 0: nothing shows
  };
  for (const auto& c : cases) {
    // Id 0 means no texture on the stage, and there is then nothing to release at the end of the
    // round.
    TextureId t = 0;
    if (c.alpha >= 0)
      t = dev_->LoadTexture(WritePng(dir / ("o" + std::to_string(c.alpha) + ".png"), 1, 1,
                                     {(uint32_t(c.alpha) << 24) | 0xFFFFFFu}));
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF0000FF, 1.0f);
    dev_->SetTexture(0, t);
    dev_->SetAlphaBlend(true);
    dev_->SetOpacity(c.opacity);
    DrawList(FullScreen(0.5f, 0xFFFF0000));
    dev_->EndScene();
    ExpectRgbNear(Centre(), c.expect, 2,
                  ("alpha " + std::to_string(c.alpha) + " opacity " + std::to_string(c.opacity)).c_str());
    dev_->SetOpacity(1.0f);
    dev_->SetTexture(0, 0);
    if (t) dev_->ReleaseTexture(t);
  }
}

TEST_F(GfxGlTest, ExponentialFogByViewDistance) {
  Open();
  // The vertical scale for a view of 0.65 radians to either side of the middle, about 1.315. The
  // horizontal one is 0.75 of it, about 0.987, so at depth 1 the view reaches 1.014 sideways and
  // 0.760 up.
  const float ys = 1.0f / std::tan(0.65f);
  dev_->SetTransform(TransformKind::Projection, MatrixPerspectiveScalesLH(0.75f * ys, ys, 0.05f, 192));
  struct Case {
    bool fog;
    float distance, density;
  } cases[] = {{false, 10, 0.05f}, {true, 1, 0.05f}, {true, 10, 0.05f}, {true, 40, 0.05f},
               {true, 10, 0.0109375f}};
  for (const auto& c : cases) {
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF000000, 1.0f);
    dev_->SetFog(c.fog, 0x00204060, c.density);
    // The view reaches about 1.014 * d to the side, so a half-size of 2 * d fills the screen at
    // all the distances tested.
    float d = c.distance, s = 2 * d;
    DrawList(Rect(-s, -s, s, s, d, 0xFFFFFFFF));
    dev_->EndScene();
    // The share of the surface's own colour that is left. At distance 10 and density 0.05 it is
    // exp(-0.5) = 0.607, so red is 255 * 0.607 + 32 * 0.393, about 167.
    float f = c.fog ? std::exp(-c.density * d) : 1.0f;
    auto mix = [&](int fogChannel) {
      return static_cast<uint32_t>(std::lround(255 * f + fogChannel * (1 - f)));
    };
    uint32_t want = 0xFF000000u | (mix(0x20) << 16) | (mix(0x40) << 8) | mix(0x60);
    ExpectRgbNear(Centre(), want, 3, ("distance " + std::to_string(d)).c_str());
  }
}

TEST_F(GfxGlTest, FogFollowsTheDepthOfEachPixelAcrossLargeTriangles) {
  Open();
  const float ys = 1.0f / std::tan(0.65f);
  dev_->SetTransform(TransformKind::Projection, MatrixPerspectiveScalesLH(0.75f * ys, ys, 0.05f, 192));
  const float density = 0.1f;
  // Black fog makes the expected grey simply 255 times the fog factor. The quad runs from depth 1
  // to 150, so a factor worked out at the corners and spread between them would be far too bright
  // in the middle distance.
  dev_->SetFog(true, 0x00000000, density);
  // One ground quad one unit below the eye, from 1 to 150 units ahead.
  std::vector<WorldVertex> ground = {
      MakeVertex(-300, -1, 1, 0xFFFFFFFF, 0, 0), MakeVertex(-300, -1, 150, 0xFFFFFFFF, 0, 0),
      MakeVertex(300, -1, 1, 0xFFFFFFFF, 0, 0),  MakeVertex(300, -1, 1, 0xFFFFFFFF, 0, 0),
      MakeVertex(-300, -1, 150, 0xFFFFFFFF, 0, 0), MakeVertex(300, -1, 150, 0xFFFFFFFF, 0, 0)};
  dev_->BeginScene();
  dev_->Clear(true, true, 0xFF000000, 1.0f);
  DrawList(ground);
  dev_->EndScene();
  for (int row : {kH / 2 + 3, kH / 2 + 6, kH - 2}) {
    // The ray through the row's centre meets the ground at depth ys / v.
    float v = ((row + 0.5f) - kH / 2.0f) / (kH / 2.0f);
    // Row 27 has v = 3.5 / 24 = 0.146, which gives a depth of about 9.0 and a grey of about 103.
    // Row 46, near the bottom, meets the ground at about 1.4 and gives 222.
    float z = ys / v;
    auto want = static_cast<uint32_t>(std::lround(255 * std::exp(-density * z)));
    ExpectRgbNear(Pixel(kW / 2, row), 0xFF000000u | want << 16 | want << 8 | want, 4,
                  ("row " + std::to_string(row)).c_str());
  }
}

TEST_F(GfxGlTest, DirectionalLightAndMaterialLightAMesh) {
  Open();
  // A quad facing the camera (normal towards -z), camera at the origin looking along +z.
  MeshData mesh;
  for (auto [x, y] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {1.f, -1.f}, {1.f, 1.f}})
    mesh.vertices.push_back({x, y, 0.5f, 0, 0, -1, 0, 0});
  // Both triangles run clockwise as the camera sees them. The corners are stored bottom-left,
  // top-left, bottom-right, top-right.
  mesh.indices = {0, 1, 2, 2, 1, 3};
  mesh.faceSubset = {0, 0};
  mesh.subsetCount = 1;
  MeshId m = dev_->CreateMesh(mesh);
  dev_->SetLighting(true);
  DirectionalLight light;
  light.diffuse = {1, 1, 1, 0};
  light.ambient = {1, 1, 1, 0};
  Material mat;
  // The light is white, so the material's numbers appear directly: full diffuse plus ambient is
  // 0.5 + 0.3 = 0.8, or 204 of 255.
  mat.diffuse = {0.5f, 0.5f, 0.5f, 0};
  mat.ambient = {0.3f, 0.3f, 0.3f, 0};
  dev_->SetMaterial(mat);
  struct Case {
    Vec3 direction;
    bool enabled;
    uint32_t ambient;
    // The direction (1, 0, 1) has a length above 1 and must be normalised: it then adds 0.5 *
    // 0.7071 and gives about 167, where the raw value would give 204. Disabling the light removes
    // its ambient share too, so that row is black.
    float expect;
  } cases[] = {
      {{0, 0, 1}, true, 0, 0.8f},        // light travels into the face: full diffuse
      {{0, 0, -1}, true, 0, 0.3f},       // light from behind: ambient only
      {{1, 0, 1}, true, 0, 0.3f + 0.5f * 0.7071f},
      {{0, 0, 1}, false, 0, 0.0f},       // light disabled
      {{0, 0, 1}, false, 0xFF808080, 0.3f * 128 / 255},  // global ambient only
  };
  for (const auto& c : cases) {
    light.direction = c.direction;
    dev_->SetLight(light);
    dev_->EnableLight(c.enabled);
    dev_->SetAmbient(c.ambient);
    dev_->BeginScene();
    // Blue, because one case expects a black mesh and a mesh that wasn't drawn must not pass for
    // it.
    dev_->Clear(true, true, 0xFF0000FF, 1.0f);
    dev_->DrawSubset(m, 0);
    dev_->EndScene();
    uint32_t v = static_cast<uint32_t>(std::lround(c.expect * 255));
    ExpectRgbNear(Centre(), 0xFF000000u | v << 16 | v << 8 | v, 2);
  }
}

TEST_F(GfxGlTest, TextureIsScaledToTheRequestedSizeWithTopRowFirst) {
  fs::path dir = TempDir();
  const uint32_t tl = 0xFFFF0000, tr = 0xFF00FF00, bl = 0xFF0000FF, br = 0xFFFFFF00;
  fs::path png = WritePng(dir / "quad.png", 2, 2, {tl, tr, bl, br});
  Open();
  TextureId t = dev_->LoadTexture(png, kW, kH);
  EXPECT_EQ(dev_->GetTextureInfo(t).width, kW);
  EXPECT_EQ(dev_->GetTextureInfo(t).height, kH);
  // Halving the longer side down to 1 gives 64, 32, 16, 8, 4, 2, 1. The unscaled 2x2 picture has
  // just 2 and 1.
  EXPECT_EQ(dev_->GetTextureInfo(t).levels, 7);
  TextureId own = dev_->LoadTexture(png);
  EXPECT_EQ(dev_->GetTextureInfo(own).width, 2);
  EXPECT_EQ(dev_->GetTextureInfo(own).levels, 2);

  dev_->BeginScene();
  dev_->Clear(true, true, 0xFF000000, 1.0f);
  dev_->SetTexture(0, t);  // point filter: one texel per pixel
  DrawList(FullScreen(0.5f, 0xFFFFFFFF));
  dev_->EndScene();
  EXPECT_EQ(Pixel(0, 0), tl);
  EXPECT_EQ(Pixel(kW - 1, 0), tr);
  EXPECT_EQ(Pixel(0, kH - 1), bl);
  EXPECT_EQ(Pixel(kW - 1, kH - 1), br);
  // The middle is a blend of all four (the scaling filters, it does not repeat).
  uint32_t mid = Pixel(kW / 2, kH / 2);
  EXPECT_GT(Channel(mid, 16), 40);
  EXPECT_GT(Channel(mid, 8), 40);
  EXPECT_THROW(dev_->LoadTexture(dir / "missing.png"), std::runtime_error);
}

TEST_F(GfxGlTest, TextureStageOperations) {
  fs::path dir = TempDir();
  Open();
  TextureId t = dev_->LoadTexture(WritePng(dir / "t.png", 1, 1, {0xFF804020}));
  const uint32_t diffuse = 0xFF8080FF;
  struct Case {
    TextureOp op;
    // Modulate multiplies as fractions of 255: red 128 * 128 / 255 = 64 (0x40) and green 64 * 128
    // / 255 = 32 (0x20). Add gives green 0x40 + 0x80 = 0xC0, while red and blue pass 255 and stay
    // there.
    uint32_t expect;
  } cases[] = {
      {TextureOp::Modulate, 0xFF402020},    // texture * diffuse
      {TextureOp::SelectArg1, 0xFF804020},  // texture
      {TextureOp::SelectArg2, 0xFF8080FF},  // current = diffuse on the first stage
      {TextureOp::Add, 0xFFFFC0FF},         // saturating sum
      {TextureOp::Disable, 0xFF8080FF},     // no texturing: diffuse
  };
  for (const auto& c : cases) {
    // A new stage keeps its default arguments, texture first and current second, as the two
    // SelectArg rows show.
    TextureStage st;
    st.colourOp = c.op;
    dev_->SetTextureStage(0, st);
    dev_->SetTexture(0, t);
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF000000, 1.0f);
    DrawList(FullScreen(0.5f, diffuse));
    dev_->EndScene();
    ExpectRgbNear(Centre(), c.expect, 1, ("op " + std::to_string(static_cast<int>(c.op))).c_str());
  }
}

TEST_F(GfxGlTest, ReflectionStageAddsTheTextureAtTheTransformedReflection) {
  fs::path dir = TempDir();
  Open();
  // Left half red, right half green.
  TextureId refl = dev_->LoadTexture(
      WritePng(dir / "refl.png", 2, 1, {0xFFFF0000, 0xFF00FF00}));
  TextureId black = dev_->LoadTexture(WritePng(dir / "black.png", 1, 1, {0xFF000000}));
  MeshData mesh;
  for (auto [x, y] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {1.f, -1.f}, {1.f, 1.f}})
    mesh.vertices.push_back({x, y, 0.5f, 0, 0, -1, 0, 0});
  mesh.indices = {0, 1, 2, 2, 1, 3};
  mesh.faceSubset = {0, 0};
  mesh.subsetCount = 1;
  MeshId m = dev_->CreateMesh(mesh);
  const float ys = 1.0f / std::tan(0.65f);
  dev_->SetTransform(TransformKind::Projection, MatrixPerspectiveScalesLH(0.75f * ys, ys, 0.05f, 192));
  TextureStage base;
  // The first stage yields plain black, so what the second stage adds is the whole visible result.
  base.colourOp = TextureOp::SelectArg1;
  dev_->SetTextureStage(0, base);
  dev_->SetTexture(0, black);
  dev_->SetTexture(1, refl);
  // At the centre the reflection vector is (0, 0, -1): its x, shifted by the
  // texture transform, picks the half of the texture.
  struct Case {
    bool transform;
    // Red covers x from 0 to 0.5 and green the rest: a shift of 0.25 lands in red, one of 0.75 in
    // green.
    float shift;
    uint32_t expect;
  } cases[] = {
      {true, 0.25f, 0xFFFF0000},
      {true, 0.75f, 0xFF00FF00},
      {false, 0.75f, 0xFFFF0000},  // transform off: the shift is ignored (x = 0 -> texel 0)
  };
  for (const auto& c : cases) {
    TextureStage st;
    st.colourOp = TextureOp::Add;
    st.colourArg1 = TextureArg::Texture;
    st.colourArg2 = TextureArg::Current;
    st.texGenReflection = true;
    st.textureTransform2D = c.transform;
    dev_->SetTextureStage(1, st);
    // Sample just off the exact centre so x is a little positive.
    dev_->SetTransform(TransformKind::Texture1, MatrixTranslation(c.shift + 0.01f, 0, 0));
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF0000FF, 1.0f);
    dev_->DrawSubset(m, 0);
    dev_->EndScene();
    EXPECT_EQ(Centre(), c.expect) << c.shift << " transform " << c.transform;
  }
}

TEST_F(GfxGlTest, DrawSubsetDrawsOnlyThatMaterialsTriangles) {
  Open();
  MeshData mesh;
  // Left half subset 0, right half subset 2; subset 1 has no faces.
  for (auto [x, y] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {0.f, -1.f}, {0.f, 1.f}, {1.f, -1.f},
                      {1.f, 1.f}})
    mesh.vertices.push_back({x, y, 0.5f, 0, 0, -1, 0, 0});
  // The vertices stand in three columns at x = -1, 0 and 1. The first two triangles fill the left
  // half and the last two the right, sharing the middle column.
  mesh.indices = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
  mesh.faceSubset = {0, 0, 2, 2};
  mesh.subsetCount = 3;
  MeshId m = dev_->CreateMesh(mesh);
  // Subset 1 is drawn as well, although it has no triangles: the call has to succeed and leave
  // both halves black.
  for (int subset : {0, 1, 2}) {
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF000000, 1.0f);
    dev_->DrawSubset(m, subset);
    dev_->EndScene();
    EXPECT_EQ(Pixel(kW / 4, kH / 2), subset == 0 ? 0xFFFFFFFFu : 0xFF000000u) << subset;
    EXPECT_EQ(Pixel(3 * kW / 4, kH / 2), subset == 2 ? 0xFFFFFFFFu : 0xFF000000u) << subset;
  }
}

TEST_F(GfxGlTest, StripAndFanDrawFromTheStartVertex) {
  Open();
  std::vector<WorldVertex> v = {
      MakeVertex(9, 9, 0.5f, 0xFFFF0000, 0, 0),  // skipped by the start vertex
      MakeVertex(-1, -1, 0.5f, 0xFFFFFFFF, 0, 0), MakeVertex(-1, 1, 0.5f, 0xFFFFFFFF, 0, 0),
      MakeVertex(1, -1, 0.5f, 0xFFFFFFFF, 0, 0), MakeVertex(1, 1, 0.5f, 0xFFFFFFFF, 0, 0)};
  BufferId b = dev_->CreateVertexBuffer(v);
  // The second triangle of a strip, taken in stored order, runs counter-clockwise. A strip
  // reverses the winding of every other triangle, so with culling on it must still be drawn.
  dev_->SetCullMode(CullMode::CounterClockwise);
  for (Primitive p : {Primitive::TriangleStrip, Primitive::TriangleFan}) {
    dev_->BeginScene();
    dev_->Clear(true, true, 0xFF000000, 1.0f);
    // From vertex 1 the strip has two triangles. The fan is held to one, since its second would be
    // bottom-left, bottom-right, top-right, which is counter-clockwise and would be culled.
    dev_->Draw(p, b, 1, p == Primitive::TriangleStrip ? 2 : 1);
    dev_->EndScene();
    EXPECT_EQ(Pixel(4, kH / 2), 0xFFFFFFFFu);  // the first triangle covers the left edge
    if (p == Primitive::TriangleStrip) {
      EXPECT_EQ(Pixel(kW - 4, kH / 2), 0xFFFFFFFFu);
    }
  }
}

TEST_F(GfxGlTest, ScreenshotIsA24BitBmpOfThePresentedFrame) {
  fs::path dir = TempDir();
  Open();
  dev_->BeginScene();
  dev_->Clear(true, true, 0xFF000000, 1.0f);
  DrawList(Rect(-1, 0, 0, 1, 0.5f, 0xFF123456));  // top-left quarter
  dev_->EndScene();
  dev_->Present();
  EXPECT_EQ(dev_->Stats().frames, 1u);
  // One DrawList makes one draw call; the clear isn't counted.
  EXPECT_EQ(dev_->Stats().drawCalls, 1u);
  // Taken after Present(), so the frame must still be readable once it has been shown.
  dev_->SaveScreenshot(dir / "screen.bmp");
  // 54 bytes are the two BMP headers, 14 and 40. Rows are padded to multiples of 4 bytes, which
  // 192 already is, so the file has 54 + 9216 = 9270 bytes.
  EXPECT_EQ(fs::file_size(dir / "screen.bmp"), 54u + kW * 3 * kH);  // 64*3 is a multiple of 4
  Image img = DecodeImageFile(dir / "screen.bmp");
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  auto at = [&](int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * kW + x) * 4];
    return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  // The coloured quarter is at the top left, so a picture saved upside down would be black here.
  EXPECT_EQ(at(2, 2), 0xFF123456u);
  EXPECT_EQ(at(kW - 2, kH - 2), 0xFF000000u);
  EXPECT_THROW(dev_->SaveScreenshot(dir / "missing_dir" / "screen.bmp"), std::runtime_error);
}

TEST_F(GfxGlTest, DashboardPlaneAtDepthOneSpansTheScreen) {
  Open();
  const float ys = 1.0f / std::tan(0.65f);
  dev_->SetTransform(TransformKind::Projection, MatrixPerspectiveScalesLH(0.75f * ys, ys, 0.05f, 192));
  // Looking from the origin along +z with y up changes nothing, so positions at depth 1 go to the
  // projection as they are.
  dev_->SetTransform(TransformKind::View, MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
  dev_->SetDepthTest(false);
  dev_->BeginScene();
  dev_->Clear(true, true, 0xFF000000, 1.0f);
  // At depth 1 the screen ends at about 1.014 sideways and 0.760 up and down, so the corner
  // patches reach just past its edges and must fill the outermost pixels.
  DrawList(Rect(-1.02f, -0.77f, -0.9f, -0.65f, 1, 0xFFFF0000));  // bottom-left corner
  DrawList(Rect(0.9f, 0.65f, 1.02f, 0.77f, 1, 0xFF00FF00));      // top-right corner
  DrawList(Rect(-0.05f, -0.05f, 0.05f, 0.05f, 1, 0xFFFFFFFF));   // centre
  dev_->EndScene();
  EXPECT_EQ(Pixel(0, kH - 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(kW - 1, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(kW / 2, kH / 2 - 1), 0xFFFFFFFFu);
  // x = -0.9 lies 0.888 of the half-width out: 3.6 pixels from the edge.
  EXPECT_EQ(Pixel(2, kH - 1), 0xFFFF0000u);
  // Column 8 lies beyond the 3.6 pixels that the patch covers, so it keeps the clear colour.
  EXPECT_EQ(Pixel(kW / 8, kH - 1), 0xFF000000u);
}

TEST_F(GfxGlTest, SdlWindowLifecycleAndDeviceOnAShownWindow) {
  window_ = platform::CreateSdlWindow("window test");
  ASSERT_NE(window_->NativeHandle(), nullptr);
  window_->Show();
  window_->PumpMessages();
  EXPECT_FALSE(window_->IsMinimized());
  window_->ShowCursor(false);
  window_->ShowCursor(true);
  // A missing window and a width of zero are both refused with an exception, before there is a
  // device to use.
  EXPECT_THROW(CreateFullscreenDevice(nullptr, {kW, kH, 32}), std::runtime_error);
  EXPECT_THROW(CreateFullscreenDevice(window_->NativeHandle(), {0, kH, 32}), std::runtime_error);
  auto* sdl = static_cast<SDL_Window*>(window_->NativeHandle());
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
  {
    // Full screen covers the screen in its own mode; the scene is drawn at
    // the chosen size and scaled.
    auto dev = CreateFullscreenDevice(window_->NativeHandle(), {kW, kH, 32});
    // Mode() is the size the scene is drawn at, 64 by 48, and not that of the screen, which the
    // drawable size below shows.
    EXPECT_EQ(dev->Mode().width, kW);
    EXPECT_EQ(dev->Mode().height, kH);
    EXPECT_EQ(dev->GetScreenPlace(), ScreenPlace::FullScreen);
    EXPECT_EQ(dev->ReadPixels().front(), 0xFF000000u);  // starts black
    // Lets SDL handle the pending window events, so that the size read next is the one after the
    // change.
    window_->PumpMessages();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    SDL_DisplayMode now{};
    SDL_GetCurrentDisplayMode(0, &now);
    EXPECT_EQ(now.w, desktop.w) << "the display keeps its mode";
    EXPECT_EQ(now.h, desktop.h);
    // A window takes the chosen size; the back buffer follows it.
    dev->SetScreenPlace(ScreenPlace::Window);
    window_->PumpMessages();
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    dev->FollowWindowSize();
    EXPECT_EQ(dev->Mode().width, kW);
    // A window the player makes wider shows more at the sides, as tall as before.
    SDL_SetWindowSize(sdl, kW * 2, kH);
    window_->PumpMessages();
    // Returns true when the window's size has changed since the last look, and takes it over; a
    // second call straight away finds nothing new.
    EXPECT_TRUE(dev->FollowWindowSize());
    EXPECT_EQ(dev->Mode().width, kW * 2);
    EXPECT_EQ(dev->Mode().height, kH);
    EXPECT_FALSE(dev->FollowWindowSize()) << "no change since";
  }
  // The device ended with the block above, so the window outlives it. After closing, the window
  // object can still be asked: its handle is null and it isn't minimised.
  window_->Close();
  EXPECT_EQ(window_->NativeHandle(), nullptr);
  EXPECT_FALSE(window_->IsMinimized());
}

TEST_F(GfxGlTest, TheWindowManagersCloseIsSeenAsACloseRequest) {
  window_ = platform::CreateSdlWindow("close test");
  window_->Show();
  window_->PumpMessages();
  EXPECT_FALSE(window_->CloseRequested());
  // What SDL makes of WM_DELETE_WINDOW.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // Ties the event to this window, as SDL events name their window by id.
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_->NativeHandle()));
  ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
  // The pushed event just waits in SDL's queue; pumping is what lets the window see it.
  window_->PumpMessages();
  EXPECT_TRUE(window_->CloseRequested());
}

TEST_F(GfxGlTest, ContextDeviceDrawsIntoTheCallersContext) {
  window_ = platform::CreateSdlWindow("context test");
  auto* sdl = static_cast<SDL_Window*>(window_->NativeHandle());
  SDL_SetWindowSize(sdl, kW, kH);
  SDL_GLContext ctx = SDL_GL_CreateContext(sdl);
  ASSERT_NE(ctx, nullptr) << SDL_GetError();
  SDL_GL_MakeCurrent(sdl, ctx);
  {
    // Takes a size but no window, because it draws into the context made current just above.
    auto dev = CreateContextDevice(kW, kH);
    dev->SetLighting(false);
    dev->BeginScene();
    dev->Clear(true, true, 0xFF405060, 1.0f);
    // Covers the right half, so a column near the left edge must keep the clear colour and one
    // near the right must be white.
    BufferId b = dev->CreateVertexBuffer(Rect(0, -1, 1, 1, 0.5f, 0xFFFFFFFF));
    dev->Draw(Primitive::TriangleList, b, 0, 2);
    dev->EndScene();
    auto px = dev->ReadPixels();
    EXPECT_EQ(px[static_cast<size_t>(kH / 2) * kW + 4], 0xFF405060u);
    EXPECT_EQ(px[static_cast<size_t>(kH / 2) * kW + kW - 4], 0xFFFFFFFFu);
    dev->Present();
  }
  // Done after the block has destroyed the device, which needs the context while it frees its
  // OpenGL objects.
  SDL_GL_MakeCurrent(sdl, nullptr);
  SDL_GL_DeleteContext(ctx);
}

}  // namespace
}  // namespace dravo::gfx
