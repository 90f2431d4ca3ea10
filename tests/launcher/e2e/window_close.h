// The close a window manager sends, for the whole-game tests (which run
// without a window manager). Kept apart: Xlib's macros clash with GoogleTest.
#pragma once

namespace dravo::launcher::testing {

// Sends WM_DELETE_WINDOW to `window` on X display `display` (":N"), as a
// window manager does when the player clicks the close button. False when
// the display cannot be opened or the message not sent.
bool AskWindowToClose(int display, unsigned long window);

}  // namespace dravo::launcher::testing
