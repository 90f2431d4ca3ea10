// The default device end to end: OpenAL Soft's wave-file backend stands in
// for a sound card, so what the game plays lands in a WAV file we can measure.
// OpenAL reads its configuration once per process, so the playing side runs
// in a fresh copy of this test program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/formats/wav.h"
#include "sound_test_wav.h"

namespace dravo::sound {
namespace {

using testing::Sine;
using testing::TempFolder;
using testing::WriteWav;

constexpr const char* kChildFolder = "DRAVO_WAVE_TEST_FOLDER";

// The playing side, started by the test below with OpenAL configured to
// write into the test's folder: a 1 kHz tone at full volume, then at -6 dB
// and twice the rate.
TEST(OpenAlWaveOutput, DISABLED_PlaysIntoTheFile) {
  const char* folder = std::getenv(kChildFolder);
  if (!folder) GTEST_SKIP() << "started by OpenAlWaveOutput.ToneReachesTheOutput";
  auto device = CreateOpenAlDevice();
  auto tone = device->LoadWav(std::filesystem::path(folder) / "tone.wav");
  tone->Play(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  tone->SetVolume(-600);
  tone->SetFrequency(2 * tone->FileFrequency());
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  tone->Stop();
}

struct Window {
  double rms, hz;
};

// 20 ms windows of the left channel: level and tone frequency.
std::vector<Window> Windows(const WavData& wav) {
  std::vector<double> left;
  const auto* samples = reinterpret_cast<const int16_t*>(wav.bytes.data());
  for (int64_t i = 0; i < wav.frames; ++i) left.push_back(samples[i * wav.channels] / 32768.0);
  const size_t size = static_cast<size_t>(wav.sampleRate / 50);
  std::vector<Window> windows;
  for (size_t start = 0; start + size <= left.size(); start += size) {
    double sum = 0;
    int crossings = 0;
    for (size_t i = start; i < start + size; ++i) {
      sum += left[i] * left[i];
      if (i > start && left[i - 1] < 0 && left[i] >= 0) ++crossings;
    }
    windows.push_back({std::sqrt(sum / size), crossings * 50.0});
  }
  return windows;
}

double MedianRms(const std::vector<Window>& windows, double hz) {
  std::vector<double> levels;
  for (const Window& w : windows) {
    if (std::abs(w.hz - hz) <= 0.05 * hz) levels.push_back(w.rms);
  }
  if (levels.size() < 5) return 0;
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  return levels[levels.size() / 2];
}

TEST(OpenAlWaveOutput, ToneReachesTheOutputAtItsVolumeAndRate) {
  TempFolder dir;
  WriteWav(dir.path / "tone.wav", 1, 16, 22050, Sine(1000, 22050, 22050));
  std::ofstream(dir.path / "alsoft.conf") << "[general]\ndrivers = wave\nfrequency = 44100\n"
                                             "sample-type = int16\nchannels = stereo\n"
                                             "[wave]\nfile = " << (dir.path / "out.wav").string()
                                          << "\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("ALSOFT_CONF", (dir.path / "alsoft.conf").c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    setenv(kChildFolder, dir.path.c_str(), 1);
    execl("/proc/self/exe", "test_platform", "--gtest_also_run_disabled_tests",
          "--gtest_filter=OpenAlWaveOutput.DISABLED_PlaysIntoTheFile", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const WavData out = ReadWav(dir.path / "out.wav");
  ASSERT_EQ(out.bitsPerSample, 16);
  const auto windows = Windows(out);
  const double full = MedianRms(windows, 1000);
  const double quieter = MedianRms(windows, 2000);  // doubled rate doubles the tone
  ASSERT_GT(full, 0.05);
  ASSERT_GT(quieter, 0.0);
  EXPECT_NEAR(quieter / full, 0.501, 0.03);
}

}  // namespace
}  // namespace dravo::sound
