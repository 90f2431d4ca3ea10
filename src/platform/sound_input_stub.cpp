// Placeholder until the keyboard layer is built; removed by the real implementation.
#include "platform/keyboard.h"

namespace dravo::platform {
bool SdlKeyboard::IsDown(uint8_t) { return false; }
int ScancodeForVirtualKey(uint8_t) { return 0; }
}  // namespace dravo::platform
