// The player car: controls per frame, fixed-step dynamics per tick, camera.
#include "race/physics/physics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "race/core/ghost.h"
#include "race/core/keys.h"
#include "race/core/replay_recorder.h"
#include "race/dashboard/panel.h"
#include "race/sound/race_sound.h"

namespace dravo::race {
namespace {

namespace Key = shared::replay_input;

constexpr float Pi = 3.14159f;
constexpr float TwoPi = 6.2832f;
constexpr float WheelTurn = 6.283f;

float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

int16_t ToInt16(float x) { return static_cast<int16_t>(std::lrint(x)); }

float WrapAngle(float a) {
  if (a > Pi) return a - TwoPi;
  if (a < -Pi) return a + TwoPi;
  return a;
}

float KeepWheelAngle(float a) { return a > WheelTurn ? a - WheelTurn : a + WheelTurn; }

void GearChanged(Race& race) {
  ++race.physics.Events.GearSounds;
  GearSound(race);
}

uint64_t TimeOfDaySeed() {
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

bool Held(uint16_t input, uint16_t key) { return (input & key) != 0; }

void Steering(Race& race, uint16_t input) {
  auto& car = race.car;
  const float s = race.physics.SteerStep;
  if (Held(input, Key::Left)) {
    car.Steer -= s;
    if (car.Steer < -1)
      car.Steer = -1;
    else if (car.Steer > 0)
      car.Steer -= tuning::CounterSteer * s;
  } else if (Held(input, Key::Right)) {
    car.Steer += s;
    if (car.Steer > 1)
      car.Steer = 1;
    else if (car.Steer < 0)
      car.Steer += tuning::CounterSteer * s;
  } else if (std::fabs(car.Steer) <= s) {
    car.Steer = 0;
  } else {
    car.Steer -= car.Steer > 0 ? s : -s;
  }
}

void Pedals(Race& race, uint16_t input) {
  auto& car = race.car;
  auto& ph = race.physics;
  const float r = ph.ControlRate;
  if (Held(input, Key::Accelerate))
    car.Throttle = std::min(car.Throttle + r, 1.0f);
  else
    car.Throttle = std::max(car.Throttle - r, tuning::IdleThrottle);

  car.BrakeLights = false;
  if (Held(input, Key::HandBrake)) {
    car.Brake = 1;
    car.BrakeLights = true;
    return;
  }
  if (Held(input, Key::Brake)) {
    ph.BrakeAccumulator = std::min(ph.BrakeAccumulator + r, tuning::MaxFootBrake);
    car.BrakeLights = true;
  } else {
    ph.BrakeAccumulator = std::max(ph.BrakeAccumulator - 2 * r, 0.0f);
  }
  car.Brake = ph.BrakeAccumulator;
}

void CloseClutch(CarState& car, float r) {
  car.Clutch = std::min(car.Clutch + static_cast<float>(std::abs(car.Gear)) * r, 1.0f);
}

void Gears(Race& race, uint16_t input) {
  auto& car = race.car;
  auto& ph = race.physics;
  const bool automatic = race.settings.AutoGear;
  if (Held(input, Key::GearUp)) {
    if (ph.GearUpLatch && car.Gear < (automatic ? 1 : 5)) {
      if (!automatic) {
        car.Throttle = car.Throttle / tuning::ShiftThrottleCut;
        car.Clutch = 0;
      }
      car.Gear += 1;
      GearChanged(race);
    }
    ph.GearUpLatch = false;
  } else if (Held(input, Key::GearDown)) {
    if (ph.GearDownLatch && car.Gear > -1) {
      if (automatic) {
        car.Gear = car.Gear == 0 ? -1 : 0;
      } else {
        car.Throttle = car.Throttle / tuning::ShiftThrottleCut;
        car.Gear -= 1;
        car.Clutch = 0;
      }
      GearChanged(race);
    }
    ph.GearDownLatch = false;
  } else {
    ph.GearUpLatch = ph.GearDownLatch = true;
    if (car.Gear == 0) {
      if (automatic) car.Clutch = 0;
    } else {
      CloseClutch(car, ph.ControlRate);
    }
  }
}

// The steps of one tick, in the order PhysicsStep runs them. The order and the
// grouping of every floating-point operation is part of how the car drives:
// replays and records depend on the results to the bit.

GridSpot LocateOnGrid(const CarState& car) {
  GridSpot at;
  at.cx = car.PosX / 2.0f + 32.0f;
  at.cz = car.PosZ / 2.0f + 32.0f;
  const float floorX = std::floor(at.cx), floorZ = std::floor(at.cz);
  at.CellX = static_cast<int32_t>(std::clamp(floorX, -2.0f, 65.0f));
  at.CellZ = static_cast<int32_t>(std::clamp(floorZ, -2.0f, 65.0f));
  at.fx = at.cx - floorX;
  at.fz = at.cz - floorZ;
  return at;
}

// Direction of travel, (-Pi, Pi], 0 along +z.
float TravelAngle(float velX, float velZ) {
  if (velZ > tuning::MinVelZ) return std::atan(velX / velZ);
  if (velZ < -tuning::MinVelZ) {
    float a = std::atan(velX / velZ) + Pi;
    if (a > Pi) a -= TwoPi;
    return a;
  }
  return Sign(velX) * tuning::QuarterTurn;
}

struct BodySpeeds {
  float v;  // forward
  float w;  // sideways, toward the car's left
};

BodySpeeds SpeedsInBodyAxes(const CarState& car, float velAngle) {
  const float drift = velAngle - car.Heading;
  return {car.Speed * std::cos(drift), -car.Speed * std::sin(drift)};
}

// Turning angles of the body and of the chase camera, taken once per tick.
struct Turns {
  float sinH, cosH, sinC, cosC;
};

Turns TurnsAtTickStart(const CarState& car, const CameraRig& cam) {
  return {std::sin(car.Heading), std::cos(car.Heading), std::sin(cam.CameraYaw),
          std::cos(cam.CameraYaw)};
}

// Engine speed from the wheels; returns the engine's drive per unit of engine speed.
float EngineFromWheels(CarState& car, const CarParams& p, float v) {
  const float ratio = p.Ratio(car.Gear);
  car.EngineSpeed = car.Gear == 0 ? car.Throttle : v / (ratio * tuning::WheelRadius);
  return p.EnginePower / ratio;
}

// Force along the car: pull of the engine (or engine braking), then the brakes.
float EnginePull(CarState& car, float v, float drive) {
  using namespace tuning;
  const float e = car.EngineSpeed;
  float fLon;
  if (e < 0) {
    car.EngineSpeed = IdleEngineSpeed;
    fLon = -v;
  } else if (car.Throttle / FullPullMatch >= e) {
    car.EngineSpeed = std::max(car.EngineSpeed, IdleEngineSpeed);
    fLon = car.EngineSpeed * drive;
  } else if (e > MaxEngineSpeed) {
    car.EngineSpeed = MaxEngineSpeed;
    fLon = -v;
  } else {
    fLon = PartPull * (car.Throttle - car.EngineSpeed) * drive;
  }
  const float brake2 = car.Brake * car.Brake;
  return (1.0f - car.Brake) * fLon - brake2 * brake2 * v;
}

// Automatic gearbox: one gear up or down when the engine speed leaves the band.
void AutoGearbox(Race& race) {
  using namespace tuning;
  CarState& car = race.car;
  if (car.Gear <= 0) return;
  int16_t shift = 0;
  if (car.EngineSpeed < (car.Throttle + 1.0f) * AutoShiftDown && car.Gear > 1)
    shift = -1;
  else if (car.EngineSpeed > (car.Throttle + 1.0f) * AutoShiftUp && car.Gear < 5)
    shift = 1;
  if (shift != 0) {
    car.Gear += shift;
    car.Clutch = 0;
    GearChanged(race);
    car.Throttle *= AutoShiftThrottle;
  }
}

// Cuts the forces to what the tyres hold (ph.Grip); a slide lets the engine run
// toward the throttle and wobbles the yaw. Returns the share held, 1 without a
// slide (nor when there is no force at all).
float TyreLimit(CarState& car, PhysicsState& ph, TickForces& f) {
  using namespace tuning;
  const float force = std::sqrt(LonGripWeight * f.Lon * f.Lon + f.Lat * f.Lat);
  if (!(force > ph.Grip && force > 0)) {
    ph.Traction = 1;
    ph.Wobble = 0;
    return 1;
  }
  const float k = ph.Grip / force;
  f.Lat *= k;
  f.Lon *= k;
  const float g = static_cast<float>(std::abs(car.Gear));
  car.EngineSpeed = ((g + k) * car.EngineSpeed + (1.0f - k) * car.Throttle) / (g + 1.0f);
  ph.Traction = k * k;
  ph.Wobble = (ph.Wobble + (ph.Random.Next() - 0.5f) * WobbleStrength) * WobbleDecay;
  return k;
}

// Yaw change from the steering and a hand-brake slide, limited by the tyres
// (which may lower the traction); turns the wheels.
float YawAndWheels(CarState& car, PhysicsState& ph, const CarParams& p, float v, float held,
                   const TickForces& f) {
  using namespace tuning;
  float yawAcc = (std::atan(SteerSpeedScale * v) * car.Steer * SteerYaw - car.YawRate) *
                     (p.SteerResponse + ph.Traction) +
                 ph.Wobble;

  if (car.Brake == 1.0f) {
    yawAcc -= f.Lat * car.Speed * HandBrakeYaw;
    car.WheelSpinFront -= WheelSpin * v;
  } else {
    const float d = Sign(-v) == Sign(f.Lon) ? (1.0f - car.Brake) * WheelSpin * v
                                            : (2 * WheelSpin) * v / (held + 1.0f);
    car.WheelSpinFront -= d;
    car.WheelSpinRear -= d;
  }
  car.WheelSpinFront = KeepWheelAngle(car.WheelSpinFront);
  car.WheelSpinRear = KeepWheelAngle(car.WheelSpinRear);

  // A body above the grip limit has a negative grip; a zero yaw change then has
  // nothing to scale.
  if (std::fabs(yawAcc) > ph.Grip && yawAcc != 0) {
    if (ph.Traction == 1.0f) ph.Traction = ph.Grip / std::fabs(yawAcc);
    yawAcc = Sign(yawAcc) * ph.Grip;
  }
  return yawAcc;
}

// The last crash sound fades; tyre and ground sounds follow the surface. Off
// the road the body shakes.
void FadeSounds(CarState& car, PhysicsState& ph, bool tarmac) {
  using namespace tuning;
  if (ph.CrashLevel > CrashSilent) ph.CrashLevel = static_cast<int16_t>(ph.CrashLevel - CrashFadePerTick);
  if (tarmac) {
    ph.SkidLevel = ToInt16(SoundKeep * static_cast<float>(ph.SkidLevel) - Loud * ph.Traction);
    ph.GroundLevel = ToInt16(SoundKeep * static_cast<float>(ph.GroundLevel) - Loud);
  } else {
    ph.SkidLevel = ToInt16(SoundKeep * static_cast<float>(ph.SkidLevel) - Loud);
    const float ground = SoundKeep * static_cast<float>(ph.GroundLevel) -
                         RumbleScale / (std::fabs(car.YawRate) + car.Speed + RumbleFloor);
    ph.GroundLevel = ground > 0 ? 0 : ToInt16(ground);
    car.Roll += (ph.Random.Next() - 0.5f) *
                (OffroadShake - OffroadShakeSlow / (car.Speed + OffroadShakeFloor));
  }
}

// Body bounce, pitch and roll; takes the speed of the velocity before the tick's forces.
void BodyMotion(CarState& car, PhysicsState& ph, const CarParams& p, const TickForces& f) {
  using namespace tuning;
  const float q = car.VelX * car.VelX + car.VelZ * car.VelZ;
  const float lift = std::fabs(f.Lat) * std::fabs(f.Lon) * BounceFromForces +
                     ((ph.Random.Next() - 0.5f) * q * BounceFromSpeed + (RideHeight - car.PosY)) *
                         BounceScale;
  car.Speed = std::sqrt(q);
  car.VelY = (car.VelY + lift) * BounceKeep;
  car.PosY += car.VelY;

  car.Pitch = PitchKeep * car.Pitch + ph.Random.Next() * PitchKick * f.Lon * p.BodySway;
  car.Roll = RollKeep * car.Roll + p.BodySway * f.Lat;
}

// Forces into world axes less rolling resistance; then the body turns about a
// point behind the reference point and moves.
void Move(CarState& car, const TickForces& f, const Turns& t, bool tarmac) {
  using namespace tuning;
  const float sinH = t.sinH, cosH = t.cosH;
  const float fx = f.Lon * sinH - f.Lat * cosH;
  const float fz = f.Lat * sinH + f.Lon * cosH;
  const float roll = tarmac ? RollingTarmac : RollingOffroad;
  car.VelX = (fx + car.VelX) - (Sign(car.VelX) * RollingFloor + car.VelX) * roll;
  car.VelZ = (fz + car.VelZ) - (Sign(car.VelZ) * RollingFloor + car.VelZ) * roll;

  car.YawRate += f.YawAcc;
  car.PosX += car.VelX + car.YawRate * cosH * PivotBehind;
  car.PosZ += car.VelZ - car.YawRate * sinH * PivotBehind;
  car.Heading = WrapAngle(car.Heading + car.YawRate);
}

// Cockpit view (camera position 0) or the chase camera swinging toward the
// direction of travel.
void FollowCamera(CameraRig& cam, const CarState& car, int16_t cameraPos, float velAngle,
                  const Turns& t) {
  using namespace tuning;
  const float sinH = t.sinH, cosH = t.cosH;
  if (cameraPos == 0) {
    cam.Target = {car.PosX + sinH, car.PosY + car.Pitch, car.PosZ + cosH};
    cam.Up = {car.Roll * cosH, 1.0f, -car.Roll * sinH};
    cam.Eye = {car.PosX + BodyRadius * sinH, car.PosY + BodyRadius * car.Pitch,
               car.PosZ + BodyRadius * cosH};
  } else {
    const float d = WrapAngle(velAngle - cam.CameraYaw);
    cam.Target = {car.PosX, ChaseTargetHeight, car.PosZ};
    cam.Up = {0.0f, 1.0f, 0.0f};
    cam.CameraYaw = WrapAngle(cam.CameraYaw + car.Speed * d);
    cam.Eye = {car.PosX - ChaseDistance * t.sinC, ChaseEyeHeight, car.PosZ - ChaseDistance * t.cosC};
  }
}

}  // namespace

CarParams CarParamsFor(int16_t carType) {
  CarParams p;
  switch (carType) {
    case 1:
      p = {{-0.25f, 0.25f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f}, 0.00005f, 0.027f, 10, 0.002f, 0.001f};
      break;
    case 2:
      p = {{-0.25f, 0.25f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f}, 0.00008f, 0.023f, 7, 0.003f, 0.0015f};
      break;
    case 3:
      p = {{-0.25f, 0.25f, 0.2f, 0.4f, 0.7f, 0.95f, 1.15f}, 0.00007f, 0.05f, 8, 0.0028f, 0.0016f};
      break;
    default:
      throw std::invalid_argument("unknown car type " + std::to_string(carType));
  }
  return p;
}

void PhysicsInit(Race& race) {
  // An unknown car has no gear ratios to divide by: refuse the race here.
  const CarParams params = CarParamsFor(race.settings.CarType);

  const auto seed = race.physics.FixedSeed;
  race.physics = PhysicsState{};
  race.physics.FixedSeed = seed;
  race.physics.Params = params;
  race.physics.Random.State = seed ? *seed : TimeOfDaySeed();

  PlaceCarAtStart(race);
  race.clock.LapTime = 0;
  race.clock.TotalTime = 0;
  race.clock.Ticks = 0;
  ClockInit(race);
  ShowTarget(race);
}

void PlaceCarAtStart(Race& race) {
  // What lasts the whole race stays: the car's handling, the disturbances'
  // generator, the clock's last reading and the event counts.
  PhysicsState& ph = race.physics;
  PhysicsState fresh;
  fresh.FixedSeed = ph.FixedSeed;
  fresh.Random = ph.Random;
  fresh.Params = ph.Params;
  fresh.CountsPerTick = ph.CountsPerTick;
  fresh.LastCounter = ph.LastCounter;
  fresh.Events = ph.Events;
  ph = fresh;

  CarState& car = race.car;
  car = CarState{};
  for (int z = 0; z < 64; ++z) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t code = race.track.grid.At(z, x);
      if (cell::IsArrow(code)) {
        car.PosX = static_cast<float>((x - 32) * 2 + 1);
        car.PosZ = static_cast<float>((z - 32) * 2 + 1);
        car.Heading = static_cast<float>(code - cell::ArrowFirst) * tuning::QuarterTurn;
      }
    }
  }
  car.PosY = tuning::StartHeight;
  car.Gear = 0;

