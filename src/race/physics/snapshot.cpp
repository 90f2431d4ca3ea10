/*
 * Turns the race state between two frames into a flat little-endian byte string and back. The
 * scalar values pass through one shared walk, which a writer or a reader visits; the checkpoint
 * count, the number left and one active bit per checkpoint follow. Restoring decodes into local
 * copies, tests them together and only then assigns them to the race, so refused bytes change
 * nothing. Read errors are gathered in a flag that is tested once at the end.
 */
#include "race/physics/snapshot.h"

#include <cmath>
#include <cstring>

#include "shared/le_bytes.h"
#include "shared/replay.h"

namespace dravo::race {

namespace {

// One list of every value a snapshot keeps, walked by the writer and the
// reader alike so that the two cannot disagree on the order.
template <typename Visit>
void EachValue(Visit&& v, CarState& car, CameraRig& cam, PhysicsState& ph, RaceClock& clock, RaceSettings& s) {
  // The sequence of these calls is the byte layout. Adding, removing or moving a value makes
  // snapshots written before unreadable or, where the sizes still match, silently misread.
  v.F(car.PosX), v.F(car.PosY), v.F(car.PosZ), v.F(car.Heading), v.F(car.VelX), v.F(car.VelY), v.F(car.VelZ);
  v.F(car.YawRate), v.F(car.Speed), v.F(car.Steer), v.F(car.Throttle), v.F(car.Brake), v.F(car.Clutch);
  v.I16(car.Gear), v.F(car.EngineSpeed), v.B(car.OnTarmac), v.F(car.Roll), v.F(car.Pitch);
  v.F(car.WheelSpinFront), v.F(car.WheelSpinRear), v.B(car.BrakeLights);
  for (auto* a : {&cam.Eye, &cam.Target, &cam.Up})
    for (float& f : *a) v.F(f);
  v.F(cam.CameraYaw);
  // The generator's state is kept so that the random disturbances after a restore are the same
  // numbers the race drew.
  v.U64(ph.Random.State), v.F(ph.BrakeAccumulator), v.B(ph.GearUpLatch), v.B(ph.GearDownLatch);
  v.B(ph.CameraLatch), v.F(ph.Grip), v.F(ph.Traction), v.F(ph.Wobble), v.F(ph.NeedleAngle);
  v.I16(ph.SkidLevel), v.I16(ph.GroundLevel), v.I16(ph.CrashLevel);
  v.I32(clock.Ticks), v.I32(clock.LapTime), v.I32(clock.TotalTime), v.I32(clock.BestLapTime);
  v.B(clock.TimingStarted), v.I16(clock.LapsLeft);
  // The record belongs here because FinishLineRule compares each lap with it and may replace it.
  v.I16(s.CameraPos), v.I32(s.Record);
}

struct Writer {
  std::vector<uint8_t>& out;
  // The visitors take plain references because the same walk also serves Reader, which assigns
  // through them.
  void F(float& f) { shared::PutFloat32(out, f); }
  void B(bool& b) { out.push_back(b ? 1 : 0); }
  void I16(int16_t& i) { shared::PutLe16(out, static_cast<uint16_t>(i)); }
  void I32(int32_t& i) { shared::PutLe32(out, static_cast<uint32_t>(i)); }
  void U64(uint64_t& u) {
    shared::PutLe32(out, static_cast<uint32_t>(u));
    shared::PutLe32(out, static_cast<uint32_t>(u >> 32));
  }
};

struct Reader {
  static constexpr float MaxMagnitude = 10000.0f;
  std::span<const uint8_t> in;
  size_t at = 0;
  bool ok = true;
  uint64_t Take(size_t n) {
    // After one short read ok stays false and every later Take returns 0 without moving, so the
    // walk can run to its end without reading past the bytes. The subtraction cannot wrap, as at
    // never exceeds the size.
    if (!ok || in.size() - at < n) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    // Lowest byte first: 0x34, 0x12 gives 0x1234.
    for (size_t b = 0; b < n; ++b) v |= uint64_t{in[at + b]} << (8 * b);
    at += n;
    return v;
  }
  void F(float& f) {
    const auto v = static_cast<uint32_t>(Take(4));
    std::memcpy(&f, &v, sizeof f);
    // Far beyond anything a race reaches; a file's larger numbers could grow
    // to infinities in the steps that follow.
    ok = ok && std::isfinite(f) && std::fabs(f) <= MaxMagnitude;
  }
  void B(bool& b) {
    const auto v = Take(1);
    // Writer stores only 0 or 1, so any other byte marks the data as damaged.
    ok = ok && v <= 1;
    b = v == 1;
  }
  void I16(int16_t& i) { i = static_cast<int16_t>(static_cast<uint16_t>(Take(2))); }
  void I32(int32_t& i) { i = static_cast<int32_t>(static_cast<uint32_t>(Take(4))); }
  void U64(uint64_t& u) { u = Take(8); }
};

}  // namespace

std::vector<uint8_t> SaveSnapshot(const Race& race) {
  std::vector<uint8_t> out;
  out.reserve(256);
  // The walk takes references; the values are only read.
  Race& r = const_cast<Race&>(race);
  EachValue(Writer{out}, r.car, r.camera, r.physics, r.clock, r.settings);
  const CheckpointList& list = race.track.checkpoints;
  shared::PutLe16(out, static_cast<uint16_t>(list.items.size()));
  shared::PutLe16(out, static_cast<uint16_t>(list.ChecksLeft));
  uint8_t bits = 0;
  for (size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i].Active) bits |= static_cast<uint8_t>(1 << (i % 8));
    // A byte goes out after every eighth checkpoint and after the last one: 10 checkpoints take
    // two bytes, the second using bits 0 and 1. An empty list adds none.
    if (i % 8 == 7 || i + 1 == list.items.size()) {
      out.push_back(bits);
      bits = 0;
    }
  }
  return out;
}

