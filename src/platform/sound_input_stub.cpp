// Placeholder until the sound and keyboard layers are built; removed by the real implementation.
#include <stdexcept>

#include "platform/keyboard.h"
#include "platform/sound.h"

namespace dravo {
namespace platform {
bool SdlKeyboard::IsDown(uint8_t) { return false; }
int ScancodeForVirtualKey(uint8_t) { return 0; }
}  // namespace platform
namespace sound {
std::unique_ptr<Device> CreateOpenAlDevice() { throw std::runtime_error("no sound yet"); }
std::unique_ptr<Device> CreateNullDevice() { throw std::runtime_error("no sound yet"); }
}  // namespace sound
}  // namespace dravo
