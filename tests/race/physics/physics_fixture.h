// A race on a hand-built grid with a scripted keyboard and a manual clock.
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "race/core/race.h"
#include "race/physics/physics.h"
#include "autopilot.h"

namespace dravo::race::testing {

namespace key = autopilot::key;

// The counter runs at 256000 counts a second: 1000 counts per tick.
constexpr int64_t CountsPerTick = 1000;

struct TestRace {
  platform::ScriptedKeyboard keys;
  platform::ManualClock clock{256 * CountsPerTick, 0};
  Race race;
  ContactInput at;           // where StandAt put the car, for the contact tests
  TickForces lastForces;     // what the last Step applied

  explicit TestRace(int16_t carType = 1, bool autoGear = false) {
    race.platform.keyboard = &keys;
    race.platform.clock = &clock;
    auto& s = race.settings;
    autopilot::UseDrivingKeys(s);
    s.CarType = carType;
    s.AutoGear = autoGear;
    s.Sens = 0.002f;
    s.LapCount = 3;
    race.clock.LapsLeft = 3;
    race.clock.RaceRunning = true;
    race.physics.FixedSeed = 12345;
    OpenField();
  }

  // Solid everywhere around an open road square, rows and columns 2..61.
  void OpenField() {
    for (auto& row : race.track.grid.cells) row.fill(cell::Outside);
    for (int z = 2; z < 62; ++z)
      for (int x = 2; x < 62; ++x) race.track.grid.At(z, x) = cell::Road;
  }

  void SetCell(int x, int z, uint8_t code) { race.track.grid.At(z, x) = code; }

  void AddCheckpoint(int x, int z) {
    SetCell(x, z, cell::Checkpoint);
    race.track.checkpoints.items.push_back({static_cast<int16_t>(x), static_cast<int16_t>(z), true});
    race.track.checkpoints.CheckCount++;
    race.track.checkpoints.ChecksLeft++;
  }

  void Init() { PhysicsInit(race); }

  // One loop turn in which `ticks` ticks of real time have passed.
  void Frame(int ticks = 4) {
    clock.Advance(ticks * CountsPerTick);
    PhysicsFrame(race);
  }

  void Step() { lastForces = PhysicsStep(race); }

  // Puts the reference point into cell (x, z) at the given fractions, as a tick would.
  void StandAt(int x, int z, float fx = 0.5f, float fz = 0.5f) {
    race.car.PosX = (static_cast<float>(x) + fx - 32.0f) * 2.0f;
    race.car.PosZ = (static_cast<float>(z) + fz - 32.0f) * 2.0f;
    auto& st = at.Spot;
    st.cx = static_cast<float>(x) + fx;
    st.cz = static_cast<float>(z) + fz;
    st.CellX = x;
    st.CellZ = z;
    st.fx = fx;
    st.fz = fz;
  }
};

// Every field of the car as raw bits, for bit-exact comparisons.
inline std::vector<uint32_t> Bits(const CarState& c) {
  std::vector<uint32_t> b;
  for (float f : {c.PosX, c.PosY, c.PosZ, c.Heading, c.VelX, c.VelY, c.VelZ, c.YawRate, c.Speed,
                  c.Steer, c.Throttle, c.Brake, c.Clutch, c.EngineSpeed, c.Roll, c.Pitch,
                  c.WheelSpinFront, c.WheelSpinRear})
    b.push_back(std::bit_cast<uint32_t>(f));
  b.push_back(static_cast<uint16_t>(c.Gear));
  b.push_back(c.OnTarmac ? 1u : 0u);
  b.push_back(c.BrakeLights ? 1u : 0u);
  return b;
}

}  // namespace dravo::race::testing