  race.camera = CameraRig{};
  race.camera.CameraYaw = car.Heading;
  race.camera.Target[1] = tuning::StartTargetHeight;
  race.camera.Up = {0, 1, 0};
}

uint16_t ReadFrameInput(Race& race) {
  // The keyboard first, then the controller, as ActionIsDown asks them.
  constexpr std::pair<Action, uint16_t> keys[] = {
      {Action::Accelerate, Key::Accelerate}, {Action::Brake, Key::Brake},       {Action::Left, Key::Left},
      {Action::Right, Key::Right},           {Action::HandBrake, Key::HandBrake}, {Action::GearUp, Key::GearUp},
      {Action::GearDown, Key::GearDown},     {Action::Camera, Key::Camera},     {Action::Screenshot, Key::Screenshot},
  };
  uint16_t input = 0;
  for (const auto& [action, bit] : keys)
    if (ActionIsDown(race, action)) input |= bit;
  return input;
}

namespace {

// What a frame does with the keys it read, before its steps run. The
// control rates scale with the steps of the frame before (clock.Ticks).
void FrameControls(Race& race, uint16_t input) {
  auto& settings = race.settings;
  auto& ph = race.physics;
  auto& clock = race.clock;
  if (Held(input, Key::Camera)) {
    if (ph.CameraLatch) {
      settings.CameraPos = settings.CameraPos == 0 ? 1 : 0;
      race.camera.CameraYaw = race.car.Heading;
      ph.CameraLatch = false;
    }
  } else {
    ph.CameraLatch = true;
  }

  ph.ControlRate = static_cast<float>(clock.Ticks) * tuning::ControlRatePerTick;
  ph.SteerStep = settings.Sens * static_cast<float>(clock.Ticks);

  Steering(race, input);
  Pedals(race, input);
  Gears(race, input);
}

// The frame's clock.Ticks steps, the start of timing at the first gear, and
// the car's sounds.
void FrameSteps(Race& race) {
  auto& car = race.car;
  auto& ph = race.physics;
  auto& clock = race.clock;
  for (int32_t i = 0; i < clock.Ticks; ++i) {
    GhostBeforeStep(race);
    PhysicsStep(race);
  }

  if (car.Gear != 0 && !clock.TimingStarted) {
    clock.TimingStarted = true;
    clock.LapTime = 0;
    clock.TotalTime = 0;
  }

  const auto frequency = static_cast<int32_t>(
      std::lrint(car.EngineSpeed * tuning::EngineFrequencyScale + tuning::EngineFrequencyBase));
  EngineSound(race, ToInt16(car.Throttle * tuning::EngineVolumeScale - tuning::EngineVolumeScale), frequency);
  ScreechSound(race, ph.SkidLevel);
  RumbleSound(race, ph.GroundLevel);
}

}  // namespace

