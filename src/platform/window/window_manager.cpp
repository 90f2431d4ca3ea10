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

}  // namespace dravo::platform