bool RestoreSnapshot(Race& race, std::span<const uint8_t> bytes) {
  CarState car;
  CameraRig cam;
  // Starts as a copy because the walk covers only part of this struct: the handling, the counts
  // per tick, the last counter reading and the event counts stay those of the running race.
  PhysicsState ph = race.physics;
  RaceClock clock = race.clock;
  RaceSettings settings = race.settings;
  Reader in{bytes};
  // The reader is passed as a named object, so its position and ok flag are still here for the
  // reads and checks below.
  EachValue(in, car, cam, ph, clock, settings);
  const auto count = static_cast<size_t>(in.Take(2));
  const auto left = static_cast<int16_t>(static_cast<uint16_t>(in.Take(2)));
  // The count is not yet checked against the track, but two bytes limit it to 65535, and a failed
  // read makes it 0.
  std::vector<bool> active(count);
  bool strayBits = false;  // bits past the last checkpoint
  for (size_t i = 0; i < count; i += 8) {
    const auto bits = static_cast<uint8_t>(in.Take(1));
    for (size_t k = 0; k < 8; ++k) {
      // With 10 checkpoints, bits 2 to 7 of the second byte must be zero, as the writer leaves
      // them.
      if (i + k < count)
        active[i + k] = (bits >> k) & 1;
      else
        strayBits = strayBits || ((bits >> k) & 1);
    }
  }
  CheckpointList& list = race.track.checkpoints;
  // The walls keep the car inside the field (a cell is 2 wide, 64 a side);
  // nothing drives a world unit a step.
  const bool onTheField = std::fabs(car.PosX) <= 80 && std::fabs(car.PosZ) <= 80 && std::fabs(car.PosY) <= 80 &&
                          std::fabs(car.VelX) <= 1 && std::fabs(car.VelY) <= 1 && std::fabs(car.VelZ) <= 1 &&
                          std::fabs(car.Speed) <= 2;
  // A frame runs 1..32 steps; the physics divides by the gear's ratio.
  const bool usable = onTheField && in.ok && !strayBits && in.at == bytes.size() && count == list.items.size() && left >= 0 &&
                      left <= list.CheckCount && car.Gear >= -1 && car.Gear <= 5 && clock.Ticks >= 0 &&
                      clock.Ticks <= static_cast<int32_t>(shared::MaxReplayFrameSteps) && clock.LapsLeft != 0 &&
                      (settings.CameraPos == 0 || settings.CameraPos == 1);
  // Nothing in the race has been written up to here; keep new checks above this line.
  if (!usable) return false;
  race.car = car;
  // Replaces the whole rig, so a camera field outside the walk, such as Trackside, returns to its
  // default.
  race.camera = cam;
  race.physics = ph;
  race.clock = clock;
  // Not stored in the bytes: a lap count of 0 was refused above, so the restored race is still
  // under way.
  race.clock.RaceRunning = true;
  race.settings.CameraPos = settings.CameraPos;
  race.settings.Record = settings.Record;
  list.ChecksLeft = left;
  for (size_t i = 0; i < count; ++i) list.items[i].Active = active[i];
  return true;
}

}  // namespace dravo::race
