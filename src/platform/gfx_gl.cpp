/*
 * Both device factories ignore their arguments and throw std::runtime_error, so a caller never
 * gets a device or a null pointer.
 */
#include <stdexcept>

#include "platform/gfx.h"

namespace dravo::gfx {
std::unique_ptr<Device> CreateFullscreenDevice(void*, DisplayMode) {
  throw std::runtime_error("graphics: no OpenGL device yet");
}
std::unique_ptr<Device> CreateContextDevice(int, int) {
  throw std::runtime_error("graphics: no OpenGL device yet");
}
}  // namespace dravo::gfx
