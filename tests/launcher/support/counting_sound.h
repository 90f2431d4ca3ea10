// A sound device for tests that plays nothing and counts how often each
// sound was started; each sound ends at once, so every request is heard.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/sound/sound.h"

namespace dravo::launcher::testing {

class CountingBuffer final : public sound::Buffer {
 public:
  int plays = 0;
  void SetVolume(int v) override { volume_ = v; }
  void SetFrequency(int) override {}
  void SetPan(int) override {}
  void Play(bool) override { ++plays; }
  void Stop() override {}
  bool IsPlaying() override { return false; }
  int Volume() const override { return volume_; }
  int Frequency() const override { return 22050; }
  int FileFrequency() const override { return 22050; }
  int Pan() const override { return 0; }
  bool Looping() const override { return false; }

 private:
  int volume_ = 0;
};

class CountingDevice final : public sound::Device {
 public:
  std::unique_ptr<sound::Buffer> LoadWav(const std::filesystem::path&) override {
    return std::make_unique<CountingBuffer>();
  }
};

}  // namespace dravo::launcher::testing
