// A scratch application folder for one fuzzing process, removed at exit.
// On /dev/shm when there is one: the launcher's safe writes flush every file
// to the disk, which costs nothing on a memory file system and would
// otherwise bound the executions per second by the disk.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace dravo::fuzz {

inline std::filesystem::path MakeScratchFolder(std::string_view target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  static fs::path folder;
  // The process id with ten digits: the folder path has the same length in
  // every run, so an input whose meaning depends on it (Kesh.ini's disguised
  // level) reproduces.
  char pid[16];
  std::snprintf(pid, sizeof pid, "%010d", static_cast<int>(::getpid()));
  folder = base / ("dravo_" + std::string(target) + "_" + pid);
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  std::atexit([] {
    std::error_code e;
    fs::remove_all(folder, e);
  });
  return folder;
}

inline void WriteBytes(const std::filesystem::path& file, const void* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  WriteBytes(file, bytes.data(), bytes.size());
}

}  // namespace dravo::fuzz
