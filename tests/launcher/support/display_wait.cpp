/*
 * Opens and closes a trial X connection every 100 ms until one succeeds or ten seconds have passed
 * on the steady clock, checking the deadline after each attempt.
 */
#include "launcher/support/display_wait.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace dravo::test {

bool DisplayAnswers() {
  using namespace std::chrono_literals;
  const auto end = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    if (Display* display = XOpenDisplay(nullptr)) {
      XCloseDisplay(display);
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(100ms);
  }
}

}  // namespace dravo::test
