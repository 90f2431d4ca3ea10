// Track contact: the surface under the car, obstacle and wall bounces, crash loudness.
#include <cmath>

#include "race/physics/physics.h"
#include "race/sound/race_sound.h"

namespace dravo::race {
namespace {

// Turns the car's place on the track grid into a surface answer and into bounces. Each physics
// step first asks SurfaceProbe about the ground, which also fires the checkpoint and finish rules,
// and later passes its forces through CollisionStep. There an obstacle changes the forces, while a
// wall changes the car's velocity directly, both before Move uses them. Hits go to CrashTrigger,
// which drops those quieter than the crash still fading.
float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

// Levels are negative and nearer 0 is louder: speed 0.01 gives -196, speed 0 gives -10000. The
// small addend prevents a division by zero and keeps the result within int16_t.
int16_t CrashLoudness(float speed) {
  return static_cast<int16_t>(std::lrint(-2.0f / (speed + 0.0002f)));
}

bool Solid(const TrackGrid& grid, float x, float z) {
  const float fx = std::floor(x), fz = std::floor(z);
  // Written as a negated range so that NaN also counts as solid and never reaches the integer
  // casts.
  if (!(fx >= -1.0f && fx <= 64.0f && fz >= -1.0f && fz <= 64.0f)) return true;
  return grid.At(static_cast<int>(fz), static_cast<int>(fx)) > cell::DiagonalLast;
}

// Point obstacles (trees, wall-corner posts). True when one was hit.
bool ObstacleTest(Race& race, const ContactInput& in, TickForces& f) {
  const float yawRate = race.car.YawRate;
  for (const Obstacle& o : race.track.obstacles) {
    const float dx = o.X - in.Spot.cx;
    const float dz = o.Z - in.Spot.cz;
    if (!(std::fabs(dx) < BodyRadius && std::fabs(dz) < BodyRadius)) continue;
    // Car axes: `side` is positive to the right, `ahead` to the front.
    const float side = dx * in.cosH - dz * in.sinH;
    const float ahead = dz * in.cosH + dx * in.sinH;
    if (!(std::fabs(ahead) < CarHalfLength && std::fabs(side) < CarHalfWidth)) continue;
    // The larger share of the half size picks the face: 90% of the width against 50% of the length
    // is a hit on the flank.
    if (std::fabs(side) / CarHalfWidth > std::fabs(ahead) / CarHalfLength) {
      const float closing = in.w - ahead * yawRate;
      // `w` points left but `side` right, so opposite signs mean approach. An obstacle the car is
      // leaving is passed over, or it would be hit again on the way out.
      if (Sign(side) != Sign(closing)) {
        f.YawAcc += ahead * closing / BodyRadius;
        f.Lat -= 1.1f * closing;
        CrashTrigger(race, CrashLoudness(std::fabs(closing)));
        return true;
      }
    } else {
      const float closing = in.v - side * yawRate;
      if (Sign(ahead) == Sign(closing)) {
        f.YawAcc += side * closing / BodyRadius;
        // 1.1 times the closing speed stops the car and returns a tenth: closing at 0.2 adds
        // -0.22.
        f.Lon -= 1.1f * closing;
        CrashTrigger(race, CrashLoudness(std::fabs(closing)));
        return true;
      }
    }
  }
  return false;
}

// The car's corners against solid cells: a fifth of the speed into a wall comes back.
void WallTest(Race& race, const ContactInput& in, TickForces& f) {
  CarState& car = race.car;
  const GridSpot& st = in.Spot;
  const TrackGrid& grid = race.track.grid;
  const float L = CarHalfLength, W = CarHalfWidth;
  const float s = in.sinH, c = in.cosH;
  struct Corner {
    float x, z;
  };
  const Corner fr{st.cx + W * c + L * s, st.cz + L * c - W * s};
  const Corner rr{st.cx + W * c - L * s, st.cz - L * c - W * s};
  const Corner rl{st.cx - W * c - L * s, st.cz - L * c + W * s};
  const Corner fl{st.cx - W * c + L * s, st.cz + L * c + W * s};
  const Corner *north, *east, *south, *west;
  // The signs of sine and cosine tell which corner reaches furthest along each world axis, so one
  // corner per direction is enough.
  if (s > 0 && c > 0) {
    north = &fl, east = &fr, south = &rr, west = &rl;
  } else if (s > 0) {
    north = &rl, east = &fl, south = &fr, west = &rr;
  } else if (c > 0) {
    north = &fr, east = &rr, south = &rl, west = &fl;
  } else {
    north = &rr, east = &rl, south = &fl, west = &fr;
  }
  auto solid = [&](const Corner* k) { return Solid(grid, k->x, k->z); };
  const int16_t loudness = CrashLoudness(car.Speed);

  // The faster axis goes first, because the second one's bounce reads the speed the first may have
  // just changed. With VelX 0.1 and VelZ 0.5, an east wall alone gives VelX -0.12; with north
  // solid too, VelZ is already -0.1 and VelX becomes -0.04.
  if (std::fabs(car.VelX) < std::fabs(car.VelZ)) {
    if (car.VelZ > 0) {
      if (solid(north)) {
        CrashTrigger(race, loudness);
        car.VelZ = -0.2f * car.VelZ;
        f.YawAcc -= 0.4f * car.VelX;
      }
    } else if (solid(south)) {
      CrashTrigger(race, loudness);
      car.VelZ = -0.2f * car.VelZ;
      f.YawAcc += 0.4f * car.VelX;
    }
    if (car.VelX > 0) {
      if (solid(east)) {
        CrashTrigger(race, loudness);
        car.VelX = 0.2f * (-std::fabs(car.VelZ) - car.VelX);
        f.YawAcc += 0.2f * car.VelZ;
      }
    } else if (solid(west)) {
      CrashTrigger(race, loudness);
      car.VelX = 0.2f * (std::fabs(car.VelZ) - car.VelX);
      f.YawAcc -= 0.2f * car.VelZ;
    }
  } else {
    if (car.VelX > 0) {
      if (solid(east)) {
        CrashTrigger(race, loudness);
        car.VelX = -0.2f * car.VelX;
        f.YawAcc += 0.4f * car.VelZ;
      }
    } else if (solid(west)) {
      CrashTrigger(race, loudness);
      car.VelX = -0.2f * car.VelX;
      f.YawAcc -= 0.4f * car.VelZ;
    }
    if (car.VelZ > 0) {
      if (solid(north)) {
        CrashTrigger(race, loudness);
        car.VelZ = 0.2f * (-std::fabs(car.VelX) - car.VelZ);
        f.YawAcc -= 0.2f * car.VelX;
      }
    } else if (solid(south)) {
      CrashTrigger(race, loudness);
      car.VelZ = 0.2f * (std::fabs(car.VelX) - car.VelZ);
      f.YawAcc += 0.2f * car.VelX;
    }
  }
}

}  // namespace

uint8_t CellCodeAt(const TrackGrid& grid, int32_t x, int32_t z) {
  // The grid is read with a border one cell wide; LocateOnGrid clamps to -2..65, so positions
  // further out end here.
  if (x < -1 || x > 64 || z < -1 || z > 64) return cell::Outside;
  return grid.At(z, x);
}

// Call once per tick, since the rules run on each call.
bool SurfaceProbe(Race& race, const GridSpot& st) {
  const uint8_t code = CellCodeAt(race.track.grid, st.CellX, st.CellZ);
  switch (code) {
    case cell::Grass:
      return false;
    case cell::Road:
      return true;
    case cell::Checkpoint:
      CheckpointRule(race, st.CellX, st.CellZ);
      return true;
    case 4:
    case 5:
    case 6:
    case 7:
      FinishLineRule(race);
      return true;
    case 8:
      // Diagonal cells are road on one side only: fx 0.2, fz 0.7 is road here but grass for code
      // 10.
      return st.fx < st.fz;
    case 9:
      return st.fx + st.fz > 1.0f;
    case 10:
      return st.fx > st.fz;
    case 11:
      return st.fx + st.fz < 1.0f;
    default:
      return false;
  }
}

TickForces CollisionStep(Race& race, const ContactInput& in, TickForces forces) {
  // An obstacle hit skips the walls for this tick.
  if (!ObstacleTest(race, in, forces)) WallTest(race, in, forces);
  return forces;
}

void CrashTrigger(Race& race, int16_t level) {
  PhysicsState& ph = race.physics;
  // An equal level sounds again; FadeSounds lowers CrashLevel each tick, so quieter hits get
  // through later.
  if (level < ph.CrashLevel) return;
  ph.CrashLevel = level;
  ++ph.Events.CrashSounds;
  ph.Events.LastCrashLevel = level;
  CrashSound(race, level);
}

}  // namespace dravo::race
