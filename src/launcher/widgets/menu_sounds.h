// The menu's two short sounds: a click when something is chosen or changed,
// a softer move when the focus moves. Without a sound device (or without the
// wave files) the calls do nothing: the launcher runs silently.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/system/clock.h"
#include "platform/sound/sound.h"

namespace dravo::launcher {

// Volume of slider step v (0..10) in hundredths of a decibel:
// ln(v*10 + 1) * 2168 - 10010, rounded, never below -9000.
int MenuVolumeLevel(int v);

class MenuSounds {
 public:
  // InitMenuSounds: Sound/Click.wav then Sound/Move.wav of the application
  // folder on `device` (which the MenuSounds then owns; null = silent).
  void Init(std::unique_ptr<sound::Device> device, const std::filesystem::path& appFolder);
  void PlayClick();  // no restart while it still plays
  void PlayMove();
  // Lets the device rest while neither sound plays (sound::Device::Rest);
  // the next play wakes it. The window calls it now and then.
  void RestIfQuiet();
  // SetMenuVolume: click at level - 200, move at level - 1000.
  void SetVolume(int sliderValue);
  // CloseMenuSounds: waits for the click to end (at most 1 s of `clock`,
  // sleeping briefly between polls), then releases both sounds and the device.
  void Close(platform::Clock& clock);

  // For tests: the buffers (null when not loaded).
  sound::Buffer* click() const { return click_.get(); }
  sound::Buffer* move() const { return move_.get(); }

 private:
  std::unique_ptr<sound::Device> device_;
  std::unique_ptr<sound::Buffer> click_, move_;
};

// What the launcher's controls share with their window: the menu sounds and
// whether the menu has finished loading (controls play sounds only then).
struct ControlContext {
  MenuSounds* sounds = nullptr;
  const bool* menuLoaded = nullptr;
  bool Loaded() const { return menuLoaded && *menuLoaded; }
  void Click() const {
    if (Loaded() && sounds) sounds->PlayClick();
  }
  void Move() const {
    if (Loaded() && sounds) sounds->PlayMove();
  }
};

}  // namespace dravo::launcher
