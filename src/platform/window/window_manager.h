// What the desktop does to the race's window. Kept apart from the graphics
// code: the X11 headers behind it define macros (None, Always, Status) that
// clash with ordinary names.
#pragma once
#include <SDL.h>

namespace dravo::platform {

// Who answers the window's request for full screen.
enum class ScreenKeeper {
  // An X display with a window manager (one announces itself on the root
  // window, _NET_SUPPORTING_WM_CHECK): it also gives the window the
  // screen's size.
  WindowManager,
  // An X display without one: nobody answers (SDL waits 100 ms for it in
  // vain) and the window keeps its size.
  BareX11,
  // Another video driver: not known.
  Unknown,
};
ScreenKeeper ScreenKeeperOf(SDL_Window* window);

// Puts the race's window on its screen without ever changing the display's
// mode: `fullScreen` covers the screen in the desktop's own mode (SDL's
// desktop full screen; on a bare X server, where nobody answers that, the
// window is sized to the screen itself); otherwise a bordered, resizable
// window of `width` x `height` (limited to the screen), centred.
void PlaceWindowOnScreen(SDL_Window* window, bool fullScreen, int width, int height);

}  // namespace dravo::platform
