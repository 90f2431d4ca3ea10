#include "launcher/widgets/menu_sounds.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

#include "platform/system/files.h"

namespace dravo::launcher {

namespace {

constexpr int kClickAttenuation = 200;  // hundredths of a dB below the level
constexpr int kMoveAttenuation = 1000;
constexpr int kSilentLevel = -9000;

// The sound file below the application folder, or null when it cannot be
// read: a missing sound only makes the menu quieter.
std::unique_ptr<sound::Buffer> LoadMenuSound(sound::Device& device, const std::filesystem::path& appFolder,
                                             const char* relative) {
  const auto path = platform::ResolveGamePath(appFolder, relative);
  if (!path) return nullptr;
  try {
    return device.LoadWav(*path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void PlayOnce(sound::Buffer* buffer) {
  if (!buffer || buffer->IsPlaying()) return;
  buffer->Play(false);
}

}  // namespace

int MenuVolumeLevel(int v) {
  // Slider steps are spread on a logarithmic curve so that each step sounds
  // about equally louder; step 0 is as good as silent.
  const double level = std::log(v * 10.0 + 1.0) * 2168.0 - 10010.0;
  if (!(level >= kSilentLevel)) return kSilentLevel;  // also catches NaN for v < 0
  return static_cast<int>(std::nearbyint(level));
}

void MenuSounds::Init(std::unique_ptr<sound::Device> device, const std::filesystem::path& appFolder) {
  click_.reset();
  move_.reset();
  device_ = std::move(device);
  if (!device_) return;
  click_ = LoadMenuSound(*device_, appFolder, "Sound/Click.wav");
  move_ = LoadMenuSound(*device_, appFolder, "Sound/Move.wav");
}

void MenuSounds::PlayClick() { PlayOnce(click_.get()); }

void MenuSounds::PlayMove() { PlayOnce(move_.get()); }

void MenuSounds::RestIfQuiet() {
  if (!device_) return;
  for (sound::Buffer* b : {click_.get(), move_.get()})
    if (b && b->IsPlaying()) return;
  device_->Rest();
}

void MenuSounds::SetVolume(int sliderValue) {
  const int level = MenuVolumeLevel(sliderValue);
  if (click_) click_->SetVolume(level - kClickAttenuation);
  if (move_) move_->SetVolume(level - kMoveAttenuation);
}

void MenuSounds::Close(platform::Clock& clock) {
  if (click_) {
    // Let a click that was just played be heard to its end, but never hold
    // the player up for more than a second.
    const int64_t start = clock.Counter();
    const double frequency = static_cast<double>(clock.Frequency());
    while (click_->IsPlaying()) {
      const double elapsed = std::abs(static_cast<double>(clock.Counter() - start)) / frequency;
      if (elapsed > 1.0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  click_.reset();
  move_.reset();
  device_.reset();
}

}  // namespace dravo::launcher
