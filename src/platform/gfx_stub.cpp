// Placeholder until the graphics layer is built; removed by the real implementation.
#include <stdexcept>

#include "platform/gfx.h"
#include "platform/window.h"

namespace dravo {
namespace platform {
std::unique_ptr<Window> CreateSdlWindow(const char*) { return std::make_unique<NullWindow>(); }
}  // namespace platform
namespace gfx {
std::unique_ptr<Device> CreateFullscreenDevice(void*, DisplayMode) { throw std::runtime_error("no device yet"); }
std::unique_ptr<Device> CreateContextDevice(int, int) { throw std::runtime_error("no device yet"); }
std::unique_ptr<Device> CreateNullDevice(DisplayMode, bool) { throw std::runtime_error("no device yet"); }
MeshData LoadXMesh(const std::filesystem::path&) { throw std::runtime_error("no mesh loader yet"); }
}  // namespace gfx
}  // namespace dravo
