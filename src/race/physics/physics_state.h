// Physics-private state between frames (latches, rates, car parameters, clock remainder).
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "shared/splitmix.h"

namespace dravo::race {

// Handling constants of one car kind.
struct CarParams {
  std::array<float, 7> GearRatios{};  // gears -1, 0, 1 .. 5
  float EnginePower = 0;
  float SteerResponse = 0;
  float BodySway = 0;
  float GripTarmac = 0;
  float GripOffroad = 0;

  float Ratio(int16_t gear) const { return GearRatios[static_cast<size_t>(gear + 1)]; }
};

// Uniform numbers in [0, 1) for the small disturbances of the car.
struct PhysicsRandom {
  uint64_t State = 0;
  float Next() { return shared::SplitMix64Float(State); }
};

// Values of the current tick shared between the step and the contact tests.
struct StepValues {
  float cx = 0, cz = 0;  // reference point in cell units
  int32_t CellX = 0, CellZ = 0;
  float fx = 0, fz = 0;  // position inside the cell, [0, 1)
  float v = 0;           // forward speed
  float w = 0;           // sideways speed, toward the car's left
  float FLon = 0, FLat = 0;
  float YawAcc = 0;
  float sinH = 0, cosH = 1;  // of Heading at the start of the tick
  float sinC = 0, cosC = 1;  // of CameraYaw at the start of the tick
};

// How often the physics asked for each event sound; lets tests and tools see
// what the player would have heard.
struct PhysicsEvents {
  int32_t GearSounds = 0;
  int32_t CheckpointSounds = 0;
  int32_t LapSounds = 0;
  int32_t RecordSounds = 0;
  int32_t CrashSounds = 0;
  int16_t LastCrashLevel = 0;
};

struct PhysicsState {
  // Set before PhysicsInit to make the disturbances repeatable; otherwise the
  // generator is seeded from the time of day.
  std::optional<uint64_t> FixedSeed;
  PhysicsRandom Random;

  CarParams Params;

  // Per-frame controls.
  float ControlRate = 0;  // accelerator / brake change this frame
  float SteerStep = 0;    // steering change this frame
  float BrakeAccumulator = 0;
  bool GearUpLatch = false, GearDownLatch = false, CameraLatch = false;

  // Dynamics carried between ticks.
  float Drive = 0;
  float Grip = 0;
  float Traction = 1;
  float Wobble = 0;
  float VelAngle = 0;
  float NeedleAngle = 0;  // tachometer needle, read by the dashboard
  StepValues Step;

  // Sound levels, hundredths of a decibel (0 loudest, -10000 silent).
  int16_t SkidLevel = 0;
  int16_t GroundLevel = 0;
  int16_t CrashLevel = 0;  // loudness of the crash sound last started

  // Race clock: counts per tick and the last 28-bit counter reading.
  int32_t CountsPerTick = 1;
  uint32_t LastCounter = 0;

  PhysicsEvents Events;
};

}  // namespace dravo::race
