/*
 * The loader ignores its path and throws std::runtime_error on each call.
 */
#include <stdexcept>

#include "platform/gfx.h"

namespace dravo::gfx {
MeshData LoadXMesh(const std::filesystem::path&) {
  throw std::runtime_error("graphics: no mesh loader yet");
}
}  // namespace dravo::gfx
