// The car drawn by the OpenGL device (SDL's offscreen driver when there is no
// display): brake lights, driver texture by car type, the shadow.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "race/render/car.h"
#include "race/render/frame.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;
constexpr int kW = 160, kH = 120;

// Five small triangles facing the car view, one per subset, side by side at
// model x = 0.4, 0.2, 0, -0.2, -0.4, all 0.2 above the body's origin.
std::string FacingMesh() {
  std::ostringstream x;
  // Fixed notation gives each float six decimals like the literals around it. Without it a value
  // near zero could come out as "0" or with an exponent.
  x << std::fixed;
  x << "xof 0303txt 0032\n\nMesh facing {\n 15;\n";
  for (int t = 0; t < 5; ++t) {
    const float cx = 0.4f - 0.2f * t, cy = 0.2f;
    // Two base corners and an apex around (cx, cy). For t = 1 they are (0.26, 0.14), (0.2, 0.26)
    // and (0.14, 0.14), so a sample at x = 0.2, y = 0.19 falls well inside.
    const float p[3][2] = {{cx + 0.06f, cy - 0.06f}, {cx, cy + 0.06f}, {cx - 0.06f, cy - 0.06f}};
    for (int k = 0; k < 3; ++k)
      x << " " << p[k][0] << ";" << p[k][1] << ";0.000000;" << (t == 4 && k == 2 ? ";\n" : ",\n");
  }
  x << " 5;\n";
  for (int t = 0; t < 5; ++t) x << " 3;" << 3 * t << "," << 3 * t + 1 << "," << 3 * t + 2 << (t == 4 ? ";;\n" : ";,\n");
  // Face t uses material t, which makes each triangle a subset of its own that can be found again
  // by its x position.
  x << " MeshMaterialList {\n  5;\n  5;\n  0,\n  1,\n  2,\n  3,\n  4;\n";
  for (int m = 0; m < 5; ++m)
    x << "  Material part" << m << " {\n   1.000000;1.000000;1.000000;1.000000;;\n   0.000000;\n"
      << "   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n  }\n";
  x << " }\n MeshNormals {\n  1;\n  0.000000;0.000000;1.000000;;\n  5;\n";
  for (int t = 0; t < 5; ++t) x << "  3;0,0,0" << (t == 4 ? ";;\n" : ";,\n");
  x << " }\n MeshTextureCoords {\n  15;\n";
  for (int i = 0; i < 15; ++i) x << "  0.500000;0.500000;" << (i == 14 ? ";\n" : ",\n");
  x << " }\n}\n";
  return x.str();
}

// Writes a 4 by 4 picture of one colour. The ARGB value is split into bytes in RGBA order, so
// 0xB3000000 becomes 0, 0, 0, 179, and 179 / 255 is an alpha of about 0.7. The bytes are PNG
// whatever the extension says, as with blick.jpg below.
void WritePng(const fs::path& file, uint32_t argb) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 16; ++i)
    rgba.insert(rgba.end(), {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
  // The last argument is the row stride: 4 pixels of 4 bytes.
  ASSERT_NE(stbi_write_png(file.string().c_str(), 4, 4, 4, rgba.data(), 16), 0);
}

int Red(uint32_t p) { return (p >> 16) & 0xFF; }
int Green(uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }

class CarGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL picks its video driver when video starts, so the variable has to be set before SetUp
    // creates the first window.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  void SetUp() override {
    // The test's name is part of the folder, so tests running side by side in separate processes
    // do not delete each other's files.
    app_ = fs::temp_directory_path() /
           ("dravo_car_gl_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(app_);
    fs::create_directories(app_ / "Cars");
    fs::create_directories(app_ / "Texture" / "set");
    std::ofstream(app_ / "Cars" / "box.x", std::ios::binary) << FacingMesh();
    std::ofstream(app_ / "Cars" / "box.ini", std::ios::binary) << "Width, 0.3\r\nHeight, 0.5\r\nRadius, 0.1\r\n";
    WritePng(app_ / "Cars" / "box.png", 0xFFFFFFFF);            // white skin
    WritePng(app_ / "Cars" / "Driver.png", 0xFF0000FF);         // blue driver
    WritePng(app_ / "Texture" / "set" / "blick.jpg", 0xFF000000);  // black: adds nothing
    WritePng(app_ / "Texture" / "Font.png", 0xB3000000);          // shadow: black, alpha 0.7

    window_ = platform::CreateSdlWindow("car test");
    race_.graphics.device = gfx::CreateFullscreenDevice(window_->NativeHandle(), {kW, kH, 32});
    race_.platform.appFolder = app_;
    race_.settings.carPath = app_ / "Cars" / "box.x";
    race_.track.TextureFolder = app_ / "Texture" / "set";
    race_.graphics.FontTexture = race_.graphics.device->LoadTexture(app_ / "Texture" / "Font.png");
  }
  void TearDown() override {
    // The order matters: the car's mesh and textures are released through the device, and the
    // device was created on the window's handle, so the window goes after both.
    ReleaseCar(race_);
    race_.graphics.device.reset();
    window_.reset();
    fs::remove_all(app_);
  }

  // One frame as the race draws the car: fixed states, grey background, car and shadow.
  std::vector<uint32_t> Frame() {
    gfx::Device& d = *race_.graphics.device;
    d.SetTransform(gfx::TransformKind::Projection, RaceProjection());
    d.SetLighting(false);
    gfx::TextureStage s0;
    s0.linearFilters = true;
    s0.colourArg1 = gfx::TextureArg::Diffuse;
    s0.colourArg2 = gfx::TextureArg::Texture;
    d.SetTextureStage(0, s0);
    gfx::TextureStage s1;
    s1.linearFilters = true;
    // Stage 1 starts disabled but already set up for reflection coordinates. DrawCar turns it on
    // for the two body parts.
    s1.colourOp = gfx::TextureOp::Disable;
    s1.textureTransform2D = true;
    s1.texGenReflection = true;
    d.SetTextureStage(1, s1);
    d.BeginScene();
    d.Clear(true, true, 0xFF808080, 1.0f);
    d.SetDepthTest(true);
    DrawCar(race_);
    DrawCarShadow(race_);
    d.EndScene();
    d.Present();
    return d.ReadPixels();
  }
  // The pixel where a point of the car's own frame (before lift and shift) lands.
  uint32_t CarPixel(const std::vector<uint32_t>& pixels, float x, float y) const {
    // Roll, pitch and yaw are left out of this chain, so the pixel is right only for a car that
    // stands straight with the camera behind it, as in these tests.
    const auto& c = race_.carModel;
    const gfx::Matrix m = gfx::MatrixMultiply(
        gfx::MatrixMultiply(gfx::MatrixMultiply(c.BodyShift, c.Lift), c.CarView), RaceProjection());
    return ScreenPixel(pixels, gfx::TransformCoord(m, {x, y, 0}));
  }
  static uint32_t ScreenPixel(const std::vector<uint32_t>& pixels, gfx::Vec3 ndc) {
    // Maps -1..1 to pixels, with y turned over because row 0 is at the top: (0, 0) lands on pixel
    // (80, 60).
    const int px = static_cast<int>((ndc.x + 1) / 2 * kW);
    const int py = static_cast<int>((1 - ndc.y) / 2 * kH);
    // Both coordinates are checked by themselves because at() would accept px = 160, py = 0, which
    // is the first pixel of the second row.
    EXPECT_TRUE(px >= 0 && px < kW && py >= 0 && py < kH) << px << "," << py;
    return pixels.at(static_cast<size_t>(py) * kW + px);
  }

  fs::path app_;
  std::unique_ptr<platform::Window> window_;
  Race race_;
};

