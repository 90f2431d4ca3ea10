// What the buffers' settings do to the sound that reaches the output, for
// both sound devices (OpenAL's, and our own mixer the launcher plays through),
// measured on their loopback forms that mix on demand.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/sound.h"
#include "sound_test_wav.h"

namespace dravo::sound {
namespace {

using testing::Sine;
using testing::TempFolder;
using testing::WriteWav;

constexpr int kOutRate = 44100;

struct Mix {
  std::vector<float> left, right;
};

Mix Render(LoopbackDevice& device, double seconds) {
  const int frames = static_cast<int>(seconds * device.SampleRate());
  std::vector<float> interleaved(static_cast<size_t>(frames) * 2);
  device.Render(interleaved.data(), frames);
  Mix mix;
  for (int i = 0; i < frames; ++i) {
    mix.left.push_back(interleaved[2 * i]);
    mix.right.push_back(interleaved[2 * i + 1]);
  }
  return mix;
}

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

double Peak(const std::vector<float>& s) {
  double peak = 0;
  for (float v : s) peak = std::max(peak, double(std::abs(v)));
  return peak;
}

// Frequency of a clean tone from its rising zero crossings.
double ToneFrequency(const std::vector<float>& s, int rate) {
  int first = -1, last = -1, crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return double(crossings - 1) * rate / (last - first);
}

struct DeviceKind {
  const char* name;
  std::unique_ptr<LoopbackDevice> (*makeLoopback)(int sampleRate);
};

const DeviceKind kDevices[] = {
    {"OpenAl", CreateOpenAlLoopbackDevice},
    {"Mixer", CreateMixerLoopbackDevice},
};

template <class Kind>
std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param.name;
}

// Our mixer on SDL's output with the audio driver `driver` (SDL's own
// "dummy" plays into nothing in real time; an unknown one leaves no output).
std::unique_ptr<Device> SdlAudioWith(const char* driver, std::chrono::milliseconds closeAfterResting) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("SDL_AUDIODRIVER", driver, 1);
  auto device = CreateSdlAudioDevice(closeAfterResting);
  if (saved)
    setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  return device;
}

struct DefaultKind {
  const char* name;
  std::unique_ptr<Device> (*make)();
};

const DefaultKind kDefaultDevices[] = {
    {"OpenAl", CreateOpenAlDevice},
    {"MixerOnSdl", [] { return SdlAudioWith("dummy", std::chrono::seconds(10)); }},
    // Closed at its first rest, opened again by the next sound.
    {"MixerOnSdlClosingWhenResting", [] { return SdlAudioWith("dummy", std::chrono::milliseconds(0)); }},
    // No output at all: the silent stand-in mixes in real time.
    {"MixerWithoutOutput", [] { return SdlAudioWith("no_such_driver", std::chrono::seconds(10)); }},
};

class LoopbackSound : public ::testing::TestWithParam<DeviceKind> {
 protected:
  void SetUp() override {
    device_ = GetParam().makeLoopback(kOutRate);
    ASSERT_NE(device_, nullptr) << "no loopback form (OpenAL without ALC_SOFT_loopback)";
  }
  std::unique_ptr<Buffer> Load(const char* name, int channels, int bits, int rate,
                               const std::vector<double>& samples) {
    WriteWav(dir_.path / name, channels, bits, rate, samples);
    return device_->LoadWav(dir_.path / name);
  }
  // Mixes past the short ramp OpenAL uses for gain and pitch changes.
  Mix Settled(double seconds) {
    Render(*device_, 0.1);
    return Render(*device_, seconds);
  }

  TempFolder dir_;
  std::unique_ptr<LoopbackDevice> device_;
};

TEST_P(LoopbackSound, VolumeSetsTheLevelInHundredthsOfADecibel) {
  auto tone = Load("tone.wav", 1, 16, 22050, Sine(1000, 22050, 22050));
  tone->Play(true);
  const double full = Rms(Settled(0.5).left);
  ASSERT_GT(full, 0.05);

  struct Case {
    int volume;
    double ratio;
  };
  for (Case c : {Case{-600, 0.501}, Case{-2000, 0.1}, Case{0, 1.0}}) {
    SCOPED_TRACE(c.volume);
    tone->SetVolume(c.volume);
    EXPECT_EQ(tone->Volume(), c.volume);
    EXPECT_NEAR(Rms(Settled(0.5).left) / full, c.ratio, 0.01);
  }

  tone->SetVolume(-10000);
  const Mix silent = Settled(0.5);
  EXPECT_EQ(Peak(silent.left), 0.0);
  EXPECT_EQ(Peak(silent.right), 0.0);
  EXPECT_TRUE(tone->IsPlaying());  // silent, but still playing
}

