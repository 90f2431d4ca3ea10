#include "platform/files.h"

#include <unistd.h>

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

}  // namespace dravo::platform
