// Sound through our own small mixer, played over SDL's audio output. An
// OpenAL Soft context costs about 8.5 MB of voices however few sounds play;
// this mixer keeps only the samples of its buffers, which suits a program
// with a handful of short sounds (the launcher's menu).
//
// The mixer runs on SDL's audio thread (or on the caller's thread for the
// loopback form, or on a thread of its own for the silent stand-in) and
// shares each buffer's state with the program through one lock.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/sdl_start.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_silent_output.h"
#include "platform/formats/wav.h"

namespace dravo::sound {

namespace {

// One buffer's samples and playing state. Samples are floats in -1..1,
// interleaved when the file is stereo.
struct Voice {
  std::vector<float> samples;
  int channels = 1;
  int64_t frames = 0;
  // Set by the program (under the mixer's lock).
  float leftGain = 1, rightGain = 1;
  double step = 1;  // source frames per output frame
  bool playing = false;
  bool looping = false;
  // Advanced by the mixer: the next source frame, fractional.
  double position = 0;
};

// The voices of one device and the mixing of them. Buffers hold it too, so a
// buffer may outlive its device (it then plays into nothing).
class Mixer {
 public:
  explicit Mixer(int sampleRate) : sampleRate_(sampleRate) {}

  int SampleRate() const { return sampleRate_; }
  std::mutex& Lock() { return mutex_; }

  void Add(const std::shared_ptr<Voice>& voice) {
    std::lock_guard lock(mutex_);
    voices_.push_back(voice);
  }

  // Adds the playing voices into `out` (interleaved stereo, `frames` frames,
  // cleared first) and moves them on; a one-shot that reaches its end stops
  // there. The result is clipped to -1..1.
  void Render(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [](const std::weak_ptr<Voice>& v) { return v.expired(); });
    for (const std::weak_ptr<Voice>& weak : voices_) {
      const std::shared_ptr<Voice> v = weak.lock();
      if (v && v->playing && v->frames > 0) MixVoice(*v, out, frames);
    }
    for (float* s = out; s != out + static_cast<size_t>(frames) * 2; ++s) *s = std::clamp(*s, -1.0f, 1.0f);
  }

  // Whether any voice plays; the caller holds Lock().
  bool AnyPlayingLocked() const {
    for (const std::weak_ptr<Voice>& weak : voices_)
      if (const auto v = weak.lock(); v && v->playing) return true;
    return false;
  }

 private:
  // The sample of `channel` at source frame `frame`, looping round for a
  // looping voice and silent past the end of a one-shot.
  static float At(const Voice& v, int64_t frame, int channel) {
    if (frame >= v.frames) {
      if (!v.looping) return 0.0f;
      frame %= v.frames;
    }
    return v.samples[static_cast<size_t>(frame * v.channels + channel)];
  }

  // Linear interpolation between neighbouring source frames.
  static float Sample(const Voice& v, double position, int channel) {
    const auto frame = static_cast<int64_t>(position);
    const auto frac = static_cast<float>(position - static_cast<double>(frame));
    const float a = At(v, frame, channel), b = At(v, frame + 1, channel);
    return a + (b - a) * frac;
  }

  static void MixVoice(Voice& v, float* out, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (v.position >= static_cast<double>(v.frames)) {
        if (!v.looping) {
          v.playing = false;
          v.position = static_cast<double>(v.frames);
          return;
        }
        v.position = std::fmod(v.position, static_cast<double>(v.frames));
      }
      const float left = Sample(v, v.position, 0);
      const float right = v.channels == 2 ? Sample(v, v.position, 1) : left;
      out[2 * i] += left * v.leftGain;
      out[2 * i + 1] += right * v.rightGain;
      v.position += v.step;
    }
    if (!v.looping && v.position >= static_cast<double>(v.frames)) {
      v.playing = false;
      v.position = static_cast<double>(v.frames);
    }
  }

  const int sampleRate_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<Voice>> voices_;
};

// What makes a device's mixing run: SDL's output, the silent stand-in, or
// nothing (loopback). It may rest while nothing plays and must wake for the
// next Play. Called without the mixer's lock held: SDL takes its own lock
// round our callback, so holding ours here could deadlock.
class Output {
 public:
  virtual ~Output() = default;
  virtual void Rest() {}
  virtual void Wake() {}
};

std::vector<float> ToFloats(const WavData& wav) {
  std::vector<float> samples;
  if (wav.bitsPerSample == 8) {
    samples.reserve(wav.bytes.size());
    for (uint8_t b : wav.bytes) samples.push_back((static_cast<float>(b) - 128.0f) / 128.0f);
  } else {
    samples.reserve(wav.bytes.size() / 2);
    for (size_t i = 0; i + 1 < wav.bytes.size(); i += 2) {
      const auto s = static_cast<int16_t>(static_cast<uint16_t>(wav.bytes[i] | (wav.bytes[i + 1] << 8)));
      samples.push_back(static_cast<float>(s) / 32768.0f);
    }
  }
  return samples;
}