TEST_P(LoopbackSound, FrequencyIsThePlaybackRate) {
  auto tone = Load("tone.wav", 1, 16, 22050, Sine(1000, 22050, 22050));
  EXPECT_EQ(tone->FileFrequency(), 22050);
  EXPECT_EQ(tone->Frequency(), 22050);
  tone->Play(true);
  EXPECT_NEAR(ToneFrequency(Settled(0.5).left, kOutRate), 1000, 10);

  struct Case {
    int hz;
    double tone;
  };
  for (Case c : {Case{44100, 2000}, Case{11025, 500}, Case{6000, 1000.0 * 6000 / 22050}}) {
    SCOPED_TRACE(c.hz);
    tone->SetFrequency(c.hz);
    EXPECT_EQ(tone->Frequency(), c.hz);
    EXPECT_NEAR(ToneFrequency(Settled(0.5).left, kOutRate), c.tone, c.tone * 0.01);
  }
  tone->SetFrequency(0);  // back to the file's own rate
  EXPECT_EQ(tone->Frequency(), 22050);
  EXPECT_NEAR(ToneFrequency(Settled(0.5).left, kOutRate), 1000, 10);
}

TEST_P(LoopbackSound, OneShotEndsAndPlaysAgainFromTheStart) {
  auto shot = Load("shot.wav", 1, 8, 11025, Sine(500, 11025, 1103));  // 0.1 s
  EXPECT_FALSE(shot->IsPlaying());
  shot->Play(false);
  EXPECT_TRUE(shot->IsPlaying());
  EXPECT_FALSE(shot->Looping());
  EXPECT_GT(Peak(Render(*device_, 0.05).left), 0.1);
  EXPECT_TRUE(shot->IsPlaying());
  Render(*device_, 0.1);
  EXPECT_FALSE(shot->IsPlaying());
  EXPECT_EQ(Peak(Render(*device_, 0.05).left), 0.0);

  shot->Play(false);
  EXPECT_TRUE(shot->IsPlaying());
  EXPECT_GT(Peak(Render(*device_, 0.05).left), 0.1);
}

TEST_P(LoopbackSound, LoopingPlaysOn) {
  auto loop = Load("loop.wav", 1, 16, 22050, Sine(1000, 22050, 2205));  // 0.1 s
  loop->Play(true);
  EXPECT_TRUE(loop->Looping());
  Render(*device_, 0.5);
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_GT(Rms(Render(*device_, 0.1).left), 0.05);
  loop->Stop();
  EXPECT_FALSE(loop->IsPlaying());
  EXPECT_EQ(Peak(Render(*device_, 0.05).left), 0.0);
}

// Half a second of silence, then a tone: where the sound is tells whether a
// buffer was rewound.
std::vector<double> SilenceThenTone() {
  std::vector<double> s(11025, 0.0);
  const auto tone = Sine(1000, 22050, 11025);
  s.insert(s.end(), tone.begin(), tone.end());
  return s;
}

TEST_P(LoopbackSound, PlayWhilePlayingDoesNotRewind) {
  auto sound = Load("late.wav", 1, 16, 22050, SilenceThenTone());
  sound->Play(false);
  Render(*device_, 0.6);
  sound->Play(false);
  EXPECT_GT(Rms(Render(*device_, 0.1).left), 0.05);  // still in the tone, not back in the silence
}

TEST_P(LoopbackSound, StopPausesAndPlayResumes) {
  auto sound = Load("late.wav", 1, 16, 22050, SilenceThenTone());
  sound->Play(false);
  Render(*device_, 0.6);
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
  Render(*device_, 0.2);
  sound->Play(false);
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_GT(Rms(Render(*device_, 0.1).left), 0.05);
}

TEST_P(LoopbackSound, PanMovesAMonoSoundToOneSide) {
  auto tone = Load("tone.wav", 1, 16, 22050, Sine(1000, 22050, 22050));
  tone->Play(true);
  Mix centre = Settled(0.3);
  EXPECT_NEAR(Rms(centre.left) / Rms(centre.right), 1.0, 0.01);

  tone->SetPan(10000);
  EXPECT_EQ(tone->Pan(), 10000);
  Mix right = Settled(0.3);
  EXPECT_LT(Rms(right.left), 0.01 * Rms(right.right));

  tone->SetPan(-10000);
  Mix left = Settled(0.3);
  EXPECT_LT(Rms(left.right), 0.01 * Rms(left.left));

  // The quieter side is lowered by the pan in hundredths of a decibel.
  struct Case {
    int pan;
    double quieterOverLouder;
  };
  for (Case c : {Case{-600, 0.501}, Case{1000, 0.316}, Case{-2000, 0.1}}) {
    SCOPED_TRACE(c.pan);
    tone->SetPan(c.pan);
    Mix mix = Settled(0.3);
    const double l = Rms(mix.left), r = Rms(mix.right);
    EXPECT_NEAR(c.pan < 0 ? r / l : l / r, c.quieterOverLouder, 0.05 * c.quieterOverLouder + 0.01);
  }
}

TEST_P(LoopbackSound, StereoFilesKeepTheirChannels) {
  std::vector<double> samples;
  for (double s : Sine(1000, 22050, 11025)) {
    samples.push_back(s);    // left: tone
    samples.push_back(0.0);  // right: silence
  }
  for (int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    auto stereo = Load(bits == 8 ? "s8.wav" : "s16.wav", 2, bits, 22050, samples);
    stereo->Play(false);
    Mix mix = Render(*device_, 0.3);
    EXPECT_GT(Rms(mix.left), 0.05);
    EXPECT_LT(Rms(mix.right), 0.1 * Rms(mix.left));
    stereo->Stop();
  }
}

