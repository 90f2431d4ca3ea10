// The race program: runs one race on the real platform and hands back to the launcher.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/keyboard_sdl.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "race/core/race_main.h"
#include "race/core/trace.h"

int main(int, char**) {
  using namespace dravo;
  // The race never looks for a quit event: let SIGINT and SIGTERM end the
  // process as they normally do instead of turning into ignored events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  platform::SdlKeyboard keyboard;
  platform::SystemClock clock;
  platform::SystemProcessStarter starter;

  race::Race race;
  race.platform.appFolder = platform::ApplicationFolder();
  // Made inside the race's failure handling: without a display the race
  // still writes its result and starts the launcher.
  race.platform.makeWindow = [] { return platform::CreateSdlWindow("race"); };
  race.platform.keyboard = &keyboard;
  race.platform.clock = &clock;
  race.platform.starter = &starter;
  race.platform.makeDevice = [](platform::Window& w, gfx::DisplayMode mode) {
    return gfx::CreateFullscreenDevice(w.NativeHandle(), mode);
  };
  race.platform.makeSound = [] { return sound::CreateOpenAlDevice(); };

  // DRAVO_TRACE (non-empty): trace lines on standard error (race/core/trace.h).
  const race::TraceSink sink = [](std::string_view line) {
    std::fprintf(stderr, "race: %.*s\n", static_cast<int>(line.size()), line.data());
  };
  race::TracingKeyboard tracingKeyboard(keyboard, sink);
  race::TurnTracer turns(clock, sink, [] { return SDL_GetKeyboardFocus() != nullptr; });
  if (const char* trace = std::getenv("DRAVO_TRACE"); trace && *trace) {
    race.platform.trace = sink;
    race.platform.keyboard = &tracingKeyboard;
    race.platform.afterPump = [&turns] { turns.Pumped(); };
  }
  return race::RaceMain(race);
}
