/*
 * Checks the scrambling of car mesh files, first on bytes in memory and then through files on
 * disk. ScrambleInPlace changes a fixed set of positions and undoes itself when applied again, so
 * one function serves both directions. ReadCarMesh returns the plain bytes whether the file is
 * scrambled or plain, and must do so without writing to it. The file tests therefore compare the
 * bytes on disk before and after a load, and for files that are refused they check the reason in
 * the exception.
 */
#include "shared/mesh_scramble.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dravo::mesh {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector and no error.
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
  // Matters for sizes below the 17 bytes of the header line, where the loop adds nothing and the
  // text has to be cut.
  text.resize(size);
  return {text.begin(), text.end()};
}

// Gives each test a folder named after itself, so tests running side by side do not touch each
// other's files.
class MeshScrambleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dravo_scramble_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since TearDown did not get to run
    // then.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "car.x";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, file_;
};

// Strict order also rules out duplicates. A position listed twice would be changed and changed
// back in one pass, leaving that byte plain. The last position sets the minimum size, because a
// file needs one byte more than its highest index.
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
  // Every one of the 256 positions has to end up with a different value.
  EXPECT_EQ(changed, 256u);
  EXPECT_TRUE(std::equal(bytes.begin() + MinimumMeshFileSize, bytes.end(),
                         plain.begin() + MinimumMeshFileSize));
  ASSERT_TRUE(ScrambleInPlace(bytes));
  EXPECT_EQ(bytes, plain);
}

// One byte short means that only the last position is missing. The length must be checked before
// the first change, or the buffer would be left half scrambled.
TEST(MeshScramble, TooShortBufferIsLeftAlone) {
  auto bytes = PlainMesh(MinimumMeshFileSize - 1);
  const auto before = bytes;
  EXPECT_FALSE(ScrambleInPlace(bytes));
  EXPECT_EQ(bytes, before);
}

// Runs `read` as a player would: in a child process without root's
// privileges when the test runs as root (root may write any file, which
// would hide a loader that opens the car for writing). The child's exit
// status: what `read` returns, 3 when privileges could not be dropped.
int AsPlayer(const std::function<int()>& read) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    int status = 4;
    try {
      status = read();
    } catch (...) {
      // An exception must not leave the child, which would otherwise go on running the parent's
      // tests; it becomes status 5.
      status = 5;
    }
    // _exit skips the exit handlers and the flushing of buffers copied from the parent, which
    // would print its pending output twice.
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, which no normal exit status can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(MeshScrambleFile, AReadOnlyCarLoadsForAPlayerAndStaysByteForByte) {
  struct Case {
    const char* name;
    bool scrambledOnDisk;
  };
  for (const Case& c : {Case{"a scrambled car", true}, Case{"a plain car", false}}) {
    SCOPED_TRACE(c.name);
    const auto plain = PlainMesh(1500);
    auto onDisk = plain;
    if (c.scrambledOnDisk) {
      ASSERT_TRUE(ScrambleInPlace(onDisk));
    }
    fs::remove(file_);
    WriteAll(file_, onDisk);
    // The child runs as another user and needs the execute right on the folder to reach the file
    // in it.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto written = fs::last_write_time(file_);

    EXPECT_EQ(AsPlayer([&] { return ReadCarMesh(file_) == plain ? 0 : 2; }), 0) << "the player's load";
    EXPECT_EQ(ReadCarMesh(file_), plain);
    EXPECT_EQ(ReadAll(file_), onDisk) << "the file on disk is untouched";
    // Catches a loader that unscrambles the file in place and scrambles it back, which would leave
    // equal bytes but a newer time.
    EXPECT_EQ(fs::last_write_time(file_), written);
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST_F(MeshScrambleFile, FilesThatAreNoCarFailWithTheirNameAndAreLeftAlone) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> make;  // from a free path, the file to load
    const char* why;
  };
  const Case cases[] = {
      {"one byte short",
       [](const fs::path& f) {
         WriteAll(f, PlainMesh(MinimumMeshFileSize - 1));
         return f;
       },
       "is too short"},
      {"an empty file",
       [](const fs::path& f) {
         WriteAll(f, {});
         return f;
       },
       "is too short"},
      {"larger than any car (a sparse file: refused before it is read)",
       [](const fs::path& f) {
         WriteAll(f, PlainMesh(1000));
         fs::resize_file(f, MaximumMeshFileSize + 1);
         return f;
       },
       "is too large"},
      {"missing", [](const fs::path& f) { return f; }, "cannot be opened for reading"},
      {"a folder",
       [](const fs::path& f) {
         fs::create_directory(f);
         return f;
       },
       "is not a file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case an unused path, so the missing file really is missing.
    const fs::path file = c.make(dir_ / ("case" + std::to_string(n++) + ".x"));
    const bool existed = fs::exists(file);
    // Files of 4096 bytes or more are not read back, which spares reading the sparse one; for
    // those only their existence is compared.
    const auto before = existed && fs::is_regular_file(file) && fs::file_size(file) < 4096 ? ReadAll(file)
                                                                                            : std::vector<uint8_t>{};
    try {
      ReadCarMesh(file);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(file.string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
    // A failed load must not create the missing file either.
    EXPECT_EQ(fs::exists(file), existed);
    if (!before.empty()) {
      EXPECT_EQ(ReadAll(file), before);
    }
  }
}

}  // namespace
}  // namespace dravo::mesh
