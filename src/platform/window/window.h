// The race program's one window: shown at start, pumped once per loop turn.
#pragma once
#include <memory>

namespace dravo::platform {

class Window {
 public:
  virtual ~Window() = default;
  virtual void Show() = 0;
  // Lets pending window messages run (events are processed, key state updated).
  virtual void PumpMessages() = 0;
  // Sleeps until a window message is pending or `timeoutMs` have passed,
  // without taking the message (the next PumpMessages does): how a paused
  // program waits without using the processor.
  virtual void WaitForMessages(int timeoutMs) = 0;
  virtual bool IsMinimized() = 0;
  virtual void ShowCursor(bool visible) = 0;
  virtual void Close() = 0;
  // True once the window system has asked the window to close (its close
  // button, the desktop's close); seen by the pump.
  virtual bool CloseRequested() = 0;
  // Native handle the graphics device binds to (SDL_Window*), null when headless.
  virtual void* NativeHandle() = 0;
};

// A window that does nothing: headless runs and tests.
class NullWindow final : public Window {
 public:
  void Show() override { shown = true; }
  void PumpMessages() override { ++pumps; }
  void WaitForMessages(int) override { ++waits; }
  bool IsMinimized() override { return minimized; }
  void ShowCursor(bool visible) override { cursorVisible = visible; }
  void Close() override { closed = true; }
  bool CloseRequested() override { return closeRequested; }
  void* NativeHandle() override { return nullptr; }

  bool shown = false, minimized = false, cursorVisible = true, closed = false, closeRequested = false;
  long pumps = 0, waits = 0;
};

// A borderless black SDL window, centred; the graphics device later makes it
// full screen. Initialises SDL's video subsystem.
std::unique_ptr<Window> CreateSdlWindow(const char* title);

}  // namespace dravo::platform
