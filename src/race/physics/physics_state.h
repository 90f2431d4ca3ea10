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

// The version of how the car drives. A replay keeps only the inputs and plays
// them through the physics again, so it drives the same race only on the
// physics it was recorded with. Add one whenever a change here, in
// physics.cpp, contact.cpp, race_clock.cpp or in what a snapshot keeps
// (snapshot.cpp) can change a single bit of a car state: replays of another
// version are refused, not played wrong.
constexpr uint16_t PhysicsVersion = 1;

// Handling shared by every car kind. Lengths in world units (a grid cell is 2
// wide), speeds per tick, angles in radians, engine speed 1 = full revs.
namespace tuning {
// Start and controls (per frame).
constexpr float StartHeight = 0.19f;           // PosY on the start arrow
constexpr float QuarterTurn = 1.5708f;         // between the four start arrow directions
constexpr float ControlRatePerTick = 0.0025f;  // accelerator and brake travel per tick held
constexpr float IdleThrottle = 0.2f;           // the accelerator never falls below this
constexpr float MaxFootBrake = 0.99f;          // only the hand brake reaches 1
constexpr float CounterSteer = 8;              // steering back across the middle is this much faster
constexpr float ShiftThrottleCut = 1.5f;       // a manual shift divides the throttle by this
// Engine and gearbox.
constexpr float MinVelZ = 1e-7f;               // smaller VelZ counts as zero for the direction of travel
constexpr float WheelRadius = 0.05f;           // engine speed = forward speed / (ratio * radius)
constexpr float IdleEngineSpeed = 0.15f;
constexpr float MaxEngineSpeed = 1.2f;
constexpr float FullPullMatch = 1.5f;          // full pull while throttle / this >= engine speed
constexpr float PartPull = 2.0f;               // pull per unit of throttle above engine speed
constexpr float AutoShiftDown = 0.25f;         // times (throttle + 1): engine speed to change down below
constexpr float AutoShiftUp = 0.45f;           // times (throttle + 1): engine speed to change up above
constexpr float AutoShiftThrottle = 0.666f;    // throttle kept across an automatic shift
// Tyres.
constexpr float GripHeight = 0.25f;            // grip falls to zero as the body rises to this height
constexpr float LonGripWeight = 20.0f;         // a pull along the car costs this much more grip (squared)
constexpr float WobbleStrength = 0.00002f;     // random yaw while sliding
constexpr float WobbleDecay = 0.98f;
constexpr float SteerSpeedScale = 10.0f;       // atan(scale * speed): little steering when slow
constexpr float SteerYaw = 0.1f;               // yaw rate of full lock at speed
constexpr float HandBrakeYaw = 300.0f;         // yaw from a hand-brake slide, per sideways force and speed
constexpr float WheelSpin = 7.0f;              // wheel turn per unit of forward speed
// Sounds, hundredths of a decibel.
constexpr int16_t CrashFadePerTick = 90;
constexpr int16_t CrashSilent = -9000;         // the crash level stops fading here
constexpr float SoundKeep = 0.9f;              // share of the last level a tyre sound keeps
constexpr float Loud = 1000.0f;                // loudness of a full skid, of tarmac silence
constexpr float RumbleScale = 0.1f;            // off-road rumble, louder when slow
constexpr float RumbleFloor = 0.0001f;
constexpr float EngineVolumeScale = 1000.0f;   // engine volume = throttle * scale - scale
constexpr float EngineFrequencyScale = 40000.0f;  // samples per second per unit of engine speed
constexpr float EngineFrequencyBase = 100.0f;
// Body.
constexpr float OffroadShake = 0.01f;          // random roll off the road
constexpr float OffroadShakeSlow = 0.0002f;    // less of it when slow
constexpr float OffroadShakeFloor = 0.02f;
constexpr float BounceFromForces = 30000.0f;
constexpr float BounceFromSpeed = 100.0f;
constexpr float RideHeight = 0.2f;             // the body springs toward this PosY
constexpr float BounceScale = 0.001f;
constexpr float BounceKeep = 0.97f;
constexpr float PitchKeep = 0.99f;
constexpr float PitchKick = 6.0f;
constexpr float RollKeep = 0.985f;
constexpr float RollingFloor = 0.005f;         // rolling resistance acts on speed + this
constexpr float RollingTarmac = 0.0001f;
constexpr float RollingOffroad = 0.0003f;
constexpr float PivotBehind = 0.25f;           // the body turns about a point this far behind
// Camera and tachometer.
constexpr float StartTargetHeight = 0.2f;
constexpr float ChaseTargetHeight = 0.3f;
constexpr float ChaseEyeHeight = 0.5f;
constexpr float ChaseDistance = 1.5f;
constexpr float NeedleKeep = 0.98f;
constexpr float NeedlePerEngineSpeed = 0.094f;
constexpr float NeedleRest = 0.008f;
}  // namespace tuning

// Where the car's reference point stands on the grid, cell units.
struct GridSpot {
  float cx = 0, cz = 0;  // reference point
  int32_t CellX = 0, CellZ = 0;
  float fx = 0, fz = 0;  // position inside the cell, [0, 1)
};

// Forces of one tick in the car's axes, and its yaw change.
struct TickForces {
  float Lon = 0;  // along the car, forward positive
  float Lat = 0;  // sideways, toward the car's left
  float YawAcc = 0;
};

// What the obstacle and wall tests need of the tick: the place, the body's
// axes (of Heading at the start of the tick) and its speeds in them.
struct ContactInput {
  GridSpot Spot;
  float sinH = 0, cosH = 1;
  float v = 0;  // forward speed
  float w = 0;  // sideways speed, toward the car's left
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

  // Dynamics of the last tick; Wobble carries over to the next.
  float Grip = 0;      // force the tyres hold
  float Traction = 1;  // 1 while the tyres hold, less while sliding
  float Wobble = 0;
  float NeedleAngle = 0;  // tachometer needle, read by the dashboard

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