struct Shared {
  std::shared_ptr<Mixer> mixer;
  std::shared_ptr<Output> output;
};

class MixerBuffer final : public Buffer {
 public:
  MixerBuffer(Shared shared, const WavData& wav)
      : shared_(std::move(shared)), voice_(std::make_shared<Voice>()), fileRate_(wav.sampleRate),
        frequency_(wav.sampleRate) {
    voice_->samples = ToFloats(wav);
    voice_->channels = wav.channels;
    voice_->frames = static_cast<int64_t>(voice_->samples.size()) / wav.channels;
    Update();
    shared_.mixer->Add(voice_);
  }

  void SetVolume(int hundredthsDb) override {
    volume_ = ClampVolume(hundredthsDb);
    Update();
  }
  void SetFrequency(int hz) override {
    frequency_ = EffectiveFrequency(hz, fileRate_);
    Update();
  }
  // Pan p > 0 lowers the left side by p hundredths of a decibel, p < 0 the
  // right side; stereo files play their channels straight, unmoved.
  void SetPan(int pan) override {
    pan_ = ClampPan(pan);
    Update();
  }

  // A buffer that is already playing is not rewound: only its looping flag
  // changes. A stopped (paused) buffer resumes where it was stopped; a
  // one-shot that has ended starts again from the beginning.
  void Play(bool looping) override {
    looping_ = looping;
    {
      std::lock_guard lock(shared_.mixer->Lock());
      voice_->looping = looping;
      if (!voice_->playing) {
        if (voice_->position >= static_cast<double>(voice_->frames)) voice_->position = 0;
        voice_->playing = true;
      }
    }
    shared_.output->Wake();
  }

  void Stop() override {
    std::lock_guard lock(shared_.mixer->Lock());
    voice_->playing = false;
  }

  bool IsPlaying() override {
    std::lock_guard lock(shared_.mixer->Lock());
    return voice_->playing;
  }

  int Volume() const override { return volume_; }
  int Frequency() const override { return frequency_; }
  int FileFrequency() const override { return fileRate_; }
  int Pan() const override { return pan_; }
  bool Looping() const override { return looping_; }

 private:
  void Update() {
    const double gain = VolumeToGain(volume_);
    const bool mono = voice_->channels == 1;
    const double left = mono && pan_ > 0 ? VolumeToGain(-pan_) : 1.0;
    const double right = mono && pan_ < 0 ? VolumeToGain(pan_) : 1.0;
    std::lock_guard lock(shared_.mixer->Lock());
    voice_->leftGain = static_cast<float>(gain * left);
    voice_->rightGain = static_cast<float>(gain * right);
    voice_->step = static_cast<double>(frequency_) / shared_.mixer->SampleRate();
  }

  Shared shared_;
  std::shared_ptr<Voice> voice_;
  int fileRate_;
  int frequency_;
  int volume_ = 0;
  int pan_ = 0;
  bool looping_ = false;
};

// The silent stand-in for a machine without sound output.
class IdleOutput final : public Output {
 public:
  explicit IdleOutput(const std::shared_ptr<Mixer>& mixer)
      : silent_(mixer->SampleRate(), [mixer](float* out, int frames) { mixer->Render(out, frames); }) {}
  void Rest() override { silent_.Rest(); }
  void Wake() override { silent_.Wake(); }

 private:
  SilentOutput silent_;
};

// SDL's default output. Resting pauses it at once; a device that has rested
// for `closeAfter` is closed, since SDL keeps feeding silence to a paused
// one (the sound server then keeps its output awake). The next Play opens it
// again on a worker thread (with a hung sound server that can take seconds,
// and the program's thread must not wait for it); until it is open, and
// should the open fail, the sounds go through the silent stand-in so that
// they still end. A failed open is tried again at the next Play after a rest.
class SdlOutput final : public Output {
 public:
  SdlOutput(std::shared_ptr<Mixer> mixer, std::chrono::milliseconds closeAfter, std::function<bool()> mayReopen)
      : mixer_(std::move(mixer)), closeAfter_(closeAfter), mayReopen_(std::move(mayReopen)) {}
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;
  ~SdlOutput() override {
    if (opening_.valid()) opening_.wait();
    TakeOpened();
    if (standIn_) standIn_->Rest();
    CloseDevice();
    if (started_) platform::SdlStop(SDL_INIT_AUDIO);
  }

