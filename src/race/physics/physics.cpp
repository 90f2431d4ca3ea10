// The player car: controls per frame, fixed-step dynamics per tick, camera.
#include "race/physics/physics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "race/core/keys.h"
#include "race/dashboard/panel.h"
#include "race/sound/race_sound.h"

namespace dravo::race {
namespace {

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

void Steering(Race& race) {
  auto& car = race.car;
  const float s = race.physics.SteerStep;
  if (KeyIsDown(race, race.settings.KeyLeft)) {
    car.Steer -= s;
    if (car.Steer < -1)
      car.Steer = -1;
    else if (car.Steer > 0)
      car.Steer -= 8 * s;
  } else if (KeyIsDown(race, race.settings.KeyRight)) {
    car.Steer += s;
    if (car.Steer > 1)
      car.Steer = 1;
    else if (car.Steer < 0)
      car.Steer += 8 * s;
  } else if (std::fabs(car.Steer) <= s) {
    car.Steer = 0;
  } else {
    car.Steer -= car.Steer > 0 ? s : -s;
  }
}

void Pedals(Race& race) {
  auto& car = race.car;
  auto& ph = race.physics;
  const float r = ph.ControlRate;
  if (KeyIsDown(race, race.settings.KeyAcsel))
    car.Throttle = std::min(car.Throttle + r, 1.0f);
  else
    car.Throttle = std::max(car.Throttle - r, 0.2f);

  car.BrakeLights = 0;
  if (KeyIsDown(race, race.settings.KeyHandBreak)) {
    car.Brake = 1;
    car.BrakeLights = True16;
    return;
  }
  if (KeyIsDown(race, race.settings.KeyBreak)) {
    ph.BrakeAccumulator = std::min(ph.BrakeAccumulator + r, 0.99f);
    car.BrakeLights = True16;
  } else {
    ph.BrakeAccumulator = std::max(ph.BrakeAccumulator - 2 * r, 0.0f);
  }
  car.Brake = ph.BrakeAccumulator;
}

void CloseClutch(CarState& car, float r) {
  car.Clutch = std::min(car.Clutch + static_cast<float>(std::abs(car.Gear)) * r, 1.0f);
}

void Gears(Race& race) {
  auto& car = race.car;
  auto& ph = race.physics;
  const bool automatic = race.settings.AutoGear;
  if (KeyIsDown(race, race.settings.KeyGearUp)) {
    if (ph.GearUpLatch && car.Gear < (automatic ? 1 : 5)) {
      if (!automatic) {
        car.Throttle = car.Throttle / 1.5f;
        car.Clutch = 0;
      }
      car.Gear += 1;
      GearChanged(race);
    }
    ph.GearUpLatch = false;
  } else if (KeyIsDown(race, race.settings.KeyGearDown)) {
    if (ph.GearDownLatch && car.Gear > -1) {
      if (automatic) {
        car.Gear = car.Gear == 0 ? -1 : 0;
      } else {
        car.Throttle = car.Throttle / 1.5f;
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

  CarState& car = race.car;
  car = CarState{};
  for (int z = 0; z < 64; ++z) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t code = race.track.grid.At(z, x);
      if (code >= cell::ArrowFirst && code <= cell::ArrowLast) {
        car.PosX = static_cast<float>((x - 32) * 2 + 1);
        car.PosZ = static_cast<float>((z - 32) * 2 + 1);
        car.Heading = static_cast<float>(code - 4) * 1.5708f;
      }
    }
  }
  car.PosY = 0.19f;
  car.Gear = 0;

  race.camera = CameraRig{};
  race.camera.CameraYaw = car.Heading;
  race.camera.Target[1] = 0.2f;
  race.camera.Up = {0, 1, 0};

  race.clock.LapTime = 0;
  race.clock.TotalTime = 0;
  race.clock.Ticks = 0;
  ClockInit(race);
  ShowTarget(race);
}

void PhysicsFrame(Race& race) {
  auto& settings = race.settings;
  auto& car = race.car;
  auto& ph = race.physics;
  auto& clock = race.clock;

  if (KeyIsDown(race, vk::Escape)) clock.RaceRunning = 0;

  if (KeyIsDown(race, settings.KeyCameraPos)) {
    if (ph.CameraLatch) {
      settings.CameraPos = settings.CameraPos == 0 ? 1 : 0;
      race.camera.CameraYaw = car.Heading;
      ph.CameraLatch = false;
    }
  } else {
    ph.CameraLatch = true;
  }

  ph.ControlRate = static_cast<float>(clock.Ticks) * 0.0025f;
  ph.SteerStep = settings.Sens * static_cast<float>(clock.Ticks);

  Steering(race);
  Pedals(race);
  Gears(race);

  do {
    ClockPoll(race);
  } while (clock.Ticks < 1);

  for (int32_t i = 0; i < clock.Ticks; ++i) PhysicsStep(race);

  if (car.Gear != 0 && !clock.TimingStarted) {
    clock.TimingStarted = True16;
    clock.LapTime = 0;
    clock.TotalTime = 0;
  }

  const auto frequency = static_cast<int32_t>(std::lrint(car.EngineSpeed * 40000.0f + 100.0f));
  EngineSound(race, ToInt16(car.Throttle * 1000.0f - 1000.0f), frequency);
  ScreechSound(race, ph.SkidLevel);
  RumbleSound(race, ph.GroundLevel);
}

void PhysicsStep(Race& race) {
  CarState& car = race.car;
  PhysicsState& ph = race.physics;
  const CarParams& p = ph.Params;
  StepValues& st = ph.Step;

  // 1. Where the car stands in the grid.
  st.cx = car.PosX / 2.0f + 32.0f;
  st.cz = car.PosZ / 2.0f + 32.0f;
  const float floorX = std::floor(st.cx), floorZ = std::floor(st.cz);
  st.CellX = static_cast<int32_t>(std::clamp(floorX, -2.0f, 65.0f));
  st.CellZ = static_cast<int32_t>(std::clamp(floorZ, -2.0f, 65.0f));
  st.fx = st.cx - floorX;
  st.fz = st.cz - floorZ;

  // 2. Direction of travel.
  if (car.VelZ > 1e-7f) {
    ph.VelAngle = std::atan(car.VelX / car.VelZ);
  } else if (car.VelZ < -1e-7f) {
    ph.VelAngle = std::atan(car.VelX / car.VelZ) + Pi;
    if (ph.VelAngle > Pi) ph.VelAngle -= TwoPi;
  } else {
    ph.VelAngle = Sign(car.VelX) * 1.5708f;
  }

  // 3. Forward and sideways speed.
  const float drift = ph.VelAngle - car.Heading;
  st.v = car.Speed * std::cos(drift);
  st.w = -car.Speed * std::sin(drift);
  const float v = st.v;

  // 4. Turning angles of the body and of the chase camera, once per tick.
  st.sinH = std::sin(car.Heading);
  st.cosH = std::cos(car.Heading);
  st.sinC = std::sin(race.camera.CameraYaw);
  st.cosC = std::cos(race.camera.CameraYaw);

  // 5. Engine speed from the wheels.
  const float ratio = p.Ratio(car.Gear);
  car.EngineSpeed = car.Gear == 0 ? car.Throttle : v / (ratio * 0.05f);
  ph.Drive = p.EnginePower / ratio;

  // 6. Surface under the car (also counts checkpoints and laps).
  car.OnTarmac = SurfaceProbe(race) ? True16 : 0;
  const bool tarmac = car.OnTarmac != 0;

  // 7. Pull of the engine, then the brakes.
  const float e = car.EngineSpeed;
  float fLon;
  if (e < 0) {
    car.EngineSpeed = 0.15f;
    fLon = -v;
  } else if (car.Throttle / 1.5f >= e) {
    car.EngineSpeed = std::max(car.EngineSpeed, 0.15f);
    fLon = car.EngineSpeed * ph.Drive;
  } else if (e > 1.2f) {
    car.EngineSpeed = 1.2f;
    fLon = -v;
  } else {
    fLon = 2.0f * (car.Throttle - car.EngineSpeed) * ph.Drive;
  }
  const float brake2 = car.Brake * car.Brake;
  fLon = (1.0f - car.Brake) * fLon - brake2 * brake2 * v;

  // 8. Automatic gearbox.
  if (race.settings.AutoGear && car.Gear > 0) {
    int16_t shift = 0;
    if (car.EngineSpeed < (car.Throttle + 1.0f) * 0.25f && car.Gear > 1)
      shift = -1;
    else if (car.EngineSpeed > (car.Throttle + 1.0f) * 0.45f && car.Gear < 5)
      shift = 1;
    if (shift != 0) {
      car.Gear += shift;
      car.Clutch = 0;
      GearChanged(race);
      car.Throttle *= 0.666f;
    }
  }

  // 9, 10. Sideways force, and how much force the tyres can hold.
  float fLat = -st.w;
  ph.Grip = (0.25f - car.PosY) * (tarmac ? p.GripTarmac : p.GripOffroad);

  // 11. Sliding when the tyres cannot hold the forces (and there is a force at all).
  const float force = std::sqrt(20.0f * fLon * fLon + fLat * fLat);
  float k = 1;
  if (force > ph.Grip && force > 0) {
    k = ph.Grip / force;
    fLat *= k;
    fLon *= k;
    const float g = static_cast<float>(std::abs(car.Gear));
    car.EngineSpeed = ((g + k) * car.EngineSpeed + (1.0f - k) * car.Throttle) / (g + 1.0f);
    ph.Traction = k * k;
    ph.Wobble = (ph.Wobble + (ph.Random.Next() - 0.5f) * 0.00002f) * 0.98f;
  } else {
    ph.Traction = 1;
    ph.Wobble = 0;
  }

  // 12. Yaw.
  float yawAcc = (std::atan(10.0f * v) * car.Steer * 0.1f - car.YawRate) *
                     (p.SteerResponse + ph.Traction) +
                 ph.Wobble;

  // 13. Hand brake and wheel spin.
  if (car.Brake == 1.0f) {
    yawAcc -= fLat * car.Speed * 300.0f;
    car.WheelSpinFront -= 7.0f * v;
  } else {
    const float d = Sign(-v) == Sign(fLon) ? (1.0f - car.Brake) * 7.0f * v : 14.0f * v / (k + 1.0f);
    car.WheelSpinFront -= d;
    car.WheelSpinRear -= d;
  }
  car.WheelSpinFront = KeepWheelAngle(car.WheelSpinFront);
  car.WheelSpinRear = KeepWheelAngle(car.WheelSpinRear);

  // 14. The tyres limit the yaw change too. (A body above the grip limit has a
  // negative grip; a zero yaw change then has nothing to scale.)
  if (std::fabs(yawAcc) > ph.Grip && yawAcc != 0) {
    if (ph.Traction == 1.0f) ph.Traction = ph.Grip / std::fabs(yawAcc);
    yawAcc = Sign(yawAcc) * ph.Grip;
  }

  // 15. Clutch.
  car.EngineSpeed = (1.0f - car.Clutch) * car.Throttle + car.Clutch * car.EngineSpeed;

  // 16. The last crash sound fades.
  if (ph.CrashLevel > -9000) ph.CrashLevel = static_cast<int16_t>(ph.CrashLevel - 90);

  // 17. Tyre and ground sounds.
  if (tarmac) {
    ph.SkidLevel = ToInt16(0.9f * static_cast<float>(ph.SkidLevel) - 1000.0f * ph.Traction);
    ph.GroundLevel = ToInt16(0.9f * static_cast<float>(ph.GroundLevel) - 1000.0f);
  } else {
    ph.SkidLevel = ToInt16(0.9f * static_cast<float>(ph.SkidLevel) - 1000.0f);
    const float ground = 0.9f * static_cast<float>(ph.GroundLevel) -
                         0.1f / (std::fabs(car.YawRate) + car.Speed + 0.0001f);
    ph.GroundLevel = ground > 0 ? 0 : ToInt16(ground);
    car.Roll += (ph.Random.Next() - 0.5f) * (0.01f - 0.0002f / (car.Speed + 0.02f));
  }

  // 18. Body bounce.
  const float q = car.VelX * car.VelX + car.VelZ * car.VelZ;
  const float lift = std::fabs(fLat) * std::fabs(fLon) * 30000.0f +
                     ((ph.Random.Next() - 0.5f) * q * 100.0f + (0.2f - car.PosY)) * 0.001f;
  car.Speed = std::sqrt(q);
  car.VelY = (car.VelY + lift) * 0.97f;
  car.PosY += car.VelY;

  // 19. Pitch and roll.
  car.Pitch = 0.99f * car.Pitch + ph.Random.Next() * 6.0f * fLon * p.BodySway;
  car.Roll = 0.985f * car.Roll + p.BodySway * fLat;

  // 20. Obstacles and walls.
  st.FLon = fLon;
  st.FLat = fLat;
  st.YawAcc = yawAcc;
  CollisionStep(race);
  fLon = st.FLon;
  fLat = st.FLat;
  yawAcc = st.YawAcc;

  // 21, 22. Forces in world axes, rolling resistance.
  const float sinH = st.sinH, cosH = st.cosH;
  const float fx = fLon * sinH - fLat * cosH;
  const float fz = fLat * sinH + fLon * cosH;
  const float roll = tarmac ? 0.0001f : 0.0003f;
  car.VelX = (fx + car.VelX) - (Sign(car.VelX) * 0.005f + car.VelX) * roll;
  car.VelZ = (fz + car.VelZ) - (Sign(car.VelZ) * 0.005f + car.VelZ) * roll;

  // 23. Turn and move; the body turns about a point 0.25 behind the reference point.
  car.YawRate += yawAcc;
  car.PosX += car.VelX + car.YawRate * cosH * 0.25f;
  car.PosZ += car.VelZ - car.YawRate * sinH * 0.25f;
  car.Heading = WrapAngle(car.Heading + car.YawRate);

  // 24. Camera.
  CameraRig& cam = race.camera;
  if (race.settings.CameraPos == 0) {
    cam.Target = {car.PosX + sinH, car.PosY + car.Pitch, car.PosZ + cosH};
    cam.Up = {car.Roll * cosH, 1.0f, -car.Roll * sinH};
    cam.Eye = {car.PosX + BodyRadius * sinH, car.PosY + BodyRadius * car.Pitch,
               car.PosZ + BodyRadius * cosH};
  } else {
    const float d = WrapAngle(ph.VelAngle - cam.CameraYaw);
    cam.Target = {car.PosX, 0.3f, car.PosZ};
    cam.Up = {0.0f, 1.0f, 0.0f};
    cam.CameraYaw = WrapAngle(cam.CameraYaw + car.Speed * d);
    cam.Eye = {car.PosX - 1.5f * st.sinC, 0.5f, car.PosZ - 1.5f * st.cosC};
  }

  // 25. Tachometer needle.
  ph.NeedleAngle = 0.98f * ph.NeedleAngle - 0.094f * car.EngineSpeed + 0.008f;
}

}  // namespace dravo::race
