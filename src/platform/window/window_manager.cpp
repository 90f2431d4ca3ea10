#include "platform/window/window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace dravo::platform {

namespace {

// The window a property of `owner` names, or 0.
::Window WindowProperty(Display* display, ::Window owner, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    named = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return named;
}

}  // namespace

ScreenKeeper ScreenKeeperOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return ScreenKeeper::Unknown;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return ScreenKeeper::BareX11;
  // The manager's own window names itself too; a stale property left by a
  // manager that has ended names a window that no longer does.
  const ::Window manager = WindowProperty(display, DefaultRootWindow(display), check);
  if (manager == 0) return ScreenKeeper::BareX11;
  int (*oldHandler)(Display*, XErrorEvent*) = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool alive = WindowProperty(display, manager, check) == manager;
  XSync(display, False);
  XSetErrorHandler(oldHandler);
  return alive ? ScreenKeeper::WindowManager : ScreenKeeper::BareX11;
}

void PlaceWindowOnScreen(SDL_Window* window, bool fullScreen, int width, int height) {
  if (!window) return;
  const int display = SDL_GetWindowDisplayIndex(window) < 0 ? 0 : SDL_GetWindowDisplayIndex(window);
  SDL_DisplayMode desktop{};
  const bool haveDesktop = SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
  const ScreenKeeper keeper = ScreenKeeperOf(window);
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  if (fullScreen) {
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_SetWindowBordered(window, SDL_FALSE);
    // Without a window manager going full screen does not resize the window
    // by itself, so it is sized to the screen first. With one, it must not
    // be: SDL then waits its full 100 ms for a change of size that never comes.
    if (keeper != ScreenKeeper::WindowManager && haveDesktop) {
      SDL_SetWindowSize(window, desktop.w, desktop.h);
      SDL_SetWindowPosition(window, centred, centred);
    }
    // On a bare X server the sized window already covers the screen; asking
    // for full screen would only wait 100 ms for a manager that is not there.
    if (keeper != ScreenKeeper::BareX11) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window, 0);
  if (haveDesktop) {
    width = width > desktop.w ? desktop.w : width;
    height = height > desktop.h ? desktop.h : height;
  }
  SDL_SetWindowBordered(window, keeper == ScreenKeeper::BareX11 ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(window, SDL_TRUE);
  SDL_SetWindowSize(window, width < 1 ? 1 : width, height < 1 ? 1 : height);
  SDL_SetWindowPosition(window, centred, centred);
}

}  // namespace dravo::platform
