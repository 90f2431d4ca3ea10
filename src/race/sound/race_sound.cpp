// The race's sounds: three looping voices (engine, tyre screech, off-road
// rumble) whose loudness and pitch follow the car every frame, and one-shot
// event sounds. Every volume goes through the player's loudness scale k.
#include "race/sound/race_sound.h"
#include "shared/attempt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/system/files.h"
#include "race/dashboard/panel.h"

namespace dravo::race {

using shared::Attempt;

namespace {

// Rounds to the nearest whole number, where a plain cast would cut towards zero.
int32_t Nearest(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

// Volume for a full-scale attenuation `level` (-10000 silent .. 0 loud) scaled by k.
int32_t ScaledLevel(const RaceSoundState& s, int32_t level) {
  // The scaling works on the distance above silence: with k = 0.5, level -2000 becomes 8000 * 0.5
  // - 10000 = -6000. With k = 0 every level gives -10000.
  return Nearest(static_cast<float>(level + 10000) * s.VolumeScale - 10000.0f);
}
// Start volume: k times `loudest` above silence.
int32_t StartVolume(const RaceSoundState& s, float loudest) {
  return Nearest(s.VolumeScale * loudest - 10000.0f);
}

// Needs race.sound.device already set. A bad path or a null buffer throws, so a buffer returned
// from here is never null.
std::unique_ptr<sound::Buffer> Load(Race& race, const std::string& relative) {
  const auto path = platform::ResolveGamePath(race.platform.appFolder, relative);
  if (!path) throw std::runtime_error("bad sound file name " + relative);
  auto buffer = race.sound.device->LoadWav(*path);
  if (!buffer) throw std::runtime_error("cannot load " + path->string());
  return buffer;
}

}  // namespace

// Logarithmic: a setting of 0 gives 0, 9 gives about 0.5 and 100 gives just under 1. The divisor
// is slightly above ln(101), which keeps scaled volumes from rising above 0.
float VolumeScaleFor(float soundVol) {
  float v = soundVol;
  if (!(v >= 0.0f)) v = 0.0f;  // below 0, and not a number, count as 0
  v = std::min(v, 100.0f);
  return std::log(v + 1.0f) / 4.616f;
}

// The device must come first, since Load uses it. A throw partway leaves the sounds loaded so far
// in race.sound, where SoundRelease can free them.
void SoundInit(Race& race) {
  RaceSoundState& s = race.sound;
  if (!race.platform.makeSound) throw std::runtime_error("no sound device");
  s.device = race.platform.makeSound();
  if (!s.device) throw std::runtime_error("no sound device");

  // 48 is the character code of '0', so car type 3 loads mcar3.wav; this yields a digit only for
  // types 0 to 9.
  const char carDigit = static_cast<char>(race.settings.CarType + 48);
  s.EngineVoice = Load(race, std::string("\\Sound\\mcar") + carDigit + ".wav");
  s.Start = Load(race, "\\Sound\\start.wav");
  s.Screech = Load(race, "\\Sound\\break.wav");
  s.Rumble = Load(race, "\\Sound\\Grnd.wav");
  s.Gear = Load(race, "\\Sound\\Gear.wav");
  s.Checkpoint = Load(race, "\\Sound\\Check.wav");
  s.Lap = Load(race, "\\Sound\\Round.wav");
  // The same file is loaded into two buffers so that CrashSound can start one while the other is
  // still sounding. Their volume is set at each crash, not here.
  s.CrashA = Load(race, "\\Sound\\Crush.wav");
  s.CrashB = Load(race, "\\Sound\\Crush.wav");
  s.Record = Load(race, "\\Sound\\Record.wav");

  s.VolumeScale = VolumeScaleFor(race.settings.SoundVol);
  s.CrashIndex = 0;
  s.EngineVoice->SetVolume(StartVolume(s, 9000));
  s.Start->SetVolume(StartVolume(s, 10000));
  s.Screech->SetVolume(-5000);
  s.EngineVoice->SetFrequency(12000);
  s.Rumble->SetVolume(-10000);
  s.Gear->SetVolume(StartVolume(s, 10000));
  s.Checkpoint->SetVolume(StartVolume(s, 9400));
  s.Checkpoint->SetFrequency(6000);
  s.Lap->SetVolume(StartVolume(s, 10000));
  s.Record->SetVolume(StartVolume(s, 10000));
}

// The three looping voices run from here until SoundStop; the per-frame functions change only
// their volume and pitch.
void SoundStart(Race& race) {
  RaceSoundState& s = race.sound;
  if (s.Start) s.Start->Play(false);
  if (s.EngineVoice) s.EngineVoice->Play(true);
  if (s.Screech) s.Screech->Play(true);
  if (s.Rumble) s.Rumble->Play(true);
  GearSound(race);
}

// The player's loudness scale affects the volume only; the frequency is passed on unchanged.
void EngineSound(Race& race, int16_t level, int32_t frequency) {
  RaceSoundState& s = race.sound;
  if (!s.EngineVoice) return;
  s.EngineVoice->SetVolume(ScaledLevel(s, level));
  s.EngineVoice->SetFrequency(frequency);
}

void ScreechSound(Race& race, int16_t level) {
  RaceSoundState& s = race.sound;
  if (s.Screech) s.Screech->SetVolume(ScaledLevel(s, level));
}

void RumbleSound(Race& race, int16_t level) {
  RaceSoundState& s = race.sound;
  if (!s.Rumble) return;
  s.Rumble->SetVolume(ScaledLevel(s, level));
  s.Rumble->SetFrequency(level + 22000);  // 12000 Hz when silent, 22000 Hz at full level
}

// Adding 12 before the remainder keeps gear -1 from giving a negative index: it becomes 11, while
// gear 3 stays 3. The panel is updated even when no gear sound is loaded.
void GearSound(Race& race) {
  if (race.sound.Gear) race.sound.Gear->Play(false);
  ShowGear(race, (race.car.Gear + 12) % 12);  // 11 for reverse
}

void CheckpointSound(Race& race) {
  if (race.sound.Checkpoint) race.sound.Checkpoint->Play(false);
}

void LapSound(Race& race) {
  if (race.sound.Lap) race.sound.Lap->Play(false);
}

void RecordSound(Race& race) {
  if (race.sound.Record) race.sound.Record->Play(false);
}

void CrashSound(Race& race, int16_t level) {
  RaceSoundState& s = race.sound;
  // Flips between 0 and 1, so the first crash after SoundInit plays CrashB and the next CrashA.
  // Setting the new volume leaves the previous crash's buffer alone.
  s.CrashIndex = static_cast<int16_t>(1 - s.CrashIndex);
  sound::Buffer* crash = (s.CrashIndex == 0 ? s.CrashA : s.CrashB).get();
  if (!crash) return;
  crash->SetVolume(ScaledLevel(s, level));
  crash->Play(false);
}

// Stops only the looping voices, each in its own attempt; one-shot sounds are left to end by
// themselves. The buffers stay loaded.
void SoundStop(Race& race) {
  RaceSoundState& s = race.sound;
  for (auto* voice : {&s.EngineVoice, &s.Screech, &s.Rumble})
    if (*voice) Attempt([&] { (*voice)->Stop(); });
}

// Buffers go before the device that made them. Resetting an empty pointer does nothing, so this
// also works after a partial SoundInit or when called twice.
void SoundRelease(Race& race) {
  RaceSoundState& s = race.sound;
  for (auto* b : {&s.EngineVoice, &s.Start, &s.Screech, &s.Rumble, &s.Gear, &s.Checkpoint, &s.Lap,
                  &s.CrashA, &s.CrashB, &s.Record})
    b->reset();
  s.device.reset();
}

}  // namespace dravo::race
