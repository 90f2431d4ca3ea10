// Whole-file replacement that never leaves a half-written file, and in-place
// overwrites of a few bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <set>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/files.h"

namespace dravo::platform {
namespace {

namespace fs = std::filesystem;

// Copies the characters without a terminator, so "new\r\n" becomes five bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Every test starts with one known file, Kesh.ini, in a folder of its own, so a changed text or an
// extra entry can be traced to the call under test.
class SafeWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/dravo_safe_write_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    file_ = root_ / "Kesh.ini";
    ASSERT_TRUE(WriteFileBytes(file_, Bytes("the old settings, all of them\r\n")));
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have made the folder read-only, and its entries cannot be deleted until the owner
    // may write to it again.
    fs::permissions(root_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  std::string Text(const fs::path& path) {
    auto bytes = ReadFileBytes(path);
    // The marker stands in for a failed read, so a comparison fails with a readable message and an
    // empty optional is not dereferenced.
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<unreadable>";
  }
  // Counts the direct entries, folders and hidden names included, so a leftover temporary file
  // shows up whatever it is called.
  size_t Entries() { return static_cast<size_t>(std::distance(fs::directory_iterator(root_), {})); }
  fs::path root_, file_;
};

TEST_F(SafeWrite, ReplacesTheWholeFileAndLeavesNothingBeside) {
  ASSERT_TRUE(WriteFileAtomically(file_, Bytes("new\r\n")));
  EXPECT_EQ(Text(file_), "new\r\n");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeWrite, CreatesAMissingFile) {
  ASSERT_TRUE(WriteFileAtomically(root_ / "race.ini", Bytes("x")));
  EXPECT_EQ(Text(root_ / "race.ini"), "x");
}

TEST_F(SafeWrite, AnotherWritersTemporaryFileIsNeverTakenForOurs) {
  // A file of the name an older version used for its temporary files (a
  // second program may be writing it right now): left as it is.
  ASSERT_TRUE(WriteFileBytes(root_ / "Kesh.ini.new", Bytes("half writ")));
  ASSERT_TRUE(WriteFileAtomically(file_, Bytes("whole\r\n")));
  EXPECT_EQ(Text(file_), "whole\r\n");
  EXPECT_EQ(Text(root_ / "Kesh.ini.new"), "half writ");
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(SafeWrite, ANameAtTheFileSystemsLimitIsWrittenToo) {
  // With a NAME_MAX of 255 this is 247 + 6 = 253 characters. Only two are left, so a temporary
  // name made by adding a longer suffix to the target's name would be too long.
  const std::string name = std::string(NAME_MAX - 8, 'g') + ".ghost";  // 253 characters
  ASSERT_TRUE(WriteFileAtomically(root_ / name, Bytes("lap")));
  EXPECT_EQ(Text(root_ / name), "lap");
  // The second write takes the path where the target already exists, again at the length limit.
  ASSERT_TRUE(WriteFileAtomically(root_ / name, Bytes("faster lap")));
  EXPECT_EQ(Text(root_ / name), "faster lap");
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(SafeWrite, ANewFileIsWrittenOnlyUnderAFreeName) {
  // Free: written whole, nothing beside it.
  ASSERT_TRUE(WriteNewFileAtomically(root_ / "lakeside.race_map", Bytes("track")));
  EXPECT_EQ(Text(root_ / "lakeside.race_map"), "track");
  // Taken, by a file or a folder: refused as existing, and what was there stays.
  fs::create_directory(root_ / "Maps");
  for (const fs::path& taken : {file_, root_ / "lakeside.race_map", root_ / "Maps"}) {
    SCOPED_TRACE(taken.string());
    const WriteResult r = WriteNewFileAtomically(taken, Bytes("sent"));
    EXPECT_FALSE(r);
    // The exact error matters: callers can tell a taken name from other write failures.
    EXPECT_EQ(r.error, std::errc::file_exists) << r.Reason();
  }
  EXPECT_EQ(Text(file_), "the old settings, all of them\r\n");
  EXPECT_EQ(Text(root_ / "lakeside.race_map"), "track");
  EXPECT_TRUE(fs::is_directory(root_ / "Maps"));
  // Kesh.ini, the new track and the Maps folder; the refused writes added nothing.
  EXPECT_EQ(Entries(), 3u);
}

// Two programs replacing the same file at the same moment, many times: the
// file always holds exactly the bytes of one whole write that reported
// success, never a mix nor a half.
TEST_F(SafeWrite, TwoWritersOfOneFileLeaveExactlyTheBytesOfOneThatSucceeded) {
  constexpr int Writes = 150;
  constexpr size_t Size = 64 * 1024;
  int pipes[2][2];
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    ASSERT_EQ(pipe(pipes[w]), 0);
    writers[w] = fork();
    if (writers[w] == 0) {
      // Each write: Size bytes of one value; a byte per write on the pipe:
      // the value when it reported success, 0 when not.
      for (int i = 0; i < Writes; ++i) {
        // Writer 0 uses the values 1 to 120 and writer 1 uses 121 to 240, so a value names its
        // writer, fits a byte and is never the 0 that reports failure. After 120 writes the values
        // repeat: i = 120 gives writer 0 the value 1 again.
        const uint8_t value = static_cast<uint8_t>(1 + w * 120 + i % 120);
        const bool ok = WriteFileAtomically(file_, std::vector<uint8_t>(Size, value)).ok();
        const uint8_t said = ok ? value : 0;
        if (write(pipes[w][1], &said, 1) != 1) _exit(2);
      }
      // _exit skips the test framework's cleanup in the child; a normal return would run TearDown
      // there and delete the folder both writers share.
      _exit(0);
    }
    // The parent must drop its write end, or the read loop below would never see the end of the
    // pipe. Doing so before the next fork also keeps the second writer from inheriting it.
    close(pipes[w][1]);
  }
  std::set<uint8_t> succeeded;
  // The pipes are drained one after the other. That cannot stall the second writer, since its 150
  // report bytes fit in the pipe's buffer.
  for (int w = 0; w < 2; ++w) {
    uint8_t said = 0;
    int failures = 0;
    while (read(pipes[w][0], &said, 1) == 1) said ? (void)succeeded.insert(said) : (void)++failures;
    close(pipes[w][0]);
    int status = 0;
    waitpid(writers[w], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0) << "writer " << w << " had writes that failed";
  }
  const auto bytes = ReadFileBytes(file_);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), Size) << "a whole write";
  // If every byte equals the first, the content comes from a single value; a mix of two writes
  // would give a lower count.
  EXPECT_EQ(std::count(bytes->begin(), bytes->end(), bytes->front()), static_cast<long>(Size)) << "one write's bytes";
  EXPECT_TRUE(succeeded.count(bytes->front())) << "a write that reported success";
  EXPECT_EQ(Entries(), 1u) << "no temporary file left behind";
}

TEST_F(SafeWrite, FailuresKeepTheOldFile) {
  // Each prepare step sets up its own obstacle just before the write; the lambdas capture nothing,
  // so they convert to plain function pointers.
  const struct {
    const char* name;
    void (*prepare)(const fs::path& root);
    const char* target;  // below the root
  } cases[] = {
      {"a folder that does not exist", [](const fs::path&) {}, "gone/Kesh.ini"},
      {"a folder in place of the file", [](const fs::path& root) { fs::create_directories(root / "race.ini"); },
       "race.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(root_);
    EXPECT_FALSE(WriteFileAtomically(root_ / c.target, Bytes("new")));
    EXPECT_EQ(Text(file_), "the old settings, all of them\r\n");
  }
  // The folder that stood in the way must survive too, not be replaced by the file.
  EXPECT_TRUE(fs::is_directory(root_ / "race.ini"));
}

TEST_F(SafeWrite, AReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  // Read and execute still allow listing and entering the folder but not adding or renaming
  // entries. Kesh.ini itself stays writable, so writing straight into it would succeed; the
  // expected failure shows that the replacement works through the folder.
  fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(WriteFileAtomically(file_, Bytes("new")));
  fs::permissions(root_, fs::perms::owner_all);
  EXPECT_EQ(Text(file_), "the old settings, all of them\r\n");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeWrite, TheNewFileKeepsThePermissionsOfTheOld) {
  ::chmod(file_.c_str(), 0600);
  ASSERT_TRUE(WriteFileAtomically(file_, Bytes("new")));
  struct stat st{};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // The mask drops the file type bits. A replacement created with ordinary default permissions
  // would usually be readable by others and fail here.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SafeWrite, OverwriteChangesOnlyTheGivenBytes) {
  // Offset 4 is just past "the ", so the three bytes land on "old" and the length stays the same.
  ASSERT_TRUE(OverwriteFileBytes(file_, 4, Bytes("NEW")));
  EXPECT_EQ(Text(file_), "the NEW settings, all of them\r\n");
}

TEST_F(SafeWrite, OverwriteNeverGrowsNorCreatesAFile) {
  // The file has 31 bytes, so three bytes from offset 29 would end at 32, one past the end. The
  // whole write is refused, and the two bytes that would have fitted are not written either.
  EXPECT_FALSE(OverwriteFileBytes(file_, fs::file_size(file_) - 2, Bytes("xyz")));
  EXPECT_EQ(Text(file_), "the old settings, all of them\r\n");
  EXPECT_FALSE(OverwriteFileBytes(root_ / "missing.race_map", 0, Bytes("x")));
  EXPECT_FALSE(fs::exists(root_ / "missing.race_map"));
  EXPECT_FALSE(OverwriteFileBytes(root_, 0, Bytes("x")));
}

}  // namespace
}  // namespace dravo::platform
