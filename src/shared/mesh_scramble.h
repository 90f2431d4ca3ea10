// Car mesh files are kept on disk with 256 of their bytes scrambled (XOR with
// one key byte at fixed positions). A plain .x file starts with "x"; a
// scrambled one never does, so the first byte tells the two apart. Every
// program that loads a car unscrambles the file in place, loads it and
// scrambles it again, so after any load the file on disk is scrambled.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <utility>

namespace dravo::mesh {

inline constexpr uint8_t ScrambleKey = 0x5B;
// Strictly increasing byte offsets, the first one 0.
extern const std::array<uint16_t, 256> ScramblePositions;
// A car file must be longer than the last scrambled position.
inline constexpr size_t MinimumMeshFileSize = 894;

inline bool IsPlainMesh(std::span<const uint8_t> bytes) { return !bytes.empty() && bytes[0] == 'x'; }

// XOR of the key at the 256 positions (its own inverse). Returns false and
// leaves the bytes untouched when they are too short to hold every position.
bool ScrambleInPlace(std::span<uint8_t> bytes);

// File forms. Both throw std::runtime_error when the file cannot be opened
// for reading and writing, is shorter than MinimumMeshFileSize, or cannot be
// written back.
void ScrambleFileInPlace(const std::filesystem::path& file);
// Unscrambles when the first byte is not "x"; returns whether it did.
bool UnscrambleFileIfScrambled(const std::filesystem::path& file);

// Unscrambles the file if needed, runs `load(file)` on the plain file and
// scrambles the file again whatever its state was before, also when `load`
// throws (its exception is passed on). Returns what `load` returns.
template <class Load>
auto LoadCarMesh(const std::filesystem::path& file, Load&& load) {
  UnscrambleFileIfScrambled(file);
  try {
    auto result = std::forward<Load>(load)(file);
    ScrambleFileInPlace(file);
    return result;
  } catch (...) {
    try {
      ScrambleFileInPlace(file);
    } catch (...) {
    }
    throw;
  }
}

}  // namespace dravo::mesh
