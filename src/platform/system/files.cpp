#include "platform/system/files.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <random>
#include <cctype>
#include <fstream>
#include <system_error>

namespace dravo::platform {

namespace fs = std::filesystem;

fs::path ApplicationFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return exe.parent_path();
}

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

std::optional<fs::path> ResolveGamePath(const fs::path& root, std::string_view relative) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : relative) {
    if (ch == '\\' || ch == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  if (!part.empty()) parts.push_back(part);
  if (parts.empty()) return std::nullopt;
  for (const auto& p : parts) {
    // No climbing out, no drive letters or stream names, no control characters.
    if (p == "." || p == "..") return std::nullopt;
    if (p.find(':') != std::string::npos) return std::nullopt;
    if (std::any_of(p.begin(), p.end(), [](unsigned char c) { return c < 32; })) return std::nullopt;
  }
  fs::path current = root;
  for (const auto& p : parts) {
    fs::path exact = current / p;
    std::error_code ec;
    if (fs::exists(exact, ec)) {
      current = exact;
      continue;
    }
    fs::path found;
    if (fs::is_directory(current, ec)) {
      for (const auto& entry : fs::directory_iterator(current, ec)) {
        if (SameIgnoringCase(entry.path().filename().string(), p)) {
          found = entry.path();
          break;
        }
      }
    }
    current = found.empty() ? exact : found;
  }
  return current;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& path, uint64_t maxBytes) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec && size > maxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // A read error (a folder opens like a file on Linux) makes the stream bad;
  // it must not pass for a short or empty file.
  std::vector<uint8_t> bytes;
  char chunk[64 * 1024];
  for (;;) {
    in.read(chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (!in) break;
    if (bytes.size() > maxBytes) return std::nullopt;  // it grew while read
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The last bytes reach the disk when the file is closed; a full disk shows only there.
  out.close();
  return !out.fail();
}

namespace {

WriteResult Failed(int error) { return WriteResult{std::error_code(error, std::generic_category())}; }
WriteResult FailedNow() { return Failed(errno != 0 ? errno : EIO); }

// Writes all of `size` bytes, going on after short writes and interruptions.
// 0, or the errno of the failure (a write that takes nothing is a full disk).
int WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int FsyncRetrying(int fd) {
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

fs::path TempPath(const fs::path& path) {
  fs::path temp = path;
  temp += ".new";
  return temp;
}

// The rename is on the disk only once the folder is flushed. The file is
// already complete under its name, so a failure here is not one of the write.
void FlushFolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    FsyncRetrying(dir);
    ::close(dir);
  }
}

// Finishes a write into the open temporary file `fd`: keeps the old file's
// permissions, flushes, closes and renames it over `path`. The temporary file
// is removed on failure. `error` is the errno of a step before (0 if none).
WriteResult FinishTemp(int fd, int error, const fs::path& temp, const fs::path& path) {
  struct stat old{};
  if (error == 0 && ::stat(path.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) error = EISDIR;
    else if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  }
  if (error == 0) error = FsyncRetrying(fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return Failed(error);
  }
  FlushFolderOf(path);
  return {};
}

// Opens a temporary file of a name no other writer uses beside `path` (see
// WriteFileAtomically), setting `temp` to it; -1 with errno set when it
// cannot be made (`path` is a folder, say).
int CreateUniqueTemp(const fs::path& path, fs::path& temp) {
  if (path.filename().empty()) {
    errno = EINVAL;
    return -1;
  }
  struct stat old{};
  if (::stat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  static std::atomic<uint32_t> counter{0};
  static const uint32_t salt = std::random_device{}();
  const std::string name = path.filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[40];
    std::snprintf(unique, sizeof unique, "%x-%x-%x", static_cast<unsigned>(::getpid()), counter++, salt + attempt);
    // A name near the file system's limit gets a temporary name of its own.
    const std::string tempName =
        name.size() + std::strlen(unique) + 6 <= NAME_MAX ? name + "." + unique + ".new" : "." + std::string(unique) + ".new";
    temp = path.parent_path() / tempName;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Opens a fresh "<name>.new" for `path`, removing a leftover first; -1 with
// errno set when it cannot be made (a folder under that name, say).
int CreateTemp(const fs::path& path, const fs::path& temp) {
  if (path.filename().empty()) {
    errno = EINVAL;
    return -1;
  }
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return -1;
  struct stat old{};
  if (::stat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

}  // namespace

WriteResult WriteFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path temp;
  int fd = CreateUniqueTemp(path, temp);
  if (fd < 0) return FailedNow();
  return FinishTemp(fd, WriteAll(fd, bytes.data(), bytes.size()), temp, path);
}

WriteResult WriteNewFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Taken already (by anything, a folder or a dangling link too): said before
  // any byte is written; the rename below decides for writers meanwhile.
  struct stat there{};
  if (::lstat(path.c_str(), &there) == 0) return Failed(EEXIST);
  fs::path temp;
  int fd = CreateUniqueTemp(path, temp);
  if (fd < 0) return FailedNow();
  int error = WriteAll(fd, bytes.data(), bytes.size());
  if (error == 0) error = FsyncRetrying(fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    // A file system without the no-replace rename: a hard link is made only
    // under a free name, too; the temporary name is then dropped.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
      error = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
  }
  ::unlink(temp.c_str());  // gone after the rename; the spare name after a link or a failure
  if (error != 0) return Failed(error);
  FlushFolderOf(path);
  return {};
}

WriteResult ReserveFileSpace(const fs::path& path, size_t size) {
  const fs::path temp = TempPath(path);
  int fd = CreateTemp(path, temp);
  if (fd < 0) return FailedNow();
  // Real zero bytes rather than a size: a file with holes takes no space.
  const std::vector<uint8_t> zeros(size, 0);
  int error = WriteAll(fd, zeros.data(), zeros.size());
  if (error == 0) error = FsyncRetrying(fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return Failed(error);
  }
  return {};
}

WriteResult WriteReservedFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  const fs::path temp = TempPath(path);
  // Only a plain file of its own, never through a link to somewhere else.
  int fd = ::open(temp.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st{};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
                  static_cast<uint64_t>(st.st_size) < bytes.size())) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return WriteFileAtomically(path, bytes);
  int error = WriteAll(fd, bytes.data(), bytes.size());
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  return FinishTemp(fd, error, temp, path);
}

WriteResult RenameOver(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return FailedNow();
  FlushFolderOf(to);
  return {};
}

WriteResult OverwriteFileBytes(const fs::path& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return FailedNow();
  struct stat st{};
  int error = 0;
  if (::fstat(fd, &st) != 0) error = errno;
  else if (!S_ISREG(st.st_mode)) error = EISDIR;
  else if (offset + bytes.size() > static_cast<uint64_t>(st.st_size)) error = EINVAL;
  else if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) error = errno;
  if (error == 0) error = WriteAll(fd, bytes.data(), bytes.size());
  if (error == 0) error = FsyncRetrying(fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error != 0 ? Failed(error) : WriteResult{};
}

}  // namespace dravo::platform