  // The first open, on the caller's thread. False when SDL has no audio
  // output here.
  bool Open() {
    device_ = OpenDevice();
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Rest() override {
    TakeOpened();
    const auto now = std::chrono::steady_clock::now();
    if (!resting_) {
      resting_ = true;
      restingSince_ = now;
      if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
      if (standIn_) standIn_->Rest();
    }
    if (device_ != 0 && now - restingSince_ >= closeAfter_) CloseDevice();
  }

  void Wake() override {
    TakeOpened();
    if (!resting_) return;
    resting_ = false;
    if (device_ != 0) {
      SDL_PauseAudioDevice(device_, 0);
      return;
    }
    if (!standIn_) standIn_ = std::make_unique<IdleOutput>(mixer_);
    standIn_->Wake();
    if (!opening_.valid())
      opening_ = std::async(std::launch::async, [this] {
        return mayReopen_ && !mayReopen_() ? SDL_AudioDeviceID{0} : OpenDevice();
      });
  }

 private:
  // Opens SDL's output paused (SDL starts SDL's audio the first time); 0 when
  // it cannot. Callable from any thread.
  SDL_AudioDeviceID OpenDevice() {
    {
      std::lock_guard lock(startMutex_);
      if (!started_) started_ = platform::SdlStart(SDL_INIT_AUDIO);
      if (!started_) return 0;
    }
    SDL_AudioSpec want{};
    want.freq = mixer_->SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int bytes) {
      static_cast<SdlOutput*>(self)->mixer_->Render(reinterpret_cast<float*>(stream),
                                                    bytes / static_cast<int>(2 * sizeof(float)));
    };
    want.userdata = this;
    SDL_AudioSpec have{};
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the card's format
  }

  // Takes a finished reopen: the stand-in hands over to SDL's output (never
  // both mixing at once), or, when it failed, stays until a later Play.
  void TakeOpened() {
    if (!opening_.valid() || opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const SDL_AudioDeviceID opened = opening_.get();
    if (opened == 0) return;
    if (standIn_) standIn_->Rest();
    standIn_.reset();
    device_ = opened;
    if (!resting_) SDL_PauseAudioDevice(device_, 0);
  }

  void CloseDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to end
    device_ = 0;
  }

  std::shared_ptr<Mixer> mixer_;
  const std::chrono::milliseconds closeAfter_;
  const std::function<bool()> mayReopen_;
  std::mutex startMutex_;
  bool started_ = false;
  // The rest is the program's thread's only (Rest, Wake, the destructor).
  SDL_AudioDeviceID device_ = 0;
  bool resting_ = false;
  std::chrono::steady_clock::time_point restingSince_;
  std::unique_ptr<IdleOutput> standIn_;
  std::future<SDL_AudioDeviceID> opening_;
};

class MixerDevice final : public LoopbackDevice {
 public:
  // The output closes when the device and the last of its buffers are gone.
  explicit MixerDevice(Shared shared) : shared_(std::move(shared)) {}

  std::unique_ptr<Buffer> LoadWav(const std::filesystem::path& file) override {
    return std::make_unique<MixerBuffer>(shared_, ReadWav(file));
  }
  // Rests only when nothing plays: a playing sound would stand still.
  void Rest() override {
    {
      std::lock_guard lock(shared_.mixer->Lock());
      if (shared_.mixer->AnyPlayingLocked()) return;
    }
    shared_.output->Rest();
  }
  int SampleRate() const override { return shared_.mixer->SampleRate(); }
  void Render(float* interleavedStereo, int frames) override {
    if (frames > 0) shared_.mixer->Render(interleavedStereo, frames);
  }

 private:
  Shared shared_;
};

constexpr int kOutputRate = 44100;

}  // namespace

std::unique_ptr<Device> CreateSdlAudioDevice(std::chrono::milliseconds closeAfterResting,
                                             std::function<bool()> mayReopen) {
  auto mixer = std::make_shared<Mixer>(kOutputRate);
  auto sdl = std::make_shared<SdlOutput>(mixer, closeAfterResting, std::move(mayReopen));
  if (sdl->Open()) return std::make_unique<MixerDevice>(Shared{mixer, sdl});
  auto idle = std::make_shared<Mixer>(IdleMixRate);
  return std::make_unique<MixerDevice>(Shared{idle, std::make_shared<IdleOutput>(idle)});
}

std::unique_ptr<LoopbackDevice> CreateMixerLoopbackDevice(int sampleRate) {
  return std::make_unique<MixerDevice>(Shared{std::make_shared<Mixer>(sampleRate), std::make_shared<Output>()});
}

}  // namespace dravo::sound
