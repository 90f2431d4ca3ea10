// Sound buffers in the shape the race plays them: volume in hundredths of a
// decibel (0 loud, -10000 silent), frequency as playback rate in Hz, pan.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace dravo::sound {

class Buffer {
 public:
  virtual ~Buffer() = default;
  virtual void SetVolume(int hundredthsDb) = 0;  // clamped to -10000..0
  virtual void SetFrequency(int hz) = 0;         // playback rate, clamped to
                                                 // 100..200000; 0 = the file's
  virtual void SetPan(int pan) = 0;              // -10000 left .. 10000 right
  virtual void Play(bool looping) = 0;           // no rewind when already playing
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual int Volume() const = 0;
  virtual int Frequency() const = 0;
  virtual int FileFrequency() const = 0;  // the WAV file's own rate
  virtual int Pan() const = 0;
  virtual bool Looping() const = 0;  // as asked by the last Play
};

class Device {
 public:
  virtual ~Device() = default;
  // A static buffer with the file's own format and rate; throws
  // std::runtime_error for a missing or unreadable file.
  virtual std::unique_ptr<Buffer> LoadWav(const std::filesystem::path& file) = 0;
  // Stops mixing until the next Play of one of its buffers: a device that
  // mixes in real time costs processor time even in silence. Call it only
  // when none of its buffers plays (a playing one would stand still). A
  // device that mixes only when asked ignores it.
  virtual void Rest() {}
};

// OpenAL device on the default output. When the machine has no sound output
// it opens a silent OpenAL device that still runs in real time (one-shots
// end, IsPlaying turns false), else the null device below, so the game runs.
// Buffers keep DirectSound's habits: Stop pauses where it is, Play resumes;
// a one-shot that has ended starts again from the beginning.
std::unique_ptr<Device> CreateOpenAlDevice();

// An OpenAL device that mixes only when asked: tests and tools pull the
// output and look at what the buffers' settings made of the sound.
class LoopbackDevice : public Device {
 public:
  virtual int SampleRate() const = 0;
  // Mixes the next `frames` frames as interleaved stereo floats (L, R).
  virtual void Render(float* interleavedStereo, int frames) = 0;
};
// nullptr when this OpenAL has no loopback support.
std::unique_ptr<LoopbackDevice> CreateOpenAlLoopbackDevice(int sampleRate);

// Our own small mixer over SDL's default audio output, with the same buffer
// habits as the OpenAL device. It keeps only its buffers' samples, where an
// OpenAL context holds megabytes of voices: the choice for a program with a
// few short sounds. Without sound output it mixes silently in real time.
// Once it has rested for `closeAfterResting` it closes SDL's output, which
// otherwise goes on feeding silence to the sound server; the next Play opens
// it again on a worker thread (the caller never waits for it), the sounds
// mixing silently meanwhile; a failed open is tried again at the next Play
// after a rest. `mayReopen`, when given, is asked on that worker before each
// reopen; false makes it fail (tests of a hung or refusing sound server).
std::unique_ptr<Device> CreateSdlAudioDevice(
    std::chrono::milliseconds closeAfterResting = std::chrono::seconds(10),
    std::function<bool()> mayReopen = {});
// The same mixer, mixing only when asked.
std::unique_ptr<LoopbackDevice> CreateMixerLoopbackDevice(int sampleRate);

// A device that plays nothing but keeps each buffer's settings and "playing"
// state (headless races). LoadWav still reads and checks the file. Having no
// clock, a buffer stays playing from Play until Stop, one-shots included.
std::unique_ptr<Device> CreateNullDevice();

}  // namespace dravo::sound
