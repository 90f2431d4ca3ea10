// Game-controller input beside the keyboard, level-triggered like it: whether
// an input of the driving controller is held, as of the last Update(). A
// controller's inputs are never keyboard keys: they are asked for by
// shared::PadInput, never by virtual-key code.
#pragma once
#include <array>
#include <filesystem>
#include <memory>

#include "shared/gamepad_layout.h"

namespace dravo::platform {

using shared::PadInput;

class Gamepad {
 public:
  virtual ~Gamepad() = default;
  // Takes the controllers' current state (and notices controllers plugged in
  // or pulled out). Called once per message pump; cheap without a controller.
  virtual void Update() = 0;
  // False for every input while no controller is connected.
  virtual bool IsDown(PadInput input) const = 0;
  virtual bool Connected() const = 0;
};

// A controller driven by code, for tests and tools.
class ScriptedGamepad final : public Gamepad {
 public:
  void Update() override { ++updates_; }
  bool IsDown(PadInput input) const override { return connected_ && down_[static_cast<int>(input)]; }
  bool Connected() const override { return connected_; }
  void Set(PadInput input, bool down) { down_[static_cast<int>(input)] = down; }
  void SetConnected(bool connected) { connected_ = connected; }
  int Updates() const { return updates_; }

 private:
  std::array<bool, shared::PadInputCount> down_{};
  bool connected_ = true;
  int updates_ = 0;
};

// The live controllers through SDL's game-controller API: the first
// connected controller drives; when it is pulled out the next one (if any)
// takes over. Mappings are SDL's built-in database plus, when it exists,
// gamecontrollerdb.txt in `appFolder`. Needs no window; it starts SDL's
// game-controller subsystem itself (and ends its share of it) and does not
// use SDL's event queue, so it works beside Qt as well as beside the race's
// SDL window. Without any controller support it answers "not connected".
std::unique_ptr<Gamepad> CreateSdlGamepad(const std::filesystem::path& appFolder);

}  // namespace dravo::platform
