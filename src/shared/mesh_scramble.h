// Car mesh files are kept on disk with 256 of their bytes scrambled (XOR with
// one key byte at fixed positions). A plain .x file starts with "x"; a
// scrambled one never does, so the first byte tells the two apart. Programs
// that load a car read the file and unscramble it in memory: a car file is
// never written by a program that loads it (the shipped tree is read-only for
// players), so it stays exactly as the game-data generator wrote it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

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

// The largest car mesh file a program reads (a shipped car is a few hundred
// kilobytes); a larger one is refused before it is read.
inline constexpr size_t MaximumMeshFileSize = 32u << 20;

// Reads a car mesh file and returns its plain bytes, unscrambled in memory
// when the file is scrambled. The file is opened for reading only. Throws
// std::runtime_error ("car mesh <file> ...") when it cannot be opened or read,
// is shorter than MinimumMeshFileSize or longer than MaximumMeshFileSize.
std::vector<uint8_t> ReadCarMesh(const std::filesystem::path& file);

}  // namespace dravo::mesh