void PhysicsFrame(Race& race) {
  auto& clock = race.clock;
  if (ActionIsDown(race, Action::Quit)) clock.RaceRunning = false;
  const uint16_t input = ReadFrameInput(race);
  ReplayBeforeFrame(race);
  FrameControls(race, input);
  do {
    ClockPoll(race);
  } while (clock.Ticks < 1);
  FrameSteps(race);
  ReplayAfterFrame(race, input);
}

void ReplayedFrame(Race& race, const shared::ReplayFrame& frame) {
  FrameControls(race, frame.input);
  AdvanceClock(race, frame.steps);
  FrameSteps(race);
}

TickForces PhysicsStep(Race& race) {
  CarState& car = race.car;
  PhysicsState& ph = race.physics;
  const CarParams& p = ph.Params;

  const GridSpot spot = LocateOnGrid(car);
  const float velAngle = TravelAngle(car.VelX, car.VelZ);
  const BodySpeeds speeds = SpeedsInBodyAxes(car, velAngle);
  const float v = speeds.v;
  const Turns turns = TurnsAtTickStart(car, race.camera);

  const float drive = EngineFromWheels(car, p, v);
  car.OnTarmac = SurfaceProbe(race, spot);
  const bool tarmac = car.OnTarmac;

  TickForces f;
  f.Lon = EnginePull(car, v, drive);
  if (race.settings.AutoGear) AutoGearbox(race);
  f.Lat = -speeds.w;
  ph.Grip = (tuning::GripHeight - car.PosY) * (tarmac ? p.GripTarmac : p.GripOffroad);
  const float held = TyreLimit(car, ph, f);
  f.YawAcc = YawAndWheels(car, ph, p, v, held, f);
  car.EngineSpeed = (1.0f - car.Clutch) * car.Throttle + car.Clutch * car.EngineSpeed;

  FadeSounds(car, ph, tarmac);
  BodyMotion(car, ph, p, f);
  f = CollisionStep(race, {spot, turns.sinH, turns.cosH, speeds.v, speeds.w}, f);
  Move(car, f, turns, tarmac);
  FollowCamera(race.camera, car, race.settings.CameraPos, velAngle, turns);
  ph.NeedleAngle = tuning::NeedleKeep * ph.NeedleAngle - tuning::NeedlePerEngineSpeed * car.EngineSpeed +
                   tuning::NeedleRest;
  return f;
}

}  // namespace dravo::race
