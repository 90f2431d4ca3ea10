/*
 * Lets SDL's subsystem starts and stops run one at a time, whichever threads call them, by holding
 * one mutex shared by the whole process around both.
 */
#include "platform/system/sdl_start.h"

#include <mutex>

namespace dravo::platform {

namespace {
std::mutex& StartLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

bool SdlStart(Uint32 subsystems, std::initializer_list<SdlHint> hints) {
  std::lock_guard lock(StartLock());
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (const SdlHint& hint : hints) SDL_SetHint(hint.name, hint.value);
  return SDL_InitSubSystem(subsystems) == 0;
}

void SdlStop(Uint32 subsystems) {
  std::lock_guard lock(StartLock());
  SDL_QuitSubSystem(subsystems);
}

}  // namespace dravo::platform