TEST_P(LoopbackSound, LoadWavThrowsForAMissingOrBrokenFile) {
  EXPECT_THROW(device_->LoadWav(dir_.path / "missing.wav"), std::runtime_error);
  std::ofstream(dir_.path / "bad.wav") << "RIFF";
  EXPECT_THROW(device_->LoadWav(dir_.path / "bad.wav"), std::runtime_error);
}

TEST_P(LoopbackSound, BuffersMayOutliveTheirDevice) {
  auto tone = Load("tone.wav", 1, 16, 22050, Sine(1000, 22050, 2205));
  device_.reset();
  tone->Play(false);
  tone->SetVolume(-100);
  tone->Stop();
  EXPECT_FALSE(tone->IsPlaying());
}

// The default device with a 20 ms one-shot, silent. On a machine without a
// sound card the default device is a silent one that still runs in real
// time; with a card it is the card.
class DefaultDevice : public ::testing::TestWithParam<DefaultKind> {
 protected:
  void SetUp() override {
    WriteWav(dir_.path / "blip.wav", 1, 16, 22050, Sine(1000, 22050, 441));
    device_ = GetParam().make();
    ASSERT_NE(device_, nullptr);
    blip_ = device_->LoadWav(dir_.path / "blip.wav");
    blip_->SetVolume(-10000);
  }
  // Whether the one-shot, once playing, ends within 20 seconds.
  bool PlaysToItsEnd() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (blip_->IsPlaying() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !blip_->IsPlaying();
  }

  TempFolder dir_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Buffer> blip_;
};

TEST_P(DefaultDevice, OneShotEnds) {
  blip_->Play(false);
  EXPECT_TRUE(PlaysToItsEnd());
}

// A device that rests mixes nothing until one of its sounds plays again;
// that sound then plays and ends as before, however often it rested.
TEST_P(DefaultDevice, ARestingDeviceWakesForTheNextSound) {
  for (int round = 0; round < 3; ++round) {
    device_->Rest();
    if (round == 2) device_->Rest();  // resting twice changes nothing
    blip_->Play(false);
    EXPECT_TRUE(blip_->IsPlaying()) << "round " << round;
    EXPECT_TRUE(PlaysToItsEnd()) << "round " << round << ": the sound never ended";
  }
}

// SDL's output, closed while the menu rested, is opened again by the next
// sound on a worker thread: a sound server that hangs does not hold up the
// program's thread (the sound plays and ends silently meanwhile), and one
// that refuses is asked again at the next sound after a rest.
TEST(MixerOnSdl, AReopenWaitsOnAWorkerAndAFailedOneIsTriedAgain) {
  TempFolder dir;
  WriteWav(dir.path / "blip.wav", 1, 16, 22050, Sine(1000, 22050, 441));
  std::mutex m;
  std::condition_variable changed;
  bool released = false;
  int asked = 0;
  std::set<std::thread::id> askedOn;
  auto mayReopen = [&] {
    std::unique_lock lock(m);
    ++asked;
    askedOn.insert(std::this_thread::get_id());
    changed.notify_all();
    if (asked == 1) {  // the first: hangs until the test lets go, then refuses
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
      return false;
    }
    return true;
  };
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = CreateSdlAudioDevice(std::chrono::milliseconds(0), mayReopen);
  saved ? (void)setenv("SDL_AUDIODRIVER", saved->c_str(), 1) : (void)unsetenv("SDL_AUDIODRIVER");
  auto blip = device->LoadWav(dir.path / "blip.wav");
  blip->SetVolume(-10000);
  auto playsToItsEnd = [&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (blip->IsPlaying() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !blip->IsPlaying();
  };

  device->Rest();  // closes SDL's output at once
  blip->Play(false);
  EXPECT_TRUE(playsToItsEnd()) << "the sound ended while the reopen hung";
  {
    std::unique_lock lock(m);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return asked == 1; }));
    released = true;
    changed.notify_all();
  }
  for (int round = 0; round < 2; ++round) {
    // Until the refused open has been taken, a rest and a sound change nothing.
    device->Rest();
    blip->Play(false);
    EXPECT_TRUE(playsToItsEnd()) << "round " << round;
  }
  std::unique_lock lock(m);
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return asked >= 2; }))
      << "a later sound asks for the output again";
  EXPECT_EQ(askedOn.count(std::this_thread::get_id()), 0u) << "never on the program's thread";
}

INSTANTIATE_TEST_SUITE_P(Devices, LoopbackSound, ::testing::ValuesIn(kDevices), KindName<DeviceKind>);
INSTANTIATE_TEST_SUITE_P(Devices, DefaultDevice, ::testing::ValuesIn(kDefaultDevices), KindName<DefaultKind>);

}  // namespace
}  // namespace dravo::sound
