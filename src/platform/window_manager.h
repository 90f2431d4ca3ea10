// What the desktop does to the race's window. Kept apart from the graphics
// code: the X11 headers behind it define macros (None, Always, Status) that
// clash with ordinary names.
#pragma once
#include <SDL.h>

namespace dravo::platform {

// Whether asking SDL for full screen also gives the window the screen's size:
// true on an X display with a window manager (one announces itself on the
// root window, _NET_SUPPORTING_WM_CHECK). A bare X server leaves the window
// as it was, and for other video drivers it is not known: false.
bool FullScreenResizesTheWindow(SDL_Window* window);

}  // namespace dravo::platform
