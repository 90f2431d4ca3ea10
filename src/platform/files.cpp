#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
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

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& path) {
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

// Writes all of `size` bytes, going on after short writes and interruptions.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool FsyncRetrying(int fd) {
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, const std::vector<uint8_t>& bytes) {
  if (path.filename().empty()) return false;
  fs::path temp = path;
  temp += ".new";
  // A leftover of a crashed write goes first; anything else sitting under
  // that name (a folder) cannot be removed this way and stops the write.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return false;

  // The new file keeps the permissions of the one it replaces.
  struct stat old{};
  const bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) return false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (ok && hadOld) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && FsyncRetrying(fd);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is on the disk only once the folder is flushed. The
  // file is already complete under its name, so a failure here is not one of
  // the write.
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    FsyncRetrying(dir);
    ::close(dir);
  }
  return true;
}

bool OverwriteFileBytes(const fs::path& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            offset + bytes.size() <= static_cast<uint64_t>(st.st_size) &&
            ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  ok = ok && WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && FsyncRetrying(fd);
  ok = (::close(fd) == 0) && ok;
  return ok;
}

}  // namespace dravo::platform
