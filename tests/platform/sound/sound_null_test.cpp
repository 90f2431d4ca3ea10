/*
 * Covers WAV reading, the volume-to-gain conversion and the buffer state kept by the null device.
 * The file tests write WAV files into a temporary folder with WriteWav, then read them back with
 * ReadWav or load them through a device. What a test expects of a sample therefore follows from
 * WriteWav's scaling and rounding. The device tests set values on a loaded buffer and read them
 * back through its getters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/sound/sound.h"
#include "platform/formats/wav.h"
#include "sound_test_wav.h"

namespace dravo::sound {
namespace {

using testing::Sine;
using testing::TempFolder;
using testing::WriteWav;

TEST(SoundWav, KeepsTheFileFormatAndRate) {
  TempFolder dir;
  struct Case {
    int channels, bits, rate;
  };
  for (Case c : {Case{1, 8, 11025}, Case{1, 16, 22050}, Case{2, 8, 8000}, Case{2, 16, 44100}}) {
    SCOPED_TRACE(::testing::Message() << c.channels << "ch " << c.bits << "bit " << c.rate);
    // 100 frames with two marked samples in front. In mono they are frames 0 and 1, in stereo the
    // left and right of frame 0, so the same byte positions serve both layouts.
    std::vector<double> samples(static_cast<size_t>(100 * c.channels), 0.0);
    samples[0] = 0.5;
    samples[1] = -0.5;
    WriteWav(dir.path / "a.wav", c.channels, c.bits, c.rate, samples);
    const WavData wav = ReadWav(dir.path / "a.wav");
    EXPECT_EQ(wav.channels, c.channels);
    EXPECT_EQ(wav.bitsPerSample, c.bits);
    EXPECT_EQ(wav.sampleRate, c.rate);
    EXPECT_EQ(wav.frames, 100);
    // An assertion that ends the test on failure, because the lines below index into these bytes.
    // Stereo 16-bit gives 100 * 2 * 16 / 8 = 400.
    ASSERT_EQ(wav.bytes.size(), static_cast<size_t>(100 * c.channels * c.bits / 8));
    if (c.bits == 8) {
      // WriteWav rounds 0.5 * 127 = 63.5 away from zero to 64, then adds the midpoint 128.
      EXPECT_EQ(wav.bytes[0], 128 + 64);  // unsigned 8-bit samples come back unchanged
      EXPECT_EQ(wav.bytes[1], 128 - 64);
      EXPECT_EQ(wav.bytes[2], 128);
    } else {
      int16_t first, second;
      std::memcpy(&first, &wav.bytes[0], 2);
      std::memcpy(&second, &wav.bytes[2], 2);
      // 0.5 * 32767 = 16383.5 also rounds away from zero, to 16384.
      EXPECT_EQ(first, 16384);
      EXPECT_EQ(second, -16384);
    }
  }
}

TEST(SoundWav, RefusesFilesItCannotPlay) {
  TempFolder dir;
  std::ofstream(dir.path / "text.wav") << "not a sound at all";
  std::ofstream(dir.path / "empty.wav");
  WriteWav(dir.path / "nosamples.wav", 1, 16, 22050, {});
  // 40 samples make ten frames of four channels under a well-formed header, so the channel count
  // is what gets refused.
  WriteWav(dir.path / "quad.wav", 4, 16, 22050, std::vector<double>(40, 0.0));
  for (const char* name : {"missing.wav", "text.wav", "empty.wav", "nosamples.wav", "quad.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ReadWav(dir.path / name), std::runtime_error);
  }
  EXPECT_THROW(ReadWav(dir.path), std::runtime_error);  // a folder
}

TEST(SoundUnits, VolumeToGain) {
  EXPECT_DOUBLE_EQ(VolumeToGain(0), 1.0);
  // Volume is in hundredths of a decibel: -600 is -6 dB, and 10^(-6/20) = 0.501187.
  EXPECT_NEAR(VolumeToGain(-600), 0.501187, 1e-6);
  EXPECT_NEAR(VolumeToGain(-2000), 0.1, 1e-12);
  // The formula would still give 0.00001 here; the bottom of the range has to be exact silence.
  EXPECT_EQ(VolumeToGain(-10000), 0.0);
  EXPECT_EQ(VolumeToGain(-20000), 0.0);
  EXPECT_DOUBLE_EQ(VolumeToGain(500), 1.0);  // no amplification
}

TEST(NullSound, LoadWavChecksTheFile) {
  TempFolder dir;
  auto device = CreateNullDevice();
  EXPECT_THROW(device->LoadWav(dir.path / "missing.wav"), std::runtime_error);
  // Both format marks are in place but no usable chunk follows, so matching the marks alone would
  // not reject it.
  std::ofstream(dir.path / "bad.wav") << "RIFF....WAVEjunk";
  EXPECT_THROW(device->LoadWav(dir.path / "bad.wav"), std::runtime_error);
}

TEST(NullSound, BuffersKeepTheirSettings) {
  TempFolder dir;
  WriteWav(dir.path / "a.wav", 1, 16, 22050, Sine(1000, 22050, 2205));
  auto device = CreateNullDevice();
  auto buffer = device->LoadWav(dir.path / "a.wav");
  EXPECT_EQ(buffer->FileFrequency(), 22050);
  EXPECT_EQ(buffer->Frequency(), 22050);
  EXPECT_EQ(buffer->Volume(), 0);
  EXPECT_EQ(buffer->Pan(), 0);
  EXPECT_FALSE(buffer->IsPlaying());

  buffer->SetVolume(-1234);
  buffer->SetFrequency(48100);
  buffer->SetPan(-300);
  EXPECT_EQ(buffer->Volume(), -1234);
  EXPECT_EQ(buffer->Frequency(), 48100);
  EXPECT_EQ(buffer->Pan(), -300);

  // Out-of-range values are clamped; frequency 0 means the file's own rate.
  buffer->SetVolume(-12000);
  buffer->SetFrequency(5);
  buffer->SetPan(20000);
  EXPECT_EQ(buffer->Volume(), -10000);
  EXPECT_EQ(buffer->Frequency(), 100);
  EXPECT_EQ(buffer->Pan(), 10000);
  buffer->SetVolume(300);
  buffer->SetFrequency(0);
  EXPECT_EQ(buffer->Volume(), 0);
  EXPECT_EQ(buffer->Frequency(), 22050);
}

TEST(NullSound, OneShotPlaysUntilStopped) {
  TempFolder dir;
  WriteWav(dir.path / "a.wav", 1, 8, 8000, Sine(1000, 8000, 80));
  auto device = CreateNullDevice();
  auto buffer = device->LoadWav(dir.path / "a.wav");
  buffer->Play(false);
  EXPECT_TRUE(buffer->IsPlaying());
  EXPECT_FALSE(buffer->Looping());
  buffer->Play(true);  // a second request only changes the looping flag
  EXPECT_TRUE(buffer->IsPlaying());
  EXPECT_TRUE(buffer->Looping());
  buffer->Stop();
  EXPECT_FALSE(buffer->IsPlaying());
}

}  // namespace
}  // namespace dravo::sound
