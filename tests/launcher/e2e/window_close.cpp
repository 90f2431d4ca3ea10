/*
 * Builds a WM_PROTOCOLS client message by hand and sends it over a connection opened for this one
 * call; XCloseDisplay flushes it, and true does not mean that the window has acted on it.
 */
#include "launcher/e2e/window_close.h"

#include <X11/Xlib.h>

#include <string>

namespace dravo::launcher::testing {

bool AskWindowToClose(int display, unsigned long window) {
  Display* x = XOpenDisplay((":" + std::to_string(display)).c_str());
  if (!x) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &e) != 0;
  XCloseDisplay(x);
  return sent;
}

}  // namespace dravo::launcher::testing
