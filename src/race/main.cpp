// The race program: runs one race on the real platform and hands back to the launcher.
#include <SDL.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/app_folder.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/system/folder_lock.h"
#include "platform/input/gamepad.h"
#include "platform/gfx/gfx.h"
#include "platform/input/keyboard_sdl.h"
#include "platform/system/process.h"
#include "platform/system/session_bus.h"
#include "platform/sound/sound.h"
#include "platform/window/window.h"
#include "race/core/race_main.h"
#include "race/core/trace.h"

namespace {

// Set by SIGTERM / SIGINT, read once per loop turn. A signal handler can
// reach nothing but a flag of static storage.
volatile std::sig_atomic_t terminationSignal = 0;

extern "C" void OnTerminationSignal(int sig) {
  terminationSignal = 1;
  // A second signal ends the program at once, should the orderly end hang.
  std::signal(sig, SIG_DFL);
}

}  // namespace

int main(int, char**) {
  using namespace dravo;
  platform::KeepTheSessionBusFromAutolaunching();
  // SIGINT and SIGTERM end the race in order (result kept, devices released,
  // no launcher), told apart from the window's close, which SDL would
  // otherwise make both of them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action{};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  platform::SdlKeyboard keyboard;
  platform::SystemClock clock;
  platform::SystemProcessStarter starter;

  race::Race race;
  const platform::AppFolders folders = platform::UseApplicationFolder();
  if (!folders.error.empty()) std::fprintf(stderr, "race: %s\n", folders.error.c_str());
  // Without a folder of the player's there is no race.ini to read and none
  // to write: the shipped tree is never written to.
  if (folders.application.empty()) return 1;
  // The game's folder is the race's while it runs (handed over by the
  // launcher; handed back when the race starts the launcher). A race started
  // beside a running game (a developer's startrace) goes on without it.
  platform::FolderLock folderLock;
  folderLock.TryTake(folders.application, std::chrono::seconds(2));
  race.platform.folderLock = &folderLock;
  race.platform.appFolder = folders.application;
  race.platform.programFolder = folders.programs;
  const std::unique_ptr<platform::Gamepad> gamepad = platform::CreateSdlGamepad(folders.application);
  race.platform.gamepad = gamepad.get();
  // Made inside the race's failure handling: without a display the race
  // still writes its result and starts the launcher.
  race.platform.makeWindow = [] { return platform::CreateSdlWindow("race"); };
  race.platform.keyboard = &keyboard;
  race.platform.clock = &clock;
  race.platform.starter = &starter;
  race.platform.makeDevice = [](platform::Window& w, gfx::DisplayMode mode, gfx::ScreenPlace place) {
    gfx::FullscreenOptions options;
    options.place = place;
    return gfx::CreateFullscreenDevice(w.NativeHandle(), mode, options);
  };
  race.platform.makeSound = [] { return sound::CreateOpenAlDevice(); };
  race.platform.terminationRequested = [] { return terminationSignal != 0; };
  // A message box of its own (the race window is closed by then); without a
  // display the message still reaches standard error.
  race.platform.tellPlayer = [](const std::string& title, const std::string& text) {
    std::fprintf(stderr, "race: %s: %s\n", title.c_str(), text.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
  };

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
