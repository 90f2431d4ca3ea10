// Placeholder until the graphics, sound, window and keyboard layers are built.
#include <stdexcept>

#include "platform/gfx.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace dravo {
namespace platform {
// Ignores the key code, so polling sees each key as up.
bool SdlKeyboard::IsDown(uint8_t) { return false; }
int ScancodeForVirtualKey(uint8_t) { return 0; }
// Unlike the device creators below, this succeeds: the caller owns a NullWindow and the text
// argument is ignored.
std::unique_ptr<Window> CreateSdlWindow(const char*) { return std::make_unique<NullWindow>(); }
}  // namespace platform
namespace gfx {
// Failure is reported by exception, never by a null pointer, so a caller that wants to carry on
// must catch std::runtime_error.
std::unique_ptr<Device> CreateFullscreenDevice(void*, DisplayMode) { throw std::runtime_error("no device yet"); }
std::unique_ptr<Device> CreateContextDevice(int, int) { throw std::runtime_error("no device yet"); }
std::unique_ptr<Device> CreateNullDevice(DisplayMode, bool) { throw std::runtime_error("no device yet"); }
MeshData LoadXMesh(const std::filesystem::path&) { throw std::runtime_error("no mesh loader yet"); }
}  // namespace gfx
namespace sound {
// sound_openal.cpp defines this same function, and one program can link only one of the two
// definitions.
std::unique_ptr<Device> CreateOpenAlDevice() { throw std::runtime_error("no sound yet"); }
std::unique_ptr<Device> CreateNullDevice() { throw std::runtime_error("no sound yet"); }
}  // namespace sound
}  // namespace dravo
