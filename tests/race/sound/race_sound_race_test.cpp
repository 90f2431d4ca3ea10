// The race sound through a whole headless race: the engine's pitch follows the
// engine speed, and the first crash sounds on the second crash buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "race/sound/race_sound.h"
#include "support/race_harness.h"

namespace dravo::race {
namespace {

// Key codes the harness keyboard is given; the hook below presses and releases them to drive the
// race.
constexpr uint8_t Escape = 27, Yes = 89, Accelerate = 38, GearUp = 65;

TEST(RaceSoundInARace, EnginePitchRisesWithThrottleAndFirstCrashUsesTheSecondBuffer) {
  testing::GameFolder game;
  game.WriteRaceIni(game.DefaultRaceIni());
  testing::HeadlessRace run(game);

  int idleFrequency = 0, loudestFrequency = 0, crashTurn = 0;
  // The crash values start out opposite to what is expected below, so a race in which the hook
  // records no crash cannot pass by accident.
  int crashAVolume = 1, crashBVolume = 1, expectedCrashVolume = 0;
  bool crashAPlaying = true, crashBPlaying = false;
  int16_t crashIndex = -1;
  run.everyTurn = [&](testing::HeadlessRace& r, long turn) {
    Race& race = *r.race;
    const RaceSoundState& s = race.sound;
    // The lines below dereference the voice, so turns on which it is not set up are skipped.
    if (!s.EngineVoice) return;
    if (turn == 20) idleFrequency = s.EngineVoice->Frequency();
    if (turn == 21) r.keyboard.Press(GearUp);
    if (turn == 30) {
      r.keyboard.Release(GearUp);
      r.keyboard.Press(Accelerate);
    }
    // This runs before the crash check, so the crash turn itself still counts; later turns do not,
    // as crashTurn is then set.
    if (turn > 30 && crashTurn == 0) loudestFrequency = std::max(loudestFrequency, s.EngineVoice->Frequency());
    if (crashTurn == 0 && race.physics.Events.CrashSounds > 0) {
      crashTurn = static_cast<int>(turn);
      crashIndex = s.CrashIndex;
      crashAPlaying = s.CrashA->IsPlaying();
      crashBPlaying = s.CrashB->IsPlaying();
      crashAVolume = s.CrashA->Volume();
      crashBVolume = s.CrashB->Volume();
      // The level is scaled as a distance above -10000: level -2000 at scale 0.5 gives 8000 * 0.5
      // - 10000 = -6000.
      expectedCrashVolume = static_cast<int>(
          std::nearbyint((race.physics.Events.LastCrashLevel + 10000) * s.VolumeScale - 10000.0f));
      r.keyboard.ReleaseAll();
      r.keyboard.Press(Escape);
    }
    if (crashTurn != 0 && turn == crashTurn + 5) {
      r.keyboard.Release(Escape);
      r.keyboard.Press(Yes);
    }
  };
  run.Run();

  // Idle: EngineSpeed about 0.2, so 40000 * 0.2 + 100 Hz.
  EXPECT_NEAR(idleFrequency, 8100, 800);
  // At 40000 Hz per unit of engine speed, 10000 Hz means the speed rose by more than 0.25.
  EXPECT_GT(loudestFrequency, idleFrequency + 10000);
  // Stops the test here, since the crash values below mean nothing without a crash.
  ASSERT_NE(crashTurn, 0) << "the car never hit anything";
  EXPECT_EQ(crashIndex, 1);
  EXPECT_TRUE(crashBPlaying);
  EXPECT_FALSE(crashAPlaying);
  EXPECT_EQ(crashBVolume, expectedCrashVolume);
  EXPECT_NE(crashAVolume, crashBVolume);
  // Shutdown released every buffer and the device.
  EXPECT_FALSE(run.race->sound.EngineVoice);
  EXPECT_FALSE(run.race->sound.device);
}

}  // namespace
}  // namespace dravo::race
