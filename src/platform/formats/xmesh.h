// Our own reader of DirectX .x mesh files (text and binary), into one vertex
// list with triangles grouped by material.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace dravo::gfx {

// Parsed mesh from a DirectX .x file: one vertex list, triangles grouped by
// material index ("subset").
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;          // triangle list
  std::vector<uint32_t> faceSubset;       // material index per triangle
  uint32_t subsetCount = 0;               // number of materials in the file's list
                                          // (several meshes: their lists one after another)
};
// Throws std::runtime_error on a file that cannot be read or parsed.
MeshData LoadXMesh(const std::filesystem::path& path);
// The same reader over a file's bytes already in memory; `path` only names
// the file in error messages.
MeshData ParseXMesh(const std::string& data, const std::filesystem::path& path);
MeshData ParseXMesh(std::span<const uint8_t> bytes, const std::filesystem::path& path);

}  // namespace dravo::gfx