TEST_F(CarGlTest, BrakeLightsGlowRedAndTheDriverSubsetDependsOnTheCarType) {
  // Triangle t sits at model x = 0.4 - 0.2 t and is subset t.
  struct Case {
    int16_t carType;
    int driverSubset, lightsSubset;
  } cases[] = {{1, 1, 3}, {2, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.carType);
    race_.settings.CarType = c.carType;
    ReleaseCar(race_);
    LoadCar(race_);
    for (bool brake : {false, true}) {
      race_.car.BrakeLights = brake;
      const auto pixels = Frame();
      // For car type 1 the lights are subset 3, so the sample is at x = -0.2, and the driver,
      // subset 1, is at x = 0.2.
      const uint32_t lights = CarPixel(pixels, 0.4f - 0.2f * c.lightsSubset, 0.19f);
      const uint32_t driver = CarPixel(pixels, 0.4f - 0.2f * c.driverSubset, 0.19f);
      // Only ambient light reaches faces turned this way: 0.3 grey, or red (1, 0.3, 0.3) while braking.
      EXPECT_NEAR(Red(lights), brake ? 255 : 77, 6) << std::hex << lights;
      EXPECT_NEAR(Green(lights), 77, 6) << std::hex << lights;
      EXPECT_NEAR(Blue(lights), 77, 6) << std::hex << lights;
      // The driver texture is pure blue, so the 0.3 ambient light leaves 0.3 * 255 = 77 in blue
      // and nothing in red.
      EXPECT_LT(Red(driver), 10) << std::hex << driver;
      EXPECT_NEAR(Blue(driver), 77, 6) << std::hex << driver;
      // Wheels are placed by their own matrices, so the sample for the wheel subset can hit the
      // background instead. Both greys, 77 and 128, pass the checks.
      for (int t = 0; t < 5; ++t) {
        if (t == c.lightsSubset || t == c.driverSubset) continue;
        const uint32_t other = CarPixel(pixels, 0.4f - 0.2f * t, 0.19f);
        EXPECT_NEAR(Red(other), Green(other), 3) << t << std::hex << " " << other;  // grey, never red
        EXPECT_LT(Red(other), 200) << t;
      }
    }
  }
}

TEST_F(CarGlTest, ShadowDarkensTheGroundAwayFromTheLight) {
  race_.settings.CarType = 1;
  LoadCar(race_);
  const auto pixels = Frame();
  // The shadow lies on y = 0, moved 0.2 away from the light (towards -x at camera yaw 0).
  const gfx::Matrix view =
      gfx::MatrixMultiply(gfx::MatrixTranslation(-0.2f, 0, 0), race_.carModel.CarView);
  const gfx::Matrix m = gfx::MatrixMultiply(view, RaceProjection());
  // The shadow quad spans x from -0.44 to 0.44 and z from -0.96 to 0.8, so x = 0.1 lies on it and
  // x = 0.9 beside it, both at z = 0.6.
  const uint32_t inside = ScreenPixel(pixels, gfx::TransformCoord(m, {0.1f, 0, 0.6f}));
  const uint32_t outside = ScreenPixel(pixels, gfx::TransformCoord(m, {0.9f, 0, 0.6f}));
  // The background is 0x80 = 128 and the shadow's alpha is 179 / 255, which leaves 128 * 0.3 = 38.
  EXPECT_NEAR(Red(inside), 38, 8) << std::hex << inside;  // 30 % of the grey shows through
  EXPECT_NEAR(Red(outside), 128, 3) << std::hex << outside;
}

}  // namespace
}  // namespace dravo::race
