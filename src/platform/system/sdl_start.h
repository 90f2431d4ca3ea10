// Starting and stopping SDL's subsystems from more than one thread: the
// launcher opens its sound output on a worker thread while its controller is
// started on the main thread, and SDL's own start-up counting is not safe
// against that. Every start is paired with one stop of the same flags.
#pragma once
#include <SDL.h>

#include <initializer_list>

namespace dravo::platform {

// SDL_InitSubSystem under one lock, with SDL's signal handlers left out (the
// programs handle SIGINT and SIGTERM themselves) and `hints` (name, value)
// set first under the same lock. False when SDL refused.
struct SdlHint {
  const char* name;
  const char* value;
};
bool SdlStart(Uint32 subsystems, std::initializer_list<SdlHint> hints = {});
void SdlStop(Uint32 subsystems);

}  // namespace dravo::platform
