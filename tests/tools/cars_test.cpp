// Car files: meshes the game's .x reader loads with five used subsets in the
// order of their car type, modelled in the car frame; skins, descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "cars.h"
#include "datagen_support.h"
#include "platform/gfx/gfx.h"
#include "shared/mesh_scramble.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

// Starts inside out, so the first vertex sets both ends of each axis. A subset without faces
// leaves lo at 1e9 and hi at -1e9.
struct Box {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};

// Takes the vertices through the faces, since the subset number belongs to a face: face 2 reads
// indices 6, 7 and 8.
Box SubsetBox(const gfx::MeshData& m, uint32_t subset) {
  Box b;
  for (size_t f = 0; f < m.faceSubset.size(); ++f) {
    if (m.faceSubset[f] != subset) continue;
    for (int k = 0; k < 3; ++k) {
      const auto& v = m.vertices[m.indices[3 * f + k]];
      const float p[3] = {v.x, v.y, v.z};
      for (int a = 0; a < 3; ++a) {
        b.lo[a] = std::min(b.lo[a], p[a]);
        b.hi[a] = std::max(b.hi[a], p[a]);
      }
    }
  }
  return b;
}

TEST(Cars, MeshesLoadWithFiveSubsetsInTheCarFrame) {
  for (const CarInfo& car : Cars()) {
    const auto path = GameDir() / "Cars" / (car.name + ".x");
    auto bytes = ReadBytes(path);
    // Shipped scrambled; the programs unscramble it in memory.
    ASSERT_FALSE(mesh::IsPlainMesh(bytes)) << car.name;
    // Scrambling undoes itself: run on the shipped bytes it gives back the plain text, which the
    // header check on the next line confirms.
    ASSERT_TRUE(mesh::ScrambleInPlace(bytes));
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "xof 0303txt 0032") << car.name;
    EXPECT_GE(bytes.size(), 8192u);
    // The last scramble position has to be a valid index into the file.
    EXPECT_GT(bytes.size(), static_cast<size_t>(mesh::ScramblePositions.back()));

    // LoadXMesh takes a path, so the unscrambled bytes go to a temporary folder, removed at the
    // end of each pass.
    const auto plain = FreshDir("car") / (car.name + ".x");
    WriteBytes(plain, bytes);
    gfx::MeshData m = gfx::LoadXMesh(plain);
    ASSERT_EQ(m.subsetCount, 5u) << car.name;
    for (uint32_t s = 0; s < 5; ++s)
      EXPECT_GT(std::count(m.faceSubset.begin(), m.faceSubset.end(), s), 0) << car.name << " subset " << s;

    SubsetRoles roles = RolesFor(car.carType);
    Box wheel = SubsetBox(m, static_cast<uint32_t>(roles.wheel));
    // lo + hi is twice the centre, so the wheel may sit at most 0.01 off the origin on each axis.
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(wheel.lo[a] + wheel.hi[a], 0.0f, 0.02f) << car.name << " wheel axis " << a;
    EXPECT_NEAR(wheel.hi[1], car.radius, 0.01f) << car.name;
    Box body = SubsetBox(m, static_cast<uint32_t>(roles.body));
    // The nose points to negative z: the rear axle is at z 0 and the front axle at -height.
    EXPECT_LT(body.lo[2], -car.height) << car.name << ": the nose reaches past the front axle";
    EXPECT_GT(body.hi[2], 0.0f) << car.name << ": the tail reaches past the rear axle";
    // Accepts a body from 0.03 to 0.23 wider than the car's width value.
    EXPECT_NEAR(body.hi[0] - body.lo[0], car.width + 0.13f, 0.1f) << car.name;
    EXPECT_GT(body.lo[1], -car.radius) << car.name << ": the body clears the ground";
    Box driver = SubsetBox(m, static_cast<uint32_t>(roles.driver));
    EXPECT_GT(driver.hi[1], body.lo[1]) << car.name;
    std::filesystem::remove_all(plain.parent_path());
  }
}

TEST(Cars, DescriptionsSkinsAndDriver) {
  for (const CarInfo& car : Cars()) {
    auto ini = ReadBytes(GameDir() / "Cars" / (car.name + ".ini"));
    std::istringstream in(std::string(ini.begin(), ini.end()));
    std::string line;
    std::map<std::string, float> values;
    while (std::getline(in, line)) {
      auto comma = line.find(',');
      ASSERT_NE(comma, std::string::npos) << line;
      // Each line is a name, a comma and a number. A name the file lacks reads as 0 from the map
      // below, so it fails against any nonzero value.
      values[line.substr(0, comma)] = std::stof(line.substr(comma + 1));
    }
    EXPECT_FLOAT_EQ(values["Width"], car.width);
    EXPECT_FLOAT_EQ(values["Height"], car.height);
    EXPECT_FLOAT_EQ(values["Radius"], car.radius);
    auto skin = ReadBytes(GameDir() / "Cars" / (car.name + ".png"));
    ASSERT_GT(skin.size(), 8u);
    // A PNG file has these letters in bytes 1 to 3, after one non-text byte.
    EXPECT_EQ(std::string(skin.begin() + 1, skin.begin() + 4), "PNG");
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(GameDir() / "Cars" / "Driver.png"));
  // Spider draws its subsets in the other order.
  EXPECT_EQ(RolesFor(2).driver, 0);
  EXPECT_EQ(RolesFor(2).body, 4);
  EXPECT_EQ(RolesFor(1).body, 0);
  EXPECT_EQ(RolesFor(3).wheel, 2);
}

}  // namespace
}  // namespace dravo::datagen
