// Sound over OpenAL Soft: one device and context per Device, one static
// buffer and one source per sound file.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/sound_silent_output.h"
#include "platform/formats/wav.h"

namespace dravo::sound {

namespace {

struct LoopbackProcs {
  LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

bool GetLoopbackProcs(LoopbackProcs& procs) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  procs.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  procs.formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  procs.render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  return procs.open && procs.formatSupported && procs.render;
}

// The device and context that every buffer of a Device shares. Buffers hold
// it too, so it is closed only after the last buffer is gone.
struct AlOutput {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;  // loopback devices only
  int sampleRate = 0;
  // The silent stand-in for a missing sound card (a loopback device mixed in
  // real time), when this output is one.
  std::unique_ptr<SilentOutput> silent;
  // A device that mixes in real time (a card, OpenAL's own null output, the
  // stand-in) may rest: no mixing from Rest until the next Play.
  std::atomic<bool> resting{false};
  LPALCDEVICEPAUSESOFT pauseDevice = nullptr;    // a card's mixing, when OpenAL offers it
  LPALCDEVICERESUMESOFT resumeDevice = nullptr;

  AlOutput() = default;
  AlOutput(const AlOutput&) = delete;
  AlOutput& operator=(const AlOutput&) = delete;
  ~AlOutput() {
    silent.reset();  // no more mixing before the context goes
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // OpenAL's current context is process-wide; several devices may coexist
  // (tests, tools), so each call first makes ours current.
  void Use() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  void TakePauseProcs() {
    if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return;
    pauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
    resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    if (!pauseDevice || !resumeDevice) {
      pauseDevice = nullptr;
      resumeDevice = nullptr;
    }
  }

  void Rest() {
    if (silent) return silent->Rest();
    if (!pauseDevice) return;  // mixes only when asked anyway
    if (resting.exchange(true)) return;
    pauseDevice(device);
  }

  void Wake() {
    if (silent) return silent->Wake();
    if (!resting.exchange(false)) return;
    if (resumeDevice) resumeDevice(device);
  }

  void StartIdleMixer() {
    silent = std::make_unique<SilentOutput>(sampleRate, [this](float* out, int frames) { render(device, out, frames); });
  }
};

std::shared_ptr<AlOutput> MakeOutput(ALCdevice* device, const ALCint* attributes) {
  auto out = std::make_shared<AlOutput>();
  out->device = device;
  out->context = alcCreateContext(device, attributes);
  if (!out->context) return nullptr;  // the destructor closes the device
  out->Use();
  // Pan is the only placement; nothing fades with distance.
  alDistanceModel(AL_NONE);
  return out;
}

std::shared_ptr<AlOutput> OpenLoopback(int sampleRate) {
  LoopbackProcs procs;
  if (!GetLoopbackProcs(procs)) return nullptr;
  ALCdevice* device = procs.open(nullptr);
  if (!device) return nullptr;
  if (!procs.formatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            sampleRate,
                               ALC_HRTF_SOFT,            ALC_FALSE,
                               0};
  auto out = MakeOutput(device, attributes);
  if (!out) return nullptr;
  out->render = procs.render;
  out->sampleRate = sampleRate;
  return out;
}

// Direction (radians, positive to the right) at which OpenAL Soft's stereo
// panning makes the two sides differ by |pan| hundredths of a decibel; from
// the level differences measured on its stereo output at 10 degree steps.
double PanAzimuth(int pan) {
  struct Point {
    double db, degrees;
  };
  static constexpr Point kLaw[] = {{0.0, 0},    {3.86, 10},  {7.97, 20},  {12.68, 30},
                                   {18.63, 40}, {27.58, 50}, {100.0, 60}, {100.0, 90}};
  const double db = std::abs(pan) / 100.0;
  double degrees = 90;
  if (db < 100.0) {
    for (size_t i = 1; i < std::size(kLaw); ++i) {
      if (db <= kLaw[i].db) {
        const Point a = kLaw[i - 1], b = kLaw[i];
        degrees = a.degrees + (b.degrees - a.degrees) * (db - a.db) / (b.db - a.db);
        break;
      }
    }
  }
  const double radians = degrees * std::numbers::pi / 180.0;
  return pan > 0 ? radians : -radians;
}

ALenum AlFormat(const WavData& wav) {
  if (wav.channels == 1) return wav.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return wav.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

class AlBuffer final : public Buffer {
 public:
  AlBuffer(std::shared_ptr<AlOutput> out, const WavData& wav, const std::filesystem::path& file)
      : out_(std::move(out)), fileRate_(wav.sampleRate), frequency_(wav.sampleRate),
        mono_(wav.channels == 1) {
    out_->Use();
    alGetError();
    alGenBuffers(1, &buffer_);
    if (alGetError() != AL_NO_ERROR) Fail(file, "no OpenAL buffer");
    alBufferData(buffer_, AlFormat(wav), wav.bytes.data(), static_cast<ALsizei>(wav.bytes.size()),
                 wav.sampleRate);
    if (alGetError() != AL_NO_ERROR) Fail(file, "OpenAL refused the samples");
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) Fail(file, "no OpenAL source");
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_GAIN, 1.0f);
    alSourcef(source_, AL_PITCH, 1.0f);
    // Stereo files play their channels straight to the speakers, as DirectSound does.
    if (!mono_ && alIsExtensionPresent("AL_SOFT_direct_channels")) {
      alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    if (alGetError() != AL_NO_ERROR) Fail(file, "OpenAL source set-up failed");
  }
  AlBuffer(const AlBuffer&) = delete;
  AlBuffer& operator=(const AlBuffer&) = delete;
  ~AlBuffer() override { Release(); }

  void SetVolume(int hundredthsDb) override {
    volume_ = ClampVolume(hundredthsDb);
    out_->Use();
    alSourcef(source_, AL_GAIN, static_cast<ALfloat>(VolumeToGain(volume_)));
  }

  void SetFrequency(int hz) override {
    frequency_ = EffectiveFrequency(hz, fileRate_);
    out_->Use();
    alSourcef(source_, AL_PITCH, static_cast<ALfloat>(static_cast<double>(frequency_) / fileRate_));
  }

  // A mono sound is moved round the listener until the two sides differ by
  // as much as the pan asks (pan p > 0 lowers the left side by p hundredths
  // of a decibel, p < 0 the right side). Stereo sounds are not moved.
  void SetPan(int pan) override {
    pan_ = ClampPan(pan);
    if (!mono_) return;
    const double azimuth = PanAzimuth(pan_);
    out_->Use();
    if (pan_ == 0) {
      alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    } else {
      alSource3f(source_, AL_POSITION, static_cast<ALfloat>(std::sin(azimuth)), 0.0f,
                 static_cast<ALfloat>(-std::cos(azimuth)));
    }
  }

  // A buffer that is already playing is not rewound: only its looping flag
  // changes. A stopped (paused) buffer resumes where it was stopped.
  void Play(bool looping) override {
    looping_ = looping;
    out_->Wake();
    out_->Use();
    alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    if (State() != AL_PLAYING) alSourcePlay(source_);
  }

  void Stop() override {
    out_->Use();
    if (State() == AL_PLAYING) alSourcePause(source_);
  }

  bool IsPlaying() override {
    out_->Use();
    return State() == AL_PLAYING;
  }

  int Volume() const override { return volume_; }
  int Frequency() const override { return frequency_; }
  int FileFrequency() const override { return fileRate_; }
  int Pan() const override { return pan_; }
  bool Looping() const override { return looping_; }

 private:
  ALint State() const {
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
  }

  void Release() {
    out_->Use();
    if (source_) {
      alSourceStop(source_);
      alDeleteSources(1, &source_);
      source_ = 0;
    }
    if (buffer_) {
      alDeleteBuffers(1, &buffer_);
      buffer_ = 0;
    }
  }

  [[noreturn]] void Fail(const std::filesystem::path& file, const std::string& why) {
    Release();
    throw std::runtime_error("sound file " + file.string() + ": " + why);
  }

  std::shared_ptr<AlOutput> out_;
  ALuint buffer_ = 0;
  ALuint source_ = 0;
  int fileRate_;
  int frequency_;
  int volume_ = 0;
  int pan_ = 0;
  bool looping_ = false;
  bool mono_;
};

std::unique_ptr<Buffer> LoadAlBuffer(const std::shared_ptr<AlOutput>& out,
                                     const std::filesystem::path& file) {
  const WavData wav = ReadWav(file);
  return std::make_unique<AlBuffer>(out, wav, file);
}

class AlDevice final : public Device {
 public:
  explicit AlDevice(std::shared_ptr<AlOutput> out) : out_(std::move(out)) {}
  std::unique_ptr<Buffer> LoadWav(const std::filesystem::path& file) override {
    return LoadAlBuffer(out_, file);
  }
  void Rest() override { out_->Rest(); }

