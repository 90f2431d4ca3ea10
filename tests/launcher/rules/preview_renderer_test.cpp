/*
 * Checks the launcher's car preview without a screen: a frame is drawn on a null device, and its
 * recorded draws are compared with the expected order, textures, states and matrices. The fixture
 * builds a scratch folder of copied game files and creates the device before the test body runs.
 * The body then loads a car, changes angles, light or files, and draws through Frame(). All steps
 * of one test share the renderer r_, so a later case starts from what the earlier one left unless
 * it sets it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/preview/preview_renderer.h"
#include "platform/system/files.h"
#include "shared/mesh_scramble.h"

namespace dravo::launcher {
namespace {

namespace fs = std::filesystem;

// A scratch application folder with the shipped cars, the driver picture and
// the reflection map, drawn on a null device that records every draw.
class PreviewRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so two tests of this fixture running at the same time do
    // not delete each other's files.
    app_ = fs::temp_directory_path() /
           ("dravo_preview_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A folder left by a run that was killed would otherwise make copy_file below throw, because
    // by default it refuses a target that exists.
    fs::remove_all(app_);
    fs::create_directories(app_ / "Cars");
    fs::create_directories(app_ / "Texture");
    // The tests rename and overwrite these files, so they work on copies and the game folder stays
    // as it is.
    const fs::path game = DRAVO_GAME_DIR;
    for (const char* car : {"Arrow", "Spider", "Vulcan"})
      for (const char* ext : {".x", ".png", ".ini"})
        fs::copy_file(game / "Cars" / (std::string(car) + ext), app_ / "Cars" / (std::string(car) + ext));
    fs::copy_file(game / "Cars" / "Driver.png", app_ / "Cars" / "Driver.png");
    fs::copy_file(game / "Texture" / "Blick.jpg", app_ / "Texture" / "Blick.jpg");

    r_.appFolder = app_;
    r_.makeDevice = [](int w, int h) { return gfx::CreateNullDevice(gfx::DisplayMode{w, h, 32}); };
    // The projection test has its numbers worked out for exactly this size.
    CreatePreviewDevice(r_, 256, 192);
  }
  void TearDown() override { fs::remove_all(app_); }

  fs::path Car(const std::string& name) const { return app_ / "Cars" / name; }

  // Draws one frame and returns its draws by value, so a caller can hold the draws of two frames
  // side by side. A frame that is not rendered is reported, but the test goes on; callers
  // therefore assert the number of draws before they index into them.
  std::vector<gfx::DrawRecord> Frame() {
    EXPECT_TRUE(RenderPreviewFrame(r_));
    return r_.device->SceneDraws();
  }

  // Id 0 stands for no texture and gives "". Otherwise only the file name is returned, so
  // expectations need not know the scratch folder.
  std::string TextureFile(gfx::TextureId id) const {
    if (id == 0) return "";
    return r_.device->GetTextureInfo(id).file.filename().string();
  }

  std::vector<uint8_t> Bytes(const fs::path& file) const { return platform::ReadFileBytes(file).value(); }

  fs::path app_;
  PreviewRenderer r_;
};

TEST_F(PreviewRendererTest, StartsTurnedAndRaisedLikeTheMenuShowsIt) {
  EXPECT_FLOAT_EQ(r_.previewYaw, 0.56f);
  EXPECT_FLOAT_EQ(r_.previewPitch, 0.3f);
  EXPECT_FALSE(r_.previewReady);
  // Called directly and not through Frame(), which would also demand that the call returns true.
  RenderPreviewFrame(r_);
  EXPECT_TRUE(r_.device->SceneDraws().empty()) << "nothing to draw before a car";
}

TEST_F(PreviewRendererTest, PitchIsKeptBetweenLevelAndSevenTenthsYawIsUnbounded) {
  struct Case {
    const char* what;
    std::vector<float> pitchSteps;
    float pitch;
  };
  // The limit applies to each step and not to a running sum. In "back from the top", 0.3 + 5.0 is
  // held at 0.7, and the next -0.1 gives 0.6; if the overshoot were remembered, the pitch would
  // still be at the limit.
  const Case cases[] = {
      {"dragging down far stops at exactly 0.7", {0.2f, 0.2f, 0.2f, 0.2f}, 0.7f},
      {"dragging up past level stops at exactly 0", {-0.2f, -0.2f, -0.2f}, 0.0f},
      {"one big step down", {5.0f}, 0.7f},
      {"back from the top", {5.0f, -0.1f}, 0.6f},
      {"back from the bottom", {-5.0f, 0.25f}, 0.25f},
  };
  for (const Case& c : cases) {
    // The cases share one renderer, so each has to start again from 0.3.
    r_.previewPitch = 0.3f;
    for (float step : c.pitchSteps) RotatePreview(r_, 0, step);
    EXPECT_FLOAT_EQ(r_.previewPitch, c.pitch) << c.what;
  }

  // 0.56 plus 100 steps of 1 is 100.56, and 300 steps back give -199.44. The tolerance is wider
  // than elsewhere because every float addition may round a little.
  r_.previewYaw = 0.56f;
  for (int i = 0; i < 100; ++i) RotatePreview(r_, 1.0f, 0);
  EXPECT_NEAR(r_.previewYaw, 100.56f, 1e-3f) << "no wrap-around";
  for (int i = 0; i < 300; ++i) RotatePreview(r_, -1.0f, 0);
  EXPECT_NEAR(r_.previewYaw, -199.44f, 1e-3f);
}

TEST_F(PreviewRendererTest, BackColorSwapsRedAndBlue) {
  struct Case {
    uint32_t windows, rgb;
  };
  // A Windows colour has red in its lowest byte, while the clear colour has blue there. 0x00605040
  // is red 40, green 50, blue 60 and becomes 0x00405060; green keeps its place, so pure green,
  // black and white come out unchanged.
  const Case cases[] = {
      {0x00605040, 0x00405060}, {0x000000FF, 0x00FF0000}, {0x00FF0000, 0x000000FF},
      {0x0000FF00, 0x0000FF00}, {0x00000000, 0x00000000}, {0x00FFFFFF, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    SetPreviewBackColor(r_, c.windows);
    EXPECT_EQ(r_.clearColor, c.rgb) << std::hex << c.windows;
  }
}

TEST_F(PreviewRendererTest, ProjectionOfTheMenusPreviewSize) {
  // 256 x 192: field of view 0.33 * 192 / 256 = 0.2475, horizontal scale 0.75 of the vertical.
  const float ys = 1.0f / std::tan(0.2475f / 2);
  const gfx::Matrix p = r_.device->GetTransform(gfx::TransformKind::Projection);
  EXPECT_NEAR(p.m[1][1], ys, 1e-4f);
  EXPECT_NEAR(p.m[0][0], 0.75f * ys, 1e-4f);
  // 10/9 is far / (far - near), and the entry below it is minus near times that. A point at depth
  // z gets (z * 10/9 - 10/9) / z, which is 0 for z = 1 and 1 for z = 10.
  EXPECT_NEAR(p.m[2][2], 10.0f / 9.0f, 1e-5f);   // far 10, near 1
  EXPECT_NEAR(p.m[3][2], -10.0f / 9.0f, 1e-5f);
  // Copies the view depth into w, so that the division by w makes far things smaller.
  EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
  // Points at the near and far planes land on depth 0 and 1.
  EXPECT_NEAR(gfx::TransformCoord(p, {0, 0, 1}).z, 0.0f, 1e-5f);
  EXPECT_NEAR(gfx::TransformCoord(p, {0, 0, 10}).z, 1.0f, 1e-5f);
}

TEST_F(PreviewRendererTest, DriverTextureGoesOnSubsetZeroOnlyForTheSpider) {
  struct Case {
    int selectedCar;
    const char* name;
    int driverSubset, bodySubset;
  };
  // The meshes do not number their parts alike: the Spider has its driver in subset 0 and its body
  // in 4, the other two have them in 1 and 0. The draw order is the same for all three, driver
  // first and body second.
  const Case cases[] = {{0, "Arrow", 1, 0}, {1, "Spider", 0, 4}, {2, "Vulcan", 1, 0}};
  for (const Case& c : cases) {
    LoadPreviewCar(r_, Car(c.name), c.selectedCar);
    const auto draws = Frame();
    ASSERT_EQ(draws.size(), 8u) << c.name;
    EXPECT_EQ(draws[0].subset, c.driverSubset) << c.name;
    EXPECT_EQ(TextureFile(draws[0].state.textures[0]), "Driver.png") << c.name;
    EXPECT_EQ(draws[1].subset, c.bodySubset) << c.name;
    EXPECT_EQ(TextureFile(draws[1].state.textures[0]), std::string(c.name) + ".png") << c.name;
    // A subset without triangles would still be recorded with the right number and texture, yet
    // show nothing.
    for (const auto& d : draws) EXPECT_GT(d.primitiveCount, 0) << c.name << " subset " << d.subset;
  }
}

// The order matters for the picture. Blending mixes with what is already there, so the opaque
// driver has to come before the body; drawn after it, the driver would fail the depth test
// wherever the body, which writes depth, lies in front.
TEST_F(PreviewRendererTest, DrawsDriverThenBlendedBodyThenSecondBodyWithoutDepthWritesThenLightsThenFourWheels) {
  LoadPreviewCar(r_, Car("Arrow"), 0);
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 8u);
  struct Expect {
    int subset;
    const char* texture0;
    bool blended, depthWrite, reflection;
  };
  // Arrow: body 0, second body 4, lights 3, wheel 2, driver 1.
  const Expect expected[] = {
      {1, "Driver.png", false, true, true}, {0, "Arrow.png", true, true, true},
      {4, "Arrow.png", true, false, true},  {3, "Arrow.png", false, true, false},
      {2, "Arrow.png", false, true, false}, {2, "Arrow.png", false, true, false},
      {2, "Arrow.png", false, true, false}, {2, "Arrow.png", false, true, false},
  };
  for (size_t i = 0; i < draws.size(); ++i) {
    const auto& s = draws[i].state;
    EXPECT_EQ(draws[i].subset, expected[i].subset) << "draw " << i;
    EXPECT_EQ(TextureFile(s.textures[0]), expected[i].texture0) << "draw " << i;
    EXPECT_EQ(s.alphaBlend, expected[i].blended) << "draw " << i;
    EXPECT_EQ(s.depthWrite, expected[i].depthWrite) << "draw " << i;
    // Checked on all eight draws, so a reflection stage left switched on after the body shows up
    // at the lights and wheels.
    EXPECT_EQ(s.stages[1].colourOp == gfx::TextureOp::Add, expected[i].reflection) << "draw " << i;
    // Without the reflection stage it does not matter which texture is still bound there, so
    // textures[1] is looked at only when the stage adds.
    if (expected[i].reflection) {
      EXPECT_EQ(TextureFile(s.textures[1]), "Blick.jpg") << "draw " << i;
      EXPECT_TRUE(s.stages[1].texGenReflection);
    }
    EXPECT_TRUE(s.lighting && s.lightEnabled && s.depthTest) << "draw " << i;
    EXPECT_EQ(s.ambient, 0x00444444u);
    EXPECT_EQ(s.cull, gfx::CullMode::CounterClockwise);
    EXPECT_FLOAT_EQ(s.material.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(s.material.ambient.g, 1.0f);
  }
}

TEST_F(PreviewRendererTest, WheelsSitAtTheFourCornersOfTheWheelbaseAroundTheCentre) {
  LoadPreviewCar(r_, Car("Arrow"), 0);  // Width 0.62, Height 0.95
  // With no yaw the World matrix leaves the corner offsets along the axes, so they can be compared
  // directly.
  r_.previewYaw = 0;
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 8u);
  // The car's centre is the origin, so each wheel is half the width and half the height away: 0.31
  // in x and 0.475 in z.
  const float w = 0.62f / 2, h = 0.95f / 2;
  const gfx::Vec3 corners[] = {{-w, 0, h}, {-w, 0, -h}, {w, 0, -h}, {w, 0, h}};
  for (int i = 0; i < 4; ++i) {
    // Draws 0 to 3 are the driver, the two bodies and the lights; the wheels begin at 4 and come
    // in the order of corners.
    const gfx::Matrix& world = draws[4 + i].state.transforms[static_cast<size_t>(gfx::TransformKind::World)];
    const gfx::Vec3 at = gfx::TransformCoord(world, {0, 0, 0});
    EXPECT_NEAR(at.x, corners[i].x, 1e-5f) << "wheel " << i;
    EXPECT_NEAR(at.y, corners[i].y, 1e-5f) << "wheel " << i;
    EXPECT_NEAR(at.z, corners[i].z, 1e-5f) << "wheel " << i;
  }
  // The two right wheels are turned half a revolution: their outside faces outwards.
  const gfx::Matrix& right = draws[6].state.transforms[static_cast<size_t>(gfx::TransformKind::World)];
  // A point 0.1 along the wheel's own x lands at 0.31 - 0.1 = 0.21. Without the half turn it would
  // be at 0.41.
  EXPECT_NEAR(gfx::TransformCoord(right, {0.1f, 0, 0}).x, w - 0.1f, 1e-5f);

  // Turning the car turns the body about its centre.
  r_.previewYaw = 3.14159265f;
  const auto turned = Frame();
  const gfx::Matrix& wheel = turned[4].state.transforms[static_cast<size_t>(gfx::TransformKind::World)];
  const gfx::Vec3 at = gfx::TransformCoord(wheel, {0, 0, 0});
  EXPECT_NEAR(at.x, w, 1e-4f);
  EXPECT_NEAR(at.z, -h, 1e-4f);
}

TEST_F(PreviewRendererTest, CameraRisesWithThePitchAtFiveUnitsFromTheCar) {
  LoadPreviewCar(r_, Car("Arrow"), 0);
  for (float pitch : {0.0f, 0.3f, 0.7f}) {
    r_.previewPitch = pitch;
    const auto draws = Frame();
    const gfx::Matrix& view = draws[0].state.transforms[static_cast<size_t>(gfx::TransformKind::View)];
    // The eye sits at (0, 5 sin p, -5 cos p): the origin is 5 units straight ahead.
    const gfx::Vec3 origin = gfx::TransformCoord(view, {0, 0, 0});
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f) << pitch;
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f) << pitch;
    EXPECT_NEAR(origin.z, 5.0f, 1e-5f) << pitch;
    // The origin test alone would hold for an eye anywhere at 5 units that looks at the car. Only
    // the eye at the right height has view depth 0 here; for a pitch of 0.3 that is about (0,
    // 1.48, -4.78).
    const gfx::Vec3 eye{0, 5 * std::sin(pitch), -5 * std::cos(pitch)};
    EXPECT_NEAR(gfx::TransformCoord(view, eye).z, 0.0f, 1e-4f) << pitch;
  }
}

TEST_F(PreviewRendererTest, LightPointsHalfDownwardsAndCirclesWithTheTimeOfDay) {
  LoadPreviewCar(r_, Car("Arrow"), 0);
  // Only x and z are given; y stays at -0.5. The direction reaches the device as it is, not scaled
  // to length 1.
  SetLightDirection(r_, 0.6f, -0.8f);
  const auto draws = Frame();
  EXPECT_FLOAT_EQ(draws[0].state.light.direction.x, 0.6f);
  EXPECT_FLOAT_EQ(draws[0].state.light.direction.y, -0.5f);
  EXPECT_FLOAT_EQ(draws[0].state.light.direction.z, -0.8f);
  EXPECT_FLOAT_EQ(draws[0].state.light.diffuse.r, 1.0f);

  struct Case {
    double seconds;
    float x, z;
  };
  // The expected pairs are the sine and cosine of the seconds, so the light goes round once in
  // about 6.28 seconds. The last case adds a whole turn to the second one and must give the same
  // direction.
  const Case cases[] = {{0, 0, 1}, {3.14159265 / 2, 1, 0}, {3.14159265, 0, -1}, {2 * 3.14159265 + 3.14159265 / 2, 1, 0}};
  for (const Case& c : cases) {
    const LightXZ l = LightForTimeOfDay(c.seconds);
    EXPECT_NEAR(l.x, c.x, 1e-5f) << c.seconds;
    EXPECT_NEAR(l.z, c.z, 1e-5f) << c.seconds;
  }
}

TEST_F(PreviewRendererTest, MissingFilesAreSkippedAndTheCarIsStillShown) {
  struct Case {
    const char* missing;  // below the application folder
    bool meshShown;
    const char *driverTexture, *bodyTexture, *reflection;  // "" = none
  };
  // Only a missing mesh hides the car. A missing picture leaves its texture slot empty, and all
  // eight draws are still made.
  const Case cases[] = {
      {"Cars/Arrow.x", false, "", "", ""},
      {"Cars/Arrow.png", true, "Driver.png", "", "Blick.jpg"},
      {"Cars/Driver.png", true, "", "Arrow.png", "Blick.jpg"},
      {"Texture/Blick.jpg", true, "Driver.png", "Arrow.png", ""},
      {"Cars/Arrow.ini", true, "Driver.png", "Arrow.png", "Blick.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const fs::path file = app_ / c.missing;
    const fs::path aside = app_ / "aside";
    // Moved aside and not deleted, so that the next case again finds a complete folder.
    fs::rename(file, aside);
    LoadPreviewCar(r_, Car("Arrow"), 0);
    EXPECT_TRUE(r_.previewReady);
    const auto draws = Frame();
    EXPECT_FALSE(fs::exists(file)) << "a missing file is not created";
    // Put back only after the frame, so neither loading nor drawing could have found the file.
    fs::rename(aside, file);
    if (!c.meshShown) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ(TextureFile(draws[0].state.textures[0]), c.driverTexture);
    EXPECT_EQ(TextureFile(draws[1].state.textures[0]), c.bodyTexture);
    EXPECT_EQ(TextureFile(draws[1].state.textures[1]), c.reflection);
    EXPECT_EQ(draws[1].state.stages[1].colourOp,
              *c.reflection ? gfx::TextureOp::Add : gfx::TextureOp::Disable) << "no reflection without its map";
    if (std::string(c.missing) == "Cars/Arrow.ini") {
      // No wheel geometry: every wheel at the car's centre.
      for (int i = 4; i < 8; ++i) {
        const gfx::Vec3 at = gfx::TransformCoord(
            draws[i].state.transforms[static_cast<size_t>(gfx::TransformKind::World)], {0, 0, 0});
        EXPECT_NEAR(std::abs(at.x) + std::abs(at.y) + std::abs(at.z), 0.0f, 1e-6f) << "wheel " << i - 4;
      }
    }
  }
}

TEST_F(PreviewRendererTest, DescriptionKeysAnyCaseAnyOrderMissingKeysReadAsZero) {
  struct Case {
    const char* text;
    float halfWidth, halfHeight;
  };
  // Width and Height are halved for the wheel corners: 0.8 and 1.2 give 0.4 and 0.6. The second
  // line of the same key, with 9, must not replace the 0.5 before it.
  const Case cases[] = {
      {"HEIGHT, 1.2\r\nwidth,0.8\r\n", 0.4f, 0.6f},
      {"Width, 0.5\r\nWidth, 9\r\n", 0.25f, 0.0f},  // first line wins; Height missing
      {"Radius, 0.1\r\n", 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // strlen leaves out the terminating zero, so the file holds just the text.
    platform::WriteFileBytes(app_ / "Cars" / "Arrow.ini", std::vector<uint8_t>(c.text, c.text + std::strlen(c.text)));
    LoadPreviewCar(r_, Car("Arrow"), 0);
    r_.previewYaw = 0;
    const auto draws = Frame();
    ASSERT_EQ(draws.size(), 8u);
    const gfx::Vec3 leftRear = gfx::TransformCoord(
        draws[4].state.transforms[static_cast<size_t>(gfx::TransformKind::World)], {0, 0, 0});
    // The first wheel sits at minus half the width and plus half the height, so one draw shows
    // both values.
    EXPECT_NEAR(leftRear.x, -c.halfWidth, 1e-5f) << c.text;
    EXPECT_NEAR(leftRear.z, c.halfHeight, 1e-5f) << c.text;
  }
}

TEST_F(PreviewRendererTest, ACarWithoutAMeshDoesNotShowThePreviousCar) {
  LoadPreviewCar(r_, Car("Arrow"), 0);
  ASSERT_EQ(Frame().size(), 8u);
  // The load still counts as done without a mesh, so previewReady alone does not say that a car is
  // visible. Both the mesh and the texture of the Arrow have to be dropped.
  LoadPreviewCar(r_, Car("Nothing"), 0);
  EXPECT_TRUE(r_.previewReady);
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(r_.bodyTexture, 0) << "no Nothing.png";
}

TEST_F(PreviewRendererTest, CarNamesAreMatchedWithoutRegardToLetterCase) {
  LoadPreviewCar(r_, app_ / "cars" / "ARROW", 0);
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 8u);
  // The recorded name is spelled as on disk, not as it was asked for.
  EXPECT_EQ(TextureFile(draws[1].state.textures[0]), "Arrow.png");
}

TEST_F(PreviewRendererTest, APlainOrScrambledCarIsShownAndItsFileNeverWritten) {
  const fs::path file = Car("Arrow.x");
  std::vector<uint8_t> plain = Bytes(file);
  // Relies on ScrambleInPlace undoing itself: the same call that scrambles a plain mesh has to
  // make a scrambled one plain, which the next line asserts. The test thus gets both forms
  // whichever one is shipped.
  if (!mesh::IsPlainMesh(plain)) mesh::ScrambleInPlace(plain);
  ASSERT_TRUE(mesh::IsPlainMesh(plain));
  std::vector<uint8_t> scrambled = plain;
  mesh::ScrambleInPlace(scrambled);

  struct Case {
    const char* before;
    const std::vector<uint8_t>* bytes;
  };
  const Case cases[] = {{"plain", &plain}, {"scrambled", &scrambled}};
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::WriteFileBytes(file, *c.bytes));
    // Loaded twice, so that a first load which changed the file would also be caught by what the
    // second one shows.
    for (int load = 0; load < 2; ++load) {
      LoadPreviewCar(r_, Car("Arrow"), 0);
      EXPECT_EQ(Frame().size(), 8u) << c.before << " load " << load;
      EXPECT_EQ(Bytes(file), *c.bytes) << c.before << " load " << load << ": the file is only read";
    }
  }
}

TEST_F(PreviewRendererTest, ALostDeviceSkipsFramesThenComesBackWithItsStates) {
  LoadPreviewCar(r_, Car("Arrow"), 0);
  ASSERT_TRUE(gfx::SimulateLostDevice(*r_.device, true));
  EXPECT_FALSE(RenderPreviewFrame(r_));
  // A second skipped frame shows that a failed try does not end the lost state by itself.
  EXPECT_FALSE(RenderPreviewFrame(r_));
  gfx::SimulateLostDevice(*r_.device, false);
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 8u);
  // Draw 1 is the body, which uses the reflection stage, so its state covers that stage as well as
  // the light and the ambient colour.
  const auto& s = draws[1].state;
  EXPECT_EQ(s.ambient, 0x00444444u) << "fixed states are set again after the reset";
  EXPECT_TRUE(s.lightEnabled);
  EXPECT_TRUE(s.stages[1].texGenReflection);
  EXPECT_NEAR(s.transforms[static_cast<size_t>(gfx::TransformKind::Projection)].m[0][0],
              r_.projection.m[0][0], 1e-6f);
}

TEST_F(PreviewRendererTest, ReleaseDropsTheCarAndTheDevice) {
  LoadPreviewCar(r_, Car("Arrow"), 0);
  ReleasePreview(r_);
  EXPECT_FALSE(r_.previewReady);
  EXPECT_EQ(r_.device, nullptr);
  EXPECT_EQ(r_.mesh, 0);
  EXPECT_EQ(r_.bodyTexture + r_.driverTexture + r_.reflectionTexture, 0);
  // With the device gone, drawing has to return false instead of reaching through the null
  // pointer.
  EXPECT_FALSE(RenderPreviewFrame(r_));
  ReleasePreview(r_);  // twice is harmless
}

TEST_F(PreviewRendererTest, WithoutADeviceNothingIsShownAndNothingFails) {
  // A renderer of its own, since r_ already got its device in SetUp.
  PreviewRenderer r;
  r.appFolder = app_;
  // The exception has to be caught inside CreatePreviewDevice; if it came through, the test would
  // fail there.
  r.makeDevice = [](int, int) -> std::unique_ptr<gfx::Device> { throw std::runtime_error("no GL"); };
  CreatePreviewDevice(r, 256, 192);
  LoadPreviewCar(r, Car("Arrow"), 0);
  EXPECT_FALSE(r.previewReady);
  EXPECT_FALSE(RenderPreviewFrame(r));
  // Relies on the shipped Arrow.x being scrambled: it must still be so after the load.
  EXPECT_FALSE(mesh::IsPlainMesh(Bytes(Car("Arrow.x"))));
}

}  // namespace
}  // namespace dravo::launcher
