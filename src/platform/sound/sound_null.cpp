// The silent device: every setting is kept so headless races and tests can
// look at it, but nothing is mixed. A one-shot sound has no clock to end on,
// so a buffer counts as playing from Play until Stop.
#include "platform/sound/sound.h"
#include "platform/formats/wav.h"

namespace dravo::sound {

namespace {

class NullBuffer final : public Buffer {
 public:
  explicit NullBuffer(int fileRate) : fileRate_(fileRate), frequency_(fileRate) {}
  void SetVolume(int hundredthsDb) override { volume_ = ClampVolume(hundredthsDb); }
  void SetFrequency(int hz) override { frequency_ = EffectiveFrequency(hz, fileRate_); }
  void SetPan(int pan) override { pan_ = ClampPan(pan); }
  void Play(bool looping) override {
    playing_ = true;
    looping_ = looping;
  }
  void Stop() override { playing_ = false; }
  bool IsPlaying() override { return playing_; }
  int Volume() const override { return volume_; }
  int Frequency() const override { return frequency_; }
  int FileFrequency() const override { return fileRate_; }
  int Pan() const override { return pan_; }
  bool Looping() const override { return looping_; }

 private:
  int fileRate_;
  int frequency_;
  int volume_ = 0;
  int pan_ = 0;
  bool playing_ = false;
  bool looping_ = false;
};

class NullDevice final : public Device {
 public:
  std::unique_ptr<Buffer> LoadWav(const std::filesystem::path& file) override {
    const WavData wav = ReadWav(file);
    return std::make_unique<NullBuffer>(wav.sampleRate);
  }
};

}  // namespace

std::unique_ptr<Device> CreateNullDevice() { return std::make_unique<NullDevice>(); }

}  // namespace dravo::sound
