#include "shared/mesh_scramble.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dravo::mesh {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
// A plain-looking mesh text of the given length: "xof 0303txt 0032" and filler.
std::vector<uint8_t> PlainMesh(size_t size) {
  std::string text = "xof 0303txt 0032\n";
  for (size_t i = 0; text.size() < size; ++i) text += static_cast<char>('a' + i % 26);
  text.resize(size);
  return {text.begin(), text.end()};
}

class MeshScrambleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dravo_scramble_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "car.x";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, file_;
};

TEST(MeshScramble, PositionsAreStrictlyIncreasingFromTheFirstByte) {
  EXPECT_EQ(ScramblePositions.front(), 0);
  for (size_t i = 1; i < ScramblePositions.size(); ++i)
    EXPECT_LT(ScramblePositions[i - 1], ScramblePositions[i]) << i;
  EXPECT_EQ(MinimumMeshFileSize, ScramblePositions.back() + 1u);
  EXPECT_NE(ScrambleKey, 0);
}

TEST(MeshScramble, BytesRoundTripAndOnlyThePositionsChange) {
  const auto plain = PlainMesh(1200);
  auto bytes = plain;
  ASSERT_TRUE(ScrambleInPlace(bytes));
  EXPECT_FALSE(IsPlainMesh(bytes));
  size_t changed = 0;
  for (size_t i = 0; i < bytes.size(); ++i) changed += bytes[i] != plain[i];
  EXPECT_EQ(changed, 256u);
  EXPECT_TRUE(std::equal(bytes.begin() + MinimumMeshFileSize, bytes.end(),
                         plain.begin() + MinimumMeshFileSize));
  ASSERT_TRUE(ScrambleInPlace(bytes));
  EXPECT_EQ(bytes, plain);
}

TEST(MeshScramble, TooShortBufferIsLeftAlone) {
  auto bytes = PlainMesh(MinimumMeshFileSize - 1);
  const auto before = bytes;
  EXPECT_FALSE(ScrambleInPlace(bytes));
  EXPECT_EQ(bytes, before);
}

TEST_F(MeshScrambleFile, PlainFileLoadsAndIsScrambledAfterwardsAndAgainOnTheNextLoad) {
  const auto plain = PlainMesh(1000);
  WriteAll(file_, plain);
  auto loader = [](const fs::path& p) { return ReadAll(p); };

  EXPECT_EQ(LoadCarMesh(file_, loader), plain);
  const auto scrambled = ReadAll(file_);
  auto expected = plain;
  ScrambleInPlace(expected);
  EXPECT_EQ(scrambled, expected);

  EXPECT_EQ(LoadCarMesh(file_, loader), plain);
  EXPECT_EQ(ReadAll(file_), scrambled);
}

TEST_F(MeshScrambleFile, FailedLoadStillLeavesTheFileScrambled) {
  const auto plain = PlainMesh(MinimumMeshFileSize);  // exactly long enough
  auto scrambled = plain;
  ScrambleInPlace(scrambled);
  WriteAll(file_, scrambled);
  std::vector<uint8_t> seen;
  EXPECT_THROW(LoadCarMesh(file_,
                           [&](const fs::path& p) -> int {
                             seen = ReadAll(p);
                             throw std::runtime_error("bad mesh");
                           }),
               std::runtime_error);
  EXPECT_EQ(seen, plain);
  EXPECT_EQ(ReadAll(file_), scrambled);
}

TEST_F(MeshScrambleFile, ShortOrMissingFileFailsWithoutTouchingIt) {
  const auto shortFile = PlainMesh(MinimumMeshFileSize - 1);
  WriteAll(file_, shortFile);
  bool loaded = false;
  auto loader = [&](const fs::path&) { return loaded = true; };
  EXPECT_THROW(LoadCarMesh(file_, loader), std::runtime_error);
  EXPECT_EQ(ReadAll(file_), shortFile);
  EXPECT_THROW(LoadCarMesh(dir_ / "missing.x", loader), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir_ / "missing.x"));
  EXPECT_THROW(LoadCarMesh(dir_, loader), std::runtime_error);  // a folder cannot be written back
  EXPECT_FALSE(loaded);
}

}  // namespace
}  // namespace dravo::mesh
