// The car's state after a long scripted drive, pinned to the bit: any change in
// the order or kind of the floating-point work of a tick shows up here. The
// tracks are built in code, so the pins do not move with the shipped tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace dravo::race::testing {
namespace {

constexpr int64_t kPinnedSteps = 10000;

// An open square of road with a start arrow, two checkpoints, a strip of
// grass, diagonal road edges, a block of buildings and a few trees.
void BuildScenicField(TestRace& t) {
  t.SetCell(32, 20, cell::ArrowFirst);  // start, heading +z
  t.AddCheckpoint(32, 40);
  t.AddCheckpoint(20, 32);
  for (int z = 10; z < 55; ++z)
    for (int x = 40; x < 46; ++x) t.SetCell(x, z, cell::Grass);
  for (int i = 0; i < 4; ++i) {
    t.SetCell(24 + i, 28, static_cast<uint8_t>(cell::DiagonalFirst + i));
    t.SetCell(24 + i, 29, static_cast<uint8_t>(cell::DiagonalFirst + 3 - i));
  }
  for (int z = 46; z < 50; ++z)
    for (int x = 28; x < 32; ++x) t.SetCell(x, z, cell::BuildingFirst);
  t.race.track.obstacles = {{0, 33.5f, 26.5f}, {1, 30.2f, 35.4f}, {2, 28.0f, 46.0f}, {0, 42.5f, 30.5f}};
}

// A narrow corridor of road inside grass, walled on all sides, with the start
// arrow facing -x: the car scrapes walls and runs onto grass often.
void BuildNarrowCorridor(TestRace& t) {
  for (auto& row : t.race.track.grid.cells) row.fill(cell::Outside);
  for (int z = 20; z < 44; ++z)
    for (int x = 12; x < 52; ++x) t.SetCell(x, z, cell::Grass);
  for (int x = 14; x < 50; ++x)
    for (int z = 30; z < 34; ++z) t.SetCell(x, z, cell::Road);
  t.SetCell(45, 31, static_cast<uint8_t>(cell::ArrowFirst + 3));
  t.AddCheckpoint(20, 32);
  t.race.track.obstacles = {{0, 30.5f, 31.0f}, {1, 25.5f, 33.5f}};
}

// The keys held in frame `frame`: phases of accelerating, steering, braking,
// hand-braking and shifting, long enough to reach speed and hit things.
void PressKeysFor(platform::ScriptedKeyboard& keys, int frame) {
  keys.ReleaseAll();
  const int phase = (frame / 24) % 12;
  const int inPhase = frame % 24;
  switch (phase) {
    case 0:
      if (inPhase == 0) keys.Press(key::GearUp);
      keys.Press(key::Accelerate);
      break;
    case 1:
    case 2:
      if (inPhase == 5) keys.Press(key::GearUp);
      keys.Press(key::Accelerate);
      if (phase == 2) keys.Press(key::Left);
      break;
    case 3:
      keys.Press(key::Accelerate);
      keys.Press(key::Right);
      break;
    case 4:
      keys.Press(key::Brake);
      break;
    case 5:
      keys.Press(key::Accelerate);
      keys.Press(key::HandBrake);
      keys.Press(key::Left);
      break;
    case 6:
      if (inPhase == 0) keys.Press(key::GearDown);
      keys.Press(key::Accelerate);
      break;
    case 7:
      keys.Press(key::Accelerate);
      if (inPhase < 20) keys.Press(key::Right);
      if (inPhase == 18) keys.Press(key::Camera);
      break;
    case 8:
      if (inPhase == 0) keys.Press(key::GearDown);
      if (inPhase == 10) keys.Press(key::GearDown);
      break;
    case 9:
      if (inPhase == 0) keys.Press(key::GearDown);  // reverse
      keys.Press(key::Accelerate);
      break;
    case 10:
      if (inPhase == 0 || inPhase == 12) keys.Press(key::GearUp);
      keys.Press(key::Accelerate);
      keys.Press(key::Left);
      break;
    default:
      keys.Press(key::Accelerate);
      if (inPhase % 10 < 5) keys.Press(key::Right);
      break;
  }
}

// Runs frames of 1..32 ticks until exactly `steps` ticks have been simulated.
void DriveScript(TestRace& t, int64_t steps) {
  t.Init();
  int64_t done = 0;
  for (int frame = 0; done < steps; ++frame) {
    PressKeysFor(t.keys, frame);
    const int64_t ticks = std::min<int64_t>(frame % 50 == 49 ? 32 : 1 + (frame * 5) % 8, steps - done);
    t.Frame(static_cast<int>(ticks));
    done += ticks;
  }
}

std::string Hex(const std::vector<uint32_t>& bits) {
  std::string s;
  char buf[16];
  for (uint32_t b : bits) {
    std::snprintf(buf, sizeof buf, "0x%08X, ", b);
    s += buf;
  }
  return s;
}

struct PinnedCase {
  const char* name;
  void (*build)(TestRace&);
  int16_t carType;
  bool autoGear;
  std::vector<uint32_t> carBits;  // Bits(CarState) after kPinnedSteps ticks
};

TEST(PinnedDrive, TheCarEndsBitForBitWhereItAlwaysHas) {
  const PinnedCase cases[] = {
      {"scenic field, car 1, manual", BuildScenicField, 1, false, {
        0x402F8ED5, 0x3E4CECAB, 0xC13B9422, 0x3DB5B2EC, 0x35DB017C, 0xB582495C,
        0xB58D6FA8, 0xB4DB8632, 0x35A73BAF, 0xBE408312, 0x3ECCED29, 0x00000000,
        0x3E8A3D70, 0x3EAA5510, 0xB9400FCC, 0x3D29D09F, 0x410E2256, 0x3F1DE100,
        0x00000003, 0x00000001, 0x00000000,
    }},
      {"scenic field, car 3, automatic", BuildScenicField, 3, true, {
        0x42677BEC, 0x3E4CEC45, 0xC0B1117C, 0x400DDD78, 0xBB9E418C, 0x3673E01D,
        0x3B6223F4, 0x39E2A86B, 0x3BC390AB, 0xBE408312, 0x3F800000, 0x00000000,
        0x3DB851EA, 0x3F762833, 0x3A11F285, 0xBBA247AB, 0x40181754, 0x402EBE94,
        0x00000001, 0x00000001, 0x00000000,
    }},
      {"narrow corridor, car 2, manual", BuildNarrowCorridor, 2, false, {
        0xC128D8B7, 0x3E4DA86B, 0x41B9814C, 0xBE4917BD, 0xB699F70A, 0xB5CB75B3,
        0x3774E342, 0xB58F007B, 0x378059EE, 0xBE408312, 0x3ECCED29, 0x00000000,
        0x3E8A3D70, 0x3EAA5510, 0xBA583EA9, 0x3D1387E7, 0x41430252, 0x3FD89638,
        0x00000003, 0x00000000, 0x00000000,
    }},
      {"narrow corridor, car 1, automatic", BuildNarrowCorridor, 1, true, {
        0x3EC7C8ED, 0x3E4CCB4D, 0x41B58F58, 0xBE789561, 0x39AFCFB0, 0x346493F3,
        0xBAC23BD6, 0x38F1BE60, 0x3AC8E7EF, 0xBE408312, 0x3F800000, 0x00000000,
        0x3DB851EA, 0x3F76231E, 0x39724459, 0x3A279FFB, 0x3FE8D7E8, 0x4118B94B,
        0x00000001, 0x00000000, 0x00000000,
    }},
  };
  for (const PinnedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestRace t(c.carType, c.autoGear);
    c.build(t);
    DriveScript(t, kPinnedSteps);
    EXPECT_EQ(Hex(Bits(t.race.car)), Hex(c.carBits));
    EXPECT_GT(t.race.physics.Events.CrashSounds, 0);  // the drive reaches walls or trees
  }
}

}  // namespace
}  // namespace dravo::race::testing