 private:
  std::shared_ptr<AlOutput> out_;
};

class AlLoopbackDevice final : public LoopbackDevice {
 public:
  explicit AlLoopbackDevice(std::shared_ptr<AlOutput> out) : out_(std::move(out)) {}
  std::unique_ptr<Buffer> LoadWav(const std::filesystem::path& file) override {
    return LoadAlBuffer(out_, file);
  }
  int SampleRate() const override { return out_->sampleRate; }
  void Render(float* interleavedStereo, int frames) override {
    if (frames > 0) out_->render(out_->device, interleavedStereo, frames);
  }

 private:
  std::shared_ptr<AlOutput> out_;
};

}  // namespace

std::unique_ptr<Device> CreateOpenAlDevice() {
  if (ALCdevice* device = alcOpenDevice(nullptr)) {
    if (auto out = MakeOutput(device, nullptr)) {
      out->TakePauseProcs();
      return std::make_unique<AlDevice>(out);
    }
  }
  // No sound output on this machine.
  if (auto out = OpenLoopback(IdleMixRate)) {
    out->StartIdleMixer();
    return std::make_unique<AlDevice>(out);
  }
  return CreateNullDevice();
}

std::unique_ptr<LoopbackDevice> CreateOpenAlLoopbackDevice(int sampleRate) {
  auto out = OpenLoopback(sampleRate);
  if (!out) return nullptr;
  return std::make_unique<AlLoopbackDevice>(std::move(out));
}

}  // namespace dravo::sound
