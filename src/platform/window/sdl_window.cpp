// The race window over SDL: borderless, centred, black until the graphics
// device draws into it.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/system/sdl_start.h"
#include "platform/window/window.h"

namespace dravo::platform {

namespace {

bool IsScreenlessDriver(const std::string& driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Starts SDL's video on a driver with a screen. When the display cannot be
// reached, SDL falls back to drivers with no screen and no keyboard
// ("offscreen", "dummy"): a race there could never be seen nor quit. Only a
// driver asked for by name (SDL_VIDEODRIVER, as tests do) may be one of those.
// An X server has been seen to refuse the race now and then (2 to 3 starts in
// 100, the next start fine) right as the launcher leaves it: the connection
// is tried again for about a second before that counts as no display.
void StartVideoOnAScreen() {
  constexpr int Attempts = 10;
  for (int attempt = 1;; ++attempt) {
    if (!SdlStart(SDL_INIT_VIDEO))
      throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) || !IsScreenlessDriver(driver)) return;
    SdlStop(SDL_INIT_VIDEO);
    if (attempt == Attempts)
      throw std::runtime_error("no display: SDL fell back to its '" + driver + "' video driver");
    std::fprintf(stderr, "race: the display was not reached (attempt %d), trying again\n", attempt);
    SDL_Delay(100);
  }
}

class SdlWindow final : public Window {
 public:
  explicit SdlWindow(const char* title) {
    StartVideoOnAScreen();
    // The device asks for a compatibility context; on X11 the window's visual
    // is chosen here, so the attributes are set before the window exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               800, 600,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!window_) {
      std::string error = SDL_GetError();
      SdlStop(SDL_INIT_VIDEO);
      throw std::runtime_error("cannot create the window: " + error);
    }
  }
  ~SdlWindow() override {
    Close();
    SdlStop(SDL_INIT_VIDEO);
  }

  void Show() override {
    if (!window_) return;
    SDL_ShowWindow(window_);
    // Black until the device draws: a short-lived context clears it once.
    if (SDL_GLContext ctx = SDL_GL_CreateContext(window_)) {
      if (SDL_GL_MakeCurrent(window_, ctx) == 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window_);
      }
      SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(ctx);
    }
  }
  void PumpMessages() override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // The window manager's close (WM_DELETE_WINDOW) arrives as a window
      // event, and as a quit when it was the last window.
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        closeRequested_ = true;
    }
  }
  void WaitForMessages(int timeoutMs) override {
    if (window_) SDL_WaitEventTimeout(nullptr, timeoutMs);
  }
  bool CloseRequested() override { return closeRequested_; }
  bool IsMinimized() override {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
  }
  void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
  void Close() override {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  void* NativeHandle() override { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  bool closeRequested_ = false;
};

}  // namespace

std::unique_ptr<Window> CreateSdlWindow(const char* title) {
  return std::make_unique<SdlWindow>(title);
}

}  // namespace dravo::platform
