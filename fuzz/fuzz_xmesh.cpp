// Fuzzes the DirectX .x mesh reader with the bytes as a mesh file's contents:
// it must either return a consistent mesh or throw, never crash or read out
// of bounds.
#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/formats/xmesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dravo::gfx::MeshData mesh = dravo::gfx::ParseXMesh(std::span<const uint8_t>(data, size), "fuzz.x");
    // Every index must name a vertex and every face a subset.
    for (uint32_t i : mesh.indices)
      if (i >= mesh.vertices.size()) __builtin_trap();
    if (mesh.faceSubset.size() * 3 != mesh.indices.size()) __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
