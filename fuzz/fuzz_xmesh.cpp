// Fuzzes the DirectX .x mesh reader with the bytes as a mesh file: it must
// either return a consistent mesh or throw, never crash or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("dravo_fuzz_xmesh_" + std::to_string(::getpid()) + ".x");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    dravo::gfx::MeshData mesh = dravo::gfx::LoadXMesh(file);
    // Every index must name a vertex and every face a subset.
    for (uint32_t i : mesh.indices)
      if (i >= mesh.vertices.size()) __builtin_trap();
    if (mesh.faceSubset.size() * 3 != mesh.indices.size()) __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
