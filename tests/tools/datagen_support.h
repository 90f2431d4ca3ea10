// Helpers for the game-data tests: file access and one generated folder per
// test program, made by the generator library into a temporary directory.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generate.h"

namespace dravo::datagen::dgtest {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline std::filesystem::path FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("dravo-datagen-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline Options OptionsFor(const std::filesystem::path& out) {
  Options o;
  o.out = out;
  o.data = DRAVO_DATA_DIR;
  return o;
}

// The application folder the build generated (the race and the launcher run from it).
inline std::filesystem::path GameDir() { return DRAVO_GAME_DIR; }

inline int16_t I16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}
inline int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// The tracks the game ships and the task table of the progress levels.
struct Task {
  const char* track;
  int car;  // 1..3
  int laps;
  int32_t controlTime;  // ticks
};
inline const std::vector<Task>& Tasks() {
  static const std::vector<Task> tasks = {
      {"alpine", 1, 2, 120 * 256},
      {"desert", 1, 3, 165 * 256},
      {"summer day", 2, 4, 230 * 256},
      {"frost and sun", 3, 5, 225 * 256},
  };
  return tasks;
}
inline std::vector<std::string> ShippedTracks() {
  return {"alpine", "desert", "summer day", "frost and sun", "autumn lanes", "lakeside"};
}

}  // namespace dravo::datagen::dgtest
