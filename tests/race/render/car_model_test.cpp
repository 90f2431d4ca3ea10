/*
 * Loads a car from generated files into a Race whose graphics device records its calls, then
 * checks what was loaded and drawn. SetUp writes the mesh, pictures and description into a
 * temporary folder and points the race at them; the fixture's tests then load, draw or release the
 * car and read calls, handles and states back through rec_. SetUp does not load the car, so a test
 * has to call LoadCar before it expects draws, and clear rec_->calls before it counts those of one
 * step. Expected positions come from small vector helpers that are themselves checked against the
 * device's matrices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "car_recording_device.h"
#include "race/render/car.h"
#include "shared/mesh_scramble.h"

namespace dravo::race {
namespace {

namespace fs = std::filesystem;

// A text .x mesh: five small triangles, each with its own inline material
// (every material used), normals and uv's, floats written with decimal points.
std::string FixtureMesh(int parts = 5) {
  std::ostringstream x;
  x << "xof 0303txt 0032\n\nMesh carMesh {\n 15;\n";
  for (int t = 0; t < 5; ++t)
    for (int k = 0; k < 3; ++k)
      x << " " << t << ".000000;" << (k == 1 ? "1.000000" : "0.000000") << ";" << (k == 2 ? "1.000000" : "0.000000")
        << ";" << (t == 4 && k == 2 ? ";\n" : ",\n");
  x << " 5;\n";
  for (int t = 0; t < 5; ++t) x << " 3;" << 3 * t << "," << 3 * t + 1 << "," << 3 * t + 2 << (t == 4 ? ";;\n" : ";,\n");
  x << " MeshMaterialList {\n  " << parts << ";\n  5;\n";
  // With parts = 4 the faces use materials 0, 1, 2, 3, 0: still five triangles, but one subset too
  // few for a car.
  for (int t = 0; t < 5; ++t) x << "  " << t % parts << (t == 4 ? ";\n" : ",\n");
  for (int m = 0; m < parts; ++m)
    x << "  Material part" << m << " {\n   0.800000;0.800000;0.800000;1.000000;;\n   10.000000;\n"
      << "   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n  }\n";
  x << " }\n MeshNormals {\n  1;\n  0.000000;0.000000;-1.000000;;\n  5;\n";
  for (int t = 0; t < 5; ++t) x << "  3;0,0,0" << (t == 4 ? ";;\n" : ";,\n");
  x << " }\n MeshTextureCoords {\n  15;\n";
  for (int i = 0; i < 15; ++i) x << "  0.500000;0.250000;" << (i == 14 ? ";\n" : ",\n");
  x << " }\n}\n";
  return x.str();
}

class CarModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = fs::temp_directory_path() /
           ("dravo_car_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(app_);
    fs::create_directories(app_ / "Cars");
    fs::create_directories(app_ / "Texture" / "Town");
    const std::string mesh = FixtureMesh();
    // LoadCar is expected to refuse a mesh file that is too short, so a fixture below the limit
    // would make the other tests fail for the wrong reason.
    ASSERT_GT(mesh.size(), mesh::MinimumMeshFileSize);
    std::ofstream(app_ / "Cars" / "spider.x", std::ios::binary) << mesh;
    // The case of the names differs from spider.x on purpose, so the lookup has to ignore case
    // even on a file system that does not. The contents need not be real pictures, since the
    // recording device keeps the path.
    std::ofstream(app_ / "Cars" / "Spider.PNG") << "png";
    std::ofstream(app_ / "Cars" / "driver.png") << "png";
    std::ofstream(app_ / "Texture" / "Town" / "Blick.jpg") << "jpg";
    // Keys in mixed case, with and without a space after the comma, and one line with a space
    // before it that must not be taken as the height.
    WriteDescription("Radius, 0.05\r\nwidth,0.3\r\nHEIGHT , 9\r\nHeight, 0.5\r\n");

    race_.platform.appFolder = app_;
    race_.settings.carPath = app_ / "Cars" / "spider.x";
    race_.settings.CarType = 1;
    race_.track.TextureFolder = app_ / "Texture" / "Town";
    auto device = std::make_unique<testing::RecordingGfxDevice>();
    // The race owns the device; this plain pointer stays good until race_.graphics.device is
    // replaced, which happens when SetUp runs again.
    rec_ = device.get();
    race_.graphics.device = std::move(device);
    race_.graphics.FontTexture = 77;
  }
  void TearDown() override { fs::remove_all(app_); }
  void WriteDescription(const std::string& text) { std::ofstream(app_ / "Cars" / "spider.ini", std::ios::binary) << text; }

  fs::path app_;
  Race race_;
  testing::RecordingGfxDevice* rec_ = nullptr;
};

// The position in the array is the role and the value is the mesh subset: body, second body,
// lights, wheels, driver. For type 2 the lights are subset 2, for the others subset 3. Type 0 gets
// the common order too.
TEST(CarParts, CarTypeTwoHasItsOwnSubsetOrder) {
  using P = std::array<int16_t, 5>;
  EXPECT_EQ(CarPartsFor(2), (P{4, 3, 2, 1, 0}));
  for (int16_t type : {1, 3, 0}) EXPECT_EQ(CarPartsFor(type), (P{0, 4, 3, 2, 1})) << type;
}

TEST_F(CarModelTest, LoadReadsEveryFileAndNeverWritesTheMesh) {
  auto bytesOf = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string plain = bytesOf(race_.settings.carPath);
  LoadCar(race_);
  const CarModel& c = race_.carModel;
  EXPECT_FLOAT_EQ(c.Width, 0.3f);
  EXPECT_FLOAT_EQ(c.Height, 0.5f);  // "HEIGHT , 9" is not a "height," line
  EXPECT_FLOAT_EQ(c.Radius, 0.05f);
  // A handle of 0 stands for no mesh, so the lookup in the next line would be pointless without
  // this check.
  ASSERT_NE(c.Mesh, 0);
  EXPECT_EQ(rec_->meshes[c.Mesh].subsetCount, 5u);
  EXPECT_EQ(rec_->textures[c.SkinTexture].filename(), "Spider.PNG");
  EXPECT_EQ(rec_->textures[c.DriverTexture].filename(), "driver.png");
  EXPECT_EQ(rec_->textures[c.ReflectionTexture].filename(), "Blick.jpg");

  EXPECT_EQ(bytesOf(race_.settings.carPath), plain) << "the file is read, never written";
  // The same mesh scrambled on disk, as the game ships it, loads the same.
  std::vector<uint8_t> scrambled(plain.begin(), plain.end());
  // The scrambled bytes replace the file, and the later comparison expects them unchanged on disk,
  // so LoadCar has to unscramble its copy in memory.
  ASSERT_TRUE(mesh::ScrambleInPlace(scrambled));
  std::ofstream(race_.settings.carPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(scrambled.data()), static_cast<std::streamsize>(scrambled.size()));
  ReleaseCar(race_);
  LoadCar(race_);
  ASSERT_NE(race_.carModel.Mesh, 0);
  EXPECT_EQ(rec_->meshes[race_.carModel.Mesh].subsetCount, 5u);
  EXPECT_EQ(bytesOf(race_.settings.carPath), std::string(scrambled.begin(), scrambled.end()));

  // Shadow quad: a strip of four corners cut from the font texture.
  const auto& shadow = rec_->buffers.at(race_.graphics.ShadowBuffer);
  // Four corners make a strip of two triangles. Their x and z are in the car's frame, and the quad
  // reaches a little further back than forward in z: -0.96 against 0.8.
  ASSERT_EQ(shadow.size(), 4u);
  EXPECT_FLOAT_EQ(shadow[0].x, -0.44f);
  EXPECT_FLOAT_EQ(shadow[0].z, -0.96f);
  EXPECT_FLOAT_EQ(shadow[1].z, 0.8f);
  EXPECT_FLOAT_EQ(shadow[3].x, 0.44f);
  EXPECT_FLOAT_EQ(shadow[3].u, 0.99f);
  EXPECT_FLOAT_EQ(shadow[3].v, 0.985f);
  EXPECT_EQ(shadow[2].diffuse, 0u);

  // Light 0 on with white diffuse and ambient; the normal material is set.
  EXPECT_FALSE(rec_->CallsNamed("EnableLight").empty());
  EXPECT_TRUE(rec_->CallsNamed("EnableLight").back().on);
  EXPECT_FLOAT_EQ(rec_->CallsNamed("SetLight").back().light.ambient.g, 1.0f);
  EXPECT_FLOAT_EQ(rec_->material.ambient.r, 0.3f);
}

TEST_F(CarModelTest, MissingOrBrokenCarFilesFailTheLoad) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
  } cases[] = {
      {"mesh", [&] { fs::remove(app_ / "Cars" / "spider.x"); }},
      {"short mesh", [&] { std::ofstream(app_ / "Cars" / "spider.x", std::ios::binary) << "xof 0303txt 0032\n"; }},
      {"four parts", [&] { std::ofstream(app_ / "Cars" / "spider.x", std::ios::binary) << FixtureMesh(4); }},
      {"skin", [&] { fs::remove(app_ / "Cars" / "Spider.PNG"); }},
      {"driver", [&] { fs::remove(app_ / "Cars" / "driver.png"); }},
      {"reflection", [&] { fs::remove(app_ / "Texture" / "Town" / "Blick.jpg"); }},
      {"description", [&] { fs::remove(app_ / "Cars" / "spider.ini"); }},
      {"width", [&] { WriteDescription("Height,0.5\r\nRadius,0.05\r\n"); }},
      {"height", [&] { WriteDescription("Width,0.3\r\nRadius,0.05\r\n"); }},
      {"radius", [&] { WriteDescription("Width,0.3\r\nHeight,0.5\r\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework has already run SetUp once. Running the pair by hand gives each case a
    // complete folder and a new device, so just the one broken file can cause the failure.
    TearDown();
    SetUp();
    c.breakIt();
    EXPECT_THROW(LoadCar(race_), std::exception);
    // race_ lives on through all the cases, so whatever a failed load left in the model is
    // released while the device that made it still exists.
    ReleaseCar(race_);
  }
}

// Independent vector helpers: the device's row-vector rotations.
gfx::Vec3 RotX(gfx::Vec3 v, float a) {
  return {v.x, v.y * std::cos(a) - v.z * std::sin(a), v.y * std::sin(a) + v.z * std::cos(a)};
}
// A positive angle turns +x towards -z: a quarter turn takes (1, 0, 0) to (0, 0, -1).
gfx::Vec3 RotY(gfx::Vec3 v, float a) {
  return {v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a)};
}
// A positive angle turns +x towards +y: a quarter turn takes (1, 0, 0) to (0, 1, 0).
gfx::Vec3 RotZ(gfx::Vec3 v, float a) {
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z};
}
gfx::Vec3 Add(gfx::Vec3 v, gfx::Vec3 d) { return {v.x + d.x, v.y + d.y, v.z + d.z}; }
// Compares where a point lands instead of the matrix elements, so the expected value can be built
// step by step with the helpers. The tolerance leaves room for float rounding.
void ExpectPoint(const gfx::Matrix& m, gfx::Vec3 model, gfx::Vec3 expected) {
  const gfx::Vec3 got = gfx::TransformCoord(m, model);
  EXPECT_NEAR(got.x, expected.x, 1e-5);
  EXPECT_NEAR(got.y, expected.y, 1e-5);
  EXPECT_NEAR(got.z, expected.z, 1e-5);
}

TEST(CarRotations, TestHelpersMatchTheDeviceMatrices) {
  // Three different coordinates, none of them zero, so a swapped axis or a wrong sign changes the
  // result.
  const gfx::Vec3 p{0.3f, -0.7f, 1.1f};
  ExpectPoint(gfx::MatrixRotationX(0.4f), p, RotX(p, 0.4f));
  ExpectPoint(gfx::MatrixRotationY(0.4f), p, RotY(p, 0.4f));
  ExpectPoint(gfx::MatrixRotationZ(0.4f), p, RotZ(p, 0.4f));
}

TEST_F(CarModelTest, DrawPlacesBodyAndWheelsInTheCarViewInOrder) {
  race_.settings.CarType = 2;
  LoadCar(race_);
  CarState& car = race_.car;
  // Every angle below has its own value, so a mix-up such as front spin used on a rear wheel moves
  // a checked point.
  car.Heading = 1.0f;
  race_.camera.CameraYaw = 0.3f;
  car.Pitch = 0.2f;
  car.Roll = -0.1f;
  car.Steer = 0.25f;
  car.WheelSpinFront = 0.6f;
  car.WheelSpinRear = 0.9f;
  car.Speed = 0.5f;
  // Drops the calls made while loading, so that front() and the draw count below belong to this
  // DrawCar.
  rec_->calls.clear();
  DrawCar(race_);

  // The camera's turn is taken off the heading in the world matrix, 1.0 - 0.3 = 0.7, and the car
  // view itself does not turn.
  const float yaw = 1.0f - 0.3f;
  const auto draws = rec_->CallsNamed("DrawSubset");
  ASSERT_EQ(draws.size(), 8u);
  // Subsets by role for car type 2: driver 0, lights 2, body 4, second body 3, wheels 1.
  const int subsets[8] = {0, 2, 4, 3, 1, 1, 1, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(draws[i].b, subsets[i]) << i;
  const auto& c = race_.carModel;
  EXPECT_EQ(draws[0].c, c.DriverTexture);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(draws[i].c, c.SkinTexture) << i;

  // Body: shifted by half the car length, rolled, pitched, lifted, turned.
  const gfx::Vec3 p{0.1f, 0.2f, -0.3f};
  // Read from the inside out: shift by 0.4 in z, roll by 1.5 * -0.1 = -0.15, pitch by 0.5 * 0.2 =
  // 0.1, lift by 0.05, then turn by the yaw. Another order would put the point elsewhere.
  gfx::Vec3 body = RotY(Add(RotX(RotZ(Add(p, {0, 0, 0.4f}), 1.5f * -0.1f), 0.5f * 0.2f), {0, 0.05f, 0}), yaw);
  for (int i = 0; i < 4; ++i) ExpectPoint(draws[i].matrix, p, body);

  // Reflection on stage 1 added, with blending, only for the two body parts.
  for (int i = 0; i < 8; ++i) {
    const bool bodyPart = i == 2 || i == 3;
    EXPECT_EQ(draws[i].on, bodyPart) << i;
    EXPECT_EQ(draws[i].stage.colourOp == gfx::TextureOp::Add, bodyPart) << i;
  }
  // The stage has to be switched off again, or whatever is drawn next would get the reflection as
  // well.
  EXPECT_EQ(rec_->GetTextureStage(1).colourOp, gfx::TextureOp::Disable);
  // One draw adds 0.03 times the speed: 0.03 * 0.5 = 0.015.
  EXPECT_FLOAT_EQ(c.ReflectionOffset, 0.015f);
  // Transforming the origin reads out the shift alone: the camera yaw moves the reflection
  // sideways and the offset moves it along.
  ExpectPoint(rec_->GetTransform(gfx::TransformKind::Texture1), {0, 0, 0}, {1.2732f * 0.3f, 0.015f, 0});

  // Wheels: left rear at (-W/2, R, L/2), spun; right rear mirrored W to the right;
  // fronts H further forward (towards -z), steered.
  auto wheel = [&](gfx::Vec3 local) { return RotY(Add(local, {-0.15f, 0.05f, 0.4f}), yaw); };
  ExpectPoint(draws[4].matrix, p, wheel(RotX(p, 0.9f)));
  // Negating x and y is a half turn about z, which shows the wheel's other side outwards; the 0.3
  // is the full Width, from the left wheel to the right one.
  ExpectPoint(draws[5].matrix, p, wheel(RotX(Add({-p.x, -p.y, p.z}, {0.3f, 0, 0}), 0.9f)));
  // The half turn applied in the next line reverses rotations about x and y. Spin and steering are
  // therefore negated first, and the right front wheel ends up rolling and steering the same way
  // as the left one.
  const gfx::Vec3 rf = RotY(RotX(p, -0.6f), -0.25f);
  ExpectPoint(draws[6].matrix, p, wheel(Add({-rf.x, -rf.y, rf.z}, {0.3f, 0, -0.5f})));
  ExpectPoint(draws[7].matrix, p, wheel(Add(RotY(RotX(p, 0.6f), 0.25f), {0, 0, -0.5f})));

  // The car view, lighting on while drawing and off afterwards, world left at the yaw.
  const auto view = rec_->CallsNamed("SetTransform").front();
  EXPECT_EQ(view.a, static_cast<int>(gfx::TransformKind::View));
  // The point (0, 0.5, 1.5) becomes the origin of the view, so that is where the eye stands.
  ExpectPoint(view.matrix, {0, 0.5f, 1.5f}, {0, 0, 0});
  EXPECT_TRUE(rec_->CallsNamed("SetLighting").front().on);
  EXPECT_FALSE(rec_->lighting);
  ExpectPoint(rec_->GetTransform(gfx::TransformKind::World), p, RotY(p, yaw));
  const auto light = rec_->CallsNamed("SetLight").back().light;
  // The light turns with the camera: at yaw 0 it would point along (-1, -0.5, 0), down and towards
  // -x.
  EXPECT_NEAR(light.direction.x, -std::cos(0.3f), 1e-6);
  EXPECT_NEAR(light.direction.y, -0.5f, 1e-6);
  EXPECT_NEAR(light.direction.z, -std::sin(0.3f), 1e-6);
}

TEST_F(CarModelTest, BrakeLightsGlowRedAndOnlyTheLightsChange) {
  LoadCar(race_);
  for (bool brake : {false, true}) {
    race_.car.BrakeLights = brake;
    rec_->calls.clear();
    DrawCar(race_);
    const auto draws = rec_->CallsNamed("DrawSubset");
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ(draws[1].b, 3);  // lights subset of car type 1
    EXPECT_FLOAT_EQ(draws[1].material.ambient.r, brake ? 1.0f : 0.3f);
    EXPECT_FLOAT_EQ(draws[1].material.ambient.g, 0.3f);
    // Draws 2 to 7 come after the lights, so they also show that the normal material is put back
    // before the body and wheels.
    for (int i : {0, 2, 3, 4, 5, 6, 7}) EXPECT_FLOAT_EQ(draws[i].material.ambient.r, 0.3f) << i;
    EXPECT_FLOAT_EQ(draws[1].material.diffuse.r, 0.5f);
  }
}

TEST_F(CarModelTest, ReflectionScrollsOnlyWhileMoving) {
  LoadCar(race_);
  race_.car.Speed = 0;
  DrawCar(race_);
  DrawCar(race_);
  // An exact comparison is right here, as adding nothing to 0 leaves no rounding.
  EXPECT_EQ(race_.carModel.ReflectionOffset, 0.0f);
  race_.car.Speed = 1.0f;
  DrawCar(race_);
  DrawCar(race_);
  // Two draws at speed 1 add 0.03 each.
  EXPECT_FLOAT_EQ(race_.carModel.ReflectionOffset, 0.06f);
}

TEST_F(CarModelTest, ShadowIsDrawnAwayFromTheLightWithTheFontTexture) {
  LoadCar(race_);
  race_.camera.CameraYaw = 0.5f;
  // Heading and camera yaw are equal, so the car's own yaw on screen is 0 while the light is still
  // turned by 0.5.
  race_.car.Heading = 0.5f;
  DrawCar(race_);
  // Cleared between the two calls, so the one Draw found below is the shadow's.
  rec_->calls.clear();
  DrawCarShadow(race_);
  const auto draws = rec_->CallsNamed("Draw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].a, static_cast<int>(gfx::Primitive::TriangleStrip));
  EXPECT_EQ(draws[0].b, race_.graphics.ShadowBuffer);
  // Two triangles, from the four corners of the strip.
  EXPECT_EQ(draws[0].d, 2);
  EXPECT_TRUE(draws[0].on);
  EXPECT_EQ(rec_->boundTextures[0], 77);
  // The view moves the shadow by -0.2 (cos, 0, sin) of the camera yaw: the
  // point 0.2 (cos, 0, sin) lands where the car view puts the origin.
  const gfx::Vec3 p{0.2f * std::cos(0.5f), 0, 0.2f * std::sin(0.5f)};
  ExpectPoint(rec_->GetTransform(gfx::TransformKind::View), p,
              gfx::TransformCoord(race_.carModel.CarView, {0, 0, 0}));
}

TEST_F(CarModelTest, ReleaseFreesMeshAndTexturesAndNothingIsDrawnAfterwards) {
  LoadCar(race_);
  const int before = rec_->released;
  ReleaseCar(race_);
  // The mesh and the skin, driver and reflection textures make four. The font texture was set by
  // the fixture and is not the car's to release.
  EXPECT_EQ(rec_->released - before, 4);
  EXPECT_TRUE(rec_->meshes.empty());
  rec_->calls.clear();
  DrawCar(race_);
  // Drawing and releasing must both cope with a model that is already empty; ReleaseCar also runs
  // after failed loads.
  ReleaseCar(race_);
  EXPECT_TRUE(rec_->CallsNamed("DrawSubset").empty());
}

}  // namespace
}  // namespace dravo::race

namespace dravo::race {
namespace {

TEST_F(CarModelTest, FixedStateIsSetAgainAfterADeviceResetOnlyOnceTheCarIsLoaded) {
  ApplyCarFixedState(race_);  // no car yet: nothing to set
  EXPECT_TRUE(rec_->CallsNamed("SetLight").empty());
  LoadCar(race_);
  // A reset stands for the device losing its light and material, which LoadCar had set and nobody
  // else would restore.
  race_.graphics.device->Reset();
  // Without this the SetLight and EnableLight calls from LoadCar would be counted too, and the
  // sizes of 1 below would not hold.
  rec_->calls.clear();
  ApplyCarFixedState(race_);
  const auto light = rec_->CallsNamed("SetLight");
  ASSERT_EQ(light.size(), 1u);
  EXPECT_FLOAT_EQ(light[0].light.diffuse.b, 1.0f);
  EXPECT_FLOAT_EQ(light[0].light.specular.r, 0.0f);
  ASSERT_EQ(rec_->CallsNamed("EnableLight").size(), 1u);
  EXPECT_TRUE(rec_->CallsNamed("EnableLight")[0].on);
  EXPECT_FLOAT_EQ(rec_->material.diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(rec_->material.ambient.b, 0.3f);
}

}  // namespace
}  // namespace dravo::race
