// Sound files: plain mono 16-bit PCM WAV, loops that join without a click.
#include <gtest/gtest.h>

#include <cstdlib>

#include "datagen_support.h"
#include "sounds.h"

namespace dravo::datagen {
namespace {

using namespace dgtest;

TEST(Sounds, EveryFileIsMonoSixteenBitPcm) {
  ASSERT_EQ(SoundFiles().size(), 13u);
  for (const SoundInfo& s : SoundFiles()) {
    auto b = ReadBytes(GameDir() / "Sound" / s.file);
    ASSERT_GE(b.size(), 46u) << s.file;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << s.file;
    EXPECT_EQ(I32(b, 4), static_cast<int32_t>(b.size()) - 8) << s.file;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << s.file;
    EXPECT_EQ(I32(b, 16), 16);
    EXPECT_EQ(I16(b, 20), 1) << s.file << ": PCM";
    EXPECT_EQ(I16(b, 22), 1) << s.file << ": mono";
    EXPECT_EQ(I32(b, 24), s.rate) << s.file;
    EXPECT_EQ(I32(b, 28), s.rate * 2) << s.file;
    EXPECT_EQ(I16(b, 32), 2) << s.file;
    EXPECT_EQ(I16(b, 34), 16) << s.file;
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << s.file;
    const int32_t bytes = I32(b, 40);
    EXPECT_EQ(bytes, static_cast<int32_t>(b.size()) - 44) << s.file;
    const size_t n = static_cast<size_t>(bytes) / 2;
    EXPECT_GE(n, static_cast<size_t>(s.rate / 50)) << s.file;
    int peak = 0, step = 0;
    for (size_t i = 0; i < n; ++i) {
      int v = I16(b, 44 + 2 * i);
      peak = std::max(peak, std::abs(v));
      if (i) step = std::max(step, std::abs(v - I16(b, 44 + 2 * (i - 1))));
    }
    EXPECT_GT(peak, 8000) << s.file << " is too quiet";
    EXPECT_LT(peak, 32767) << s.file << " clips";
    if (s.loop) {
      // Played round and round: the jump from the last sample to the first is
      // no bigger than the sound's own steps.
      int seam = std::abs(I16(b, 44) - I16(b, 44 + 2 * (n - 1)));
      EXPECT_LE(seam, step) << s.file;
      EXPECT_GE(n, static_cast<size_t>(s.rate / 4)) << s.file << " is a short loop";
    }
  }
}

}  // namespace
}  // namespace dravo::datagen
