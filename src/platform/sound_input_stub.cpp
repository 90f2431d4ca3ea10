// Placeholder until the keyboard and OpenAL layers are built; removed by the real implementation.
#include "platform/keyboard.h"
#include "platform/sound.h"

namespace dravo {
namespace platform {
bool SdlKeyboard::IsDown(uint8_t) { return false; }
int ScancodeForVirtualKey(uint8_t) { return 0; }
}  // namespace platform
namespace sound {
std::unique_ptr<Device> CreateOpenAlDevice() { return CreateNullDevice(); }
}  // namespace sound
}  // namespace dravo
