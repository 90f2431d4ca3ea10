/*
 * Plans a closed lap over a 64 by 64 cell grid and drives it by choosing keys once per frame. Cell
 * weights feed a shortest-path search that orders the checkpoints, and a second search that also
 * charges for turning joins them into a lap. The driver lays that lap end to end for the race and
 * turns the car's state into a place on the route, an aim point, a speed limit and held keys. Keys
 * must be set before the physics frame that reads them. A cell is 2 world units wide, with world 0
 * at cell coordinate 32.
 */
#include "autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <queue>
#include <stdexcept>

#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/input/keyboard.h"
#include "race/physics/physics.h"
#include "race/world/track.h"
#include "race/world/world_build.h"

namespace dravo::race::autopilot {

void UseDrivingKeys(RaceSettings& s) {
  s.KeyAcsel = key::Accelerate;
  s.KeyBreak = key::Brake;
  s.KeyLeft = key::Left;
  s.KeyRight = key::Right;
  s.KeyHandBreak = key::HandBrake;
  s.KeyGearUp = key::GearUp;
  s.KeyGearDown = key::GearDown;
  s.KeyCameraPos = key::Camera;
}

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr int N = 64;

// This and Tarmac are range tests, so they depend on the numeric order of the cell codes; a code
// added inside the range counts as drivable at once.
bool Open(uint8_t code) { return code >= cell::Grass && code <= cell::DiagonalLast; }
bool OpenAt(const TrackGrid& g, int x, int z) {
  // The range check comes first, so a cell beyond the edge counts as closed and the grid is not
  // read there. At takes the row (z) before the column (x).
  return x >= 0 && x < N && z >= 0 && z < N && Open(g.At(z, x));
}
bool Tarmac(uint8_t code) { return code >= cell::Road && code <= cell::DiagonalLast; }

// Brings an angle into -pi..pi, so that a difference of two headings gives the shorter way round:
// 3.0 - (-3.0) = 6.0 becomes about -0.28.
float Wrap(float a) {
  while (a > 3.14159265f) a -= 6.2831853f;
  while (a < -3.14159265f) a += 6.2831853f;
  return a;
}

struct Point {
  float x = 0, z = 0;  // cell coordinates
};
float Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.z - b.z); }
Point Centre(Cell c) { return {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.z) + 0.5f}; }

// Cost of driving into each cell: road is cheapest, grass slower, cells by
// walls and with trees are avoided.
struct CostMap {
  std::array<float, N * N> cost{};
  // Cells that are not open stay at infinity. `grassCost` must not be negative, because both
  // searches rely on costs that never shrink along a path.
  CostMap(const TrackData& track, float grassCost) {
    const TrackGrid& g = track.grid;
    std::array<int, N * N> trees{};
    for (const Obstacle& o : track.obstacles) {
      const int x = static_cast<int>(std::floor(o.X)), z = static_cast<int>(std::floor(o.Z));
      // One kind of obstacle is left out of the planning weights here, though the driver's own
      // clearance test counts obstacles of every kind.
      if (o.Kind != 2 && x >= 0 && x < N && z >= 0 && z < N) ++trees[z * N + x];
    }
    for (int z = 0; z < N; ++z)
      for (int x = 0; x < N; ++x) {
        const uint8_t code = g.At(z, x);
        float c = Inf;
        if (Open(code)) {
          c = code == cell::Grass ? grassCost : (code >= cell::DiagonalFirst ? 1.3f : 1.0f);
          bool byWall = false;
          int treesNear = 0;
          for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
              // Cells outside the grid are closed too, so the outermost ring of cells is weighted
              // as lying by a wall.
              byWall = byWall || !OpenAt(g, x + dx, z + dz);
              const int nx = x + dx, nz = z + dz;
              if (nx >= 0 && nx < N && nz >= 0 && nz < N) treesNear += trees[nz * N + nx];
            }
          // The 3 by 3 count includes the cell itself, so a tree in the cell is charged twice. A
          // road cell by a wall with one tree in it costs 1.0 + 0.4 + 6.0 + 0.5 = 7.9.
          c += (byWall ? 0.4f : 0.0f) + 6.0f * static_cast<float>(trees[z * N + x]) +
               0.5f * static_cast<float>(treesNear);
        }
        cost[z * N + x] = c;
      }
  }
  float At(int x, int z) const { return cost[z * N + x]; }
};

struct Paths {
  std::array<float, N * N> dist{};
};

// Fills the cheapest cost from one cell to every cell, with infinity where there is no way. A step
// is charged for the cell it enters, so the starting cell's own cost is not counted and A to B can
// differ from B to A.
Paths Dijkstra(const CostMap& map, const TrackGrid& g, Cell from) {
  Paths p;
  p.dist.fill(Inf);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  p.dist[from.z * N + from.x] = 0;
  queue.push({0.0f, from.z * N + from.x});
  while (!queue.empty()) {
    const auto [d, at] = queue.top();
    queue.pop();
    // Entries are not updated in the queue; a cheaper one is pushed beside the old one, and the
    // stale one is dropped when it comes up.
    if (d > p.dist[at]) continue;
    const int x = at % N, z = at / N;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dz == 0) continue;
        const int nx = x + dx, nz = z + dz;
        if (!OpenAt(g, nx, nz)) continue;
        const bool diagonal = dx != 0 && dz != 0;
        // A diagonal step needs both cells beside it open, otherwise the route would clip the
        // corner of a wall.
        if (diagonal && (!OpenAt(g, x + dx, z) || !OpenAt(g, x, z + dz))) continue;
        const float step = map.At(nx, nz) * (diagonal ? 1.4142f : 1.0f);
        const int next = nz * N + nx;
        if (d + step < p.dist[next]) {
          p.dist[next] = d + step;
          queue.push({d + step, next});
        }
      }
  }
  return p;
}

// Directions in steps of 45 degrees, 0 = +z (heading 0), 2 = +x (heading pi/2).
constexpr int StepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int StepZ[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// The difference is taken the shorter way round: from 7 to 1 gives k = 2 and costs 0.6, and from 1
// to 7 gives k = 6, which folds to 2 and costs the same. Opposite directions give 4 and cost 12.
float TurnCost(int from, int to) {
  static constexpr float cost[5] = {0.0f, 0.1f, 0.6f, 4.0f, 12.0f};
  const int k = (to - from + 8) % 8;
  return cost[std::min(k, 8 - k)];
}

// Cheapest way from `from`, leaving in direction `dir`, to `to`; turning costs
// extra, and a U-turn a lot. With `arriveDir` >= 0 the arrival direction is
// charged against it too. Returns the cells (both ends included), the cost and
// the direction of arrival.
struct Leg {
  std::vector<Cell> cells;
  float cost = Inf;
  int dir = 0;
};
// Searches over pairs of cell and direction of travel instead of cells alone, because the price of
// the next step depends on how the cell was entered. The same cell can therefore be reached in up
// to eight ways, each with its own cost.
Leg DirectedLeg(const CostMap& map, const TrackGrid& g, Cell from, int dir, Cell to, int arriveDir) {
  constexpr int States = N * N * 8;
  std::vector<float> dist(States, Inf);
  std::vector<int> parent(States, -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  // A state packs the cell and direction into one index: x = 3, z = 2, direction 5 gives (2 * 64 +
  // 3) * 8 + 5 = 1053, and dividing by 8 and by 64 takes it apart again.
  const int first = (from.z * N + from.x) * 8 + dir;
  dist[first] = 0;
  queue.push({0.0f, first});
  while (!queue.empty()) {
    const auto [d, state] = queue.top();
    queue.pop();
    if (d > dist[state]) continue;
    const int at = state / 8, heading = state % 8, x = at % N, z = at / N;
    for (int nd = 0; nd < 8; ++nd) {
      const int nx = x + StepX[nd], nz = z + StepZ[nd];
      if (!OpenAt(g, nx, nz)) continue;
      const bool diagonal = nd % 2 == 1;
      if (diagonal && (!OpenAt(g, nx, z) || !OpenAt(g, x, nz))) continue;
      const float step = map.At(nx, nz) * (diagonal ? 1.4142f : 1.0f) + TurnCost(heading, nd);
      const int next = (nz * N + nx) * 8 + nd;
      if (d + step < dist[next]) {
        dist[next] = d + step;
        parent[next] = state;
        queue.push({d + step, next});
      }
    }
  }
  Leg leg;
  int best = -1;
  // The arrival charge is added only when choosing among the eight final states, so a slightly
  // longer way that arrives facing right can win.
  for (int d = 0; d < 8; ++d) {
    const int state = (to.z * N + to.x) * 8 + d;
    const float c = dist[state] + (arriveDir >= 0 ? TurnCost(d, arriveDir) : 0.0f);
    if (c < leg.cost) leg.cost = c, best = state;
  }
  // With no finite state the leg goes back with no cells and infinite cost, which is how the
  // caller recognises an unreachable target.
  if (best < 0) return leg;
  leg.dir = best % 8;
  // The first state keeps parent -1, since nothing can improve on its cost of 0, and that ends the
  // walk back from the target.
  for (int s = best; s >= 0; s = parent[s]) {
    const Cell c{(s / 8) % N, (s / 8) / N};
    if (leg.cells.empty() || !(leg.cells.back() == c)) leg.cells.push_back(c);
  }
  std::reverse(leg.cells.begin(), leg.cells.end());
  return leg;
}

}  // namespace

Options Newcomer(uint64_t noiseSeed) {
  Options o;
  o.reactionTicks = 51;  // 0.2 s
  o.tapTicks = 26;       // 0.1 s
  o.steerNoise = 0.12f;
  o.noiseSeed = noiseSeed;
  o.keepToTarmac = true;
  o.cornering = 0.5f;
  o.braking = 0.12f;
  return o;
}

namespace {
// A route that keeps to the road costs grass far above road.
float GrassCost(const Options& o) { return o.keepToTarmac ? 40.0f : 2.5f; }
}  // namespace

void LoadTrackForDriving(Race& race, const std::filesystem::path& gameFolder,
                         const std::string& track) {
  std::string name = track;
  // The length test must come first, as size() - 9 would wrap around for a shorter name.
  if (name.size() < 9 || name.substr(name.size() - 9) != ".race_map") name += ".race_map";
  const auto path = platform::ResolveGamePath(gameFolder, "Maps\\" + name);
  if (!path || !std::filesystem::is_regular_file(*path))
    throw std::runtime_error("no track " + name + " in " + (gameFolder / "Maps").string());
  race.platform.appFolder = gameFolder;
  race.settings.trackPath = *path;
  LoadTrack(race);
  FinishTrackGrid(race);
  AddCornerObstacles(race);
}

Cell StartCell(const TrackGrid& grid) {
  Cell start{32, 32};  // where the race puts a car on a track without a start cell
  // The scan does not stop at the first arrow cell, so a later one replaces an earlier one.
  for (int z = 0; z < N; ++z)
    for (int x = 0; x < N; ++x)
      if (grid.At(z, x) >= cell::ArrowFirst && grid.At(z, x) <= cell::ArrowLast) start = {x, z};
  return start;
}

// The visiting order is settled with direction-free costs, and the turning costs come in only when
// the legs are built. Without checkpoints the result is just the start cell, which the callers
// treat as no route because it has fewer than two cells.
std::vector<Cell> PlanLap(const TrackData& track, float grassCost) {
  const TrackGrid& g = track.grid;
  const CostMap map(track, grassCost);
  const Cell start = StartCell(g);
  std::vector<Cell> nodes{start};
  for (const Checkpoint& cp : track.checkpoints.items) nodes.push_back({cp.CellX, cp.CellZ});
  const size_t n = nodes.size();
  // One full search per node makes every later cost lookup a plain array read, which the repeated
  // comparisons of the tour search need.
  std::vector<Paths> paths;
  paths.reserve(n);
  for (const Cell& c : nodes) paths.push_back(Dijkstra(map, g, c));
  auto cost = [&](size_t a, size_t b) { return paths[a].dist[nodes[b].z * N + nodes[b].x]; };
  // Steps are allowed or refused alike in both directions, so checkpoints that can be reached from
  // the start can also reach each other.
  for (size_t i = 1; i < n; ++i)
    if (!std::isfinite(cost(0, i))) return {};

  // Visit order: nearest neighbour, then 2-opt on the closed tour.
  std::vector<size_t> tour{0};
  std::vector<bool> used(n, false);
  used[0] = true;
  for (size_t k = 1; k < n; ++k) {
    size_t best = 0;
    // Index 0 is the start and is already used, so `best == 0` can stand for "none picked yet".
    for (size_t j = 1; j < n; ++j)
      if (!used[j] && (best == 0 || cost(tour.back(), j) < cost(tour.back(), best))) best = j;
    used[best] = true;
    tour.push_back(best);
  }
  // The start is repeated at the end to close the tour; the swaps below leave both ends in place.
  tour.push_back(0);
  for (bool better = true; better;) {
    better = false;
    for (size_t i = 1; i + 2 < tour.size(); ++i)
      for (size_t j = i + 1; j + 1 < tour.size(); ++j) {
        const float before = cost(tour[i - 1], tour[i]) + cost(tour[j], tour[j + 1]);
        const float after = cost(tour[i - 1], tour[j]) + cost(tour[i], tour[j + 1]);
        // Reversing stops i..j replaces only the two links at its ends, so only those are
        // compared. The links inside are taken to cost the same backwards. The small margin keeps
        // rounding errors from making two equal tours swap for ever.
        if (after < before - 1e-3f) {
          std::reverse(tour.begin() + static_cast<long>(i), tour.begin() + static_cast<long>(j) + 1);
          better = true;
        }
      }
  }

  // The legs in visiting order, each leaving the way the previous one arrived,
  // the last one arriving the way the start arrow points (so the next lap runs on).
  const int startDir = (g.At(start.z, start.x) >= cell::ArrowFirst &&
                        g.At(start.z, start.x) <= cell::ArrowLast)
                           ? (g.At(start.z, start.x) - cell::ArrowFirst) * 2
                           : 0;
  // Each leg is made as cheap as it can be given the previous arrival direction; the legs are not
  // optimised together. One leg without a way empties the whole lap.
  auto build = [&](const std::vector<size_t>& order, float& total) {
    std::vector<Cell> lap{start};
    int dir = startDir;
    total = 0;
    for (size_t k = 1; k < order.size(); ++k) {
      const bool last = k + 1 == order.size();
      const Leg leg = DirectedLeg(map, g, nodes[order[k - 1]], dir, nodes[order[k]], last ? startDir : -1);
      if (leg.cells.empty()) return std::vector<Cell>{};
      total += leg.cost;
      dir = leg.dir;
      // A leg begins with the cell the previous one ended on, so its first cell is skipped to keep
      // it from appearing twice.
      lap.insert(lap.end(), leg.cells.begin() + 1, leg.cells.end());
    }
    return lap;
  };
  float forwardCost = Inf, backwardCost = Inf;
  std::vector<Cell> forward = build(tour, forwardCost);
  // The same stops are tried in the opposite order too, because the starting direction and turning
  // costs can make one way round much cheaper. On a tie the forward lap is kept.
  std::reverse(tour.begin(), tour.end());
  std::vector<Cell> backward = build(tour, backwardCost);
  return backwardCost < forwardCost ? backward : forward;
}

// The driver: follows the planned cells, looking ahead as far as the way is clear.
class Driver {
 public:
  // Keeps references to the race and its settings, so the race must outlive the driver. The `| 1`
  // keeps the noise state from being zero, a value the generator could never leave.
  Driver(Race& race, const std::vector<Cell>& lap, const Options& options)
      : race_(race), keys_(race.settings), options_(options),
        noiseState_(options.noiseSeed * 0x9E3779B97F4A7C15ull | 1) {
    // Lays out one lap more than is raced. The extra one carries no marks and gives the look-ahead
    // and the speed limit some road beyond the last finish. Later laps skip their first cell, as
    // it is the previous lap's last.
    for (int l = 0; l <= options.laps; ++l)
      for (size_t k = (l == 0 ? 0 : 1); k < lap.size(); ++k) {
        const Cell c = lap[k];
        path_.push_back(Centre(c));
        Mark m;
        m.lap = l;
        if (l < options.laps) {
          if (k + 1 == lap.size()) m.kind = Mark::Finish;
          for (size_t i = 0; i < race.track.checkpoints.items.size() && m.kind == Mark::None; ++i) {
            const Checkpoint& cp = race.track.checkpoints.items[i];
            if (cp.CellX == c.x && cp.CellZ == c.z) {
              m.kind = Mark::Checkpoint;
              m.index = i;
            }
          }
        }
        marks_.push_back(m);
      }
    for (const Obstacle& o : race.track.obstacles) {
      // Clamping puts an obstacle on or past the edge into the nearest border bucket, so the index
      // stays in range; its exact position is kept for the distance test.
      const int x = std::clamp(static_cast<int>(std::floor(o.X)), 0, N - 1);
      const int z = std::clamp(static_cast<int>(std::floor(o.Z)), 0, N - 1);
      buckets_[z * N + x].push_back({o.X, o.Z});
    }
  }

  // Presses and releases keys for the next frame.
  void Decide(platform::ScriptedKeyboard& keys) {
    keys.ReleaseAll();
    const CarState& now = race_.car;
    const Seen car = Look();
    const Point at{car.x, car.z};
    // The place on the route must be updated before LookAhead and SpeedLimit, which both start
    // from index_.
    Advance(at);
    const size_t target = LookAhead(at, car.speed);
    const Point aim = path_[target];
    // The arguments are x then z, so angle 0 points along +z as the car's heading does, and a
    // positive alpha means the aim lies to the right.
    const float alpha = Wrap(std::atan2(aim.x - at.x, aim.z - at.z) - car.heading);

    // Manoeuvres use the car's actual position, not the delayed view. While one runs, the jam
    // counter below is not reached, and the tap is cleared so that driving resumes with a fresh
    // decision.
    if (RunManoeuvre(keys, {now.PosX / 2.0f + 32.0f, now.PosZ / 2.0f + 32.0f})) {
      tapFramesLeft_ = 0;
      return;
    }

    if (tapFramesLeft_ > 0) {
      // In the middle of a tap: the keys stay as they were.
      --tapFramesLeft_;
    } else {
      held_ = DrivingKeys(car, at, aim, alpha);
      // Rounds the tap to whole frames, counting this one: 26 ticks at 4 per frame gives (26 + 2)
      // / 4 = 7 frames, so the keys are held for 6 more after this.
      if (options_.tapTicks > 0)
        tapFramesLeft_ = std::max(1, (options_.tapTicks + options_.ticksPerFrame / 2) / options_.ticksPerFrame) - 1;
    }
    if (held_.accelerate) keys.Press(keys_.KeyAcsel);
    if (held_.brake) keys.Press(keys_.KeyBreak);
    if (held_.left) keys.Press(keys_.KeyLeft);
    if (held_.right) keys.Press(keys_.KeyRight);

    // A manual gearbox is shifted by the speed of the wheels, as the automatic one would.
    if (!race_.settings.AutoGear && now.Gear >= 1 && frame_ - lastShift_ > 12) {
      const float engine = now.Speed / (race_.physics.Params.Ratio(now.Gear) * 0.05f);
      if (engine > 0.85f && now.Gear < 5) {
        keys.Press(keys_.KeyGearUp);
        lastShift_ = frame_;
      } else if (engine < 0.4f && now.Gear > 1) {
        keys.Press(keys_.KeyGearDown);
        lastShift_ = frame_;
      }
    }

    // Jammed against something: back out.
    stuckTicks_ = (now.Speed < 0.002f && now.Gear > 0) ? stuckTicks_ + race_.clock.Ticks : 0;
    if (stuckTicks_ > 384) StartReverse(alpha);
  }

  int32_t recoveries = 0;

 private:
  // What the driver goes by. A person sees the car a reaction time late but
  // drives on where it will be by then: the late picture carried forward by
  // its own speed and turn rate, as a driver anticipates a bend already under
  // way. Anything new (a knock, a skid starting) shows only once the delay has
  // passed. The wheel and pedal positions are the driver's own keys, known at
  // once.
  struct Seen {
    float x = 0, z = 0;  // cells
    float heading = 0, speed = 0, steer = 0, brake = 0;
  };
  struct Sample {
    float x = 0, z = 0, velX = 0, velZ = 0, heading = 0, yawRate = 0, speed = 0;
  };
  Seen Look() {
    const CarState& c = race_.car;
    history_.push_back({c.PosX / 2.0f + 32.0f, c.PosZ / 2.0f + 32.0f, c.VelX, c.VelZ, c.Heading, c.YawRate, c.Speed});
    // Rounds the reaction time to whole frames: 51 ticks at 4 per frame gives (51 + 2) / 4 = 13,
    // so 14 samples are kept and the oldest is 52 ticks old.
    const size_t delay = static_cast<size_t>(
        (options_.reactionTicks + options_.ticksPerFrame / 2) / std::max(options_.ticksPerFrame, 1));
    while (history_.size() > delay + 1) history_.pop_front();
    const Sample& late = history_.front();
    // Uses the age of the oldest sample actually held, so the first frames, with little history
    // yet, are carried forward by less.
    const float ahead = static_cast<float>((history_.size() - 1) * static_cast<size_t>(options_.ticksPerFrame));
    const float turn = late.yawRate * ahead;
    // Turning the velocity by half the expected turn gives the chord of the arc, so the estimate
    // follows a steady bend instead of leaving it on a tangent.
    const float mid = 0.5f * turn, cs = std::cos(mid), sn = std::sin(mid);
    const float vx = late.velX * cs + late.velZ * sn, vz = -late.velX * sn + late.velZ * cs;
    return {late.x + vx * ahead / 2.0f, late.z + vz * ahead / 2.0f, Wrap(late.heading + turn), late.speed,
            c.Steer, c.Brake};
  }

  struct Keys {
    bool accelerate = false, brake = false, left = false, right = false;
  };

  // Uniform in [-1, 1), from the driver's own seeded generator.
  float Noise() {
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 7;
    noiseState_ ^= noiseState_ << 17;
    // The top 24 bits give 0 to just under 2 after the division by 2^23, and subtracting 1 centres
    // that on zero.
    return static_cast<float>(noiseState_ >> 40) / static_cast<float>(1ull << 23) - 1.0f;
  }

  Keys DrivingKeys(const Seen& car, Point at, Point aim, float alpha) {
    Keys k;
    // Steering: pure pursuit toward the aim point.
    const float lookWorld = std::max(2.0f * Distance(at, aim), 0.5f);
    const float curvature = 2.0f * std::sin(alpha) / lookWorld;
    const float v = std::max(car.speed, 0.001f);
    // Curvature times speed is the turn rate the arc needs; dividing by 0.1 * atan(10 v) converts
    // it into a share of full lock. The lower bound on v avoids dividing by zero at a standstill.
    float want = std::clamp(curvature * v / (0.1f * std::atan(10.0f * v)), -1.0f, 1.0f);
    if (std::fabs(alpha) > 1.5708f) want = alpha > 0 ? 1.0f : -1.0f;  // aim behind: full lock
    if (options_.steerNoise > 0) want += options_.steerNoise * Noise();
    const float step = race_.physics.SteerStep > 0 ? race_.physics.SteerStep : options_.sens;
    // The half-step band on either side means neither key is pressed when the wheel is as close as
    // one step can bring it, which would otherwise make left and right alternate.
    k.right = want > car.steer + 0.5f * step;
    k.left = want < car.steer - 0.5f * step;

    // Speed: slow enough for every bend ahead, braking gently.
    float limit = SpeedLimit(at);
    if (std::fabs(alpha) > 1.0f) limit = std::min(limit, 0.012f);
    const float grip = 0.05f * race_.physics.Params.GripTarmac;
    // Between the two thresholds the car coasts. For a limit of 0.05 it accelerates below 0.0485
    // and brakes above 0.052.
    if (car.speed < limit * 0.97f) {
      k.accelerate = true;
    } else if (car.speed > limit * 1.03f + 0.0005f) {
      // The brake key is held only until the pedal reaches this level. The level rises as the car
      // slows, up to 0.6.
      const float pedal = std::pow(0.8f * grip * 0.22f / std::max(car.speed, 0.005f), 0.25f);
      k.brake = car.brake < std::min(pedal, 0.6f);
    }
    return k;
  }

  struct Mark {
    enum Kind { None, Checkpoint, Finish } kind = None;
    size_t index = 0;
    int lap = 0;
  };

  // Tells whether a route point no longer holds the driver back. A finished lap settles all of its
  // marks, and a checkpoint in the current lap counts once it is no longer active.
  bool Satisfied(const Mark& m) const {
    const int lapsDone = race_.physics.Events.LapSounds;
    switch (m.kind) {
      case Mark::None:
        return true;
      case Mark::Finish:
        return lapsDone > m.lap;
      case Mark::Checkpoint:
        return lapsDone > m.lap ||
               (lapsDone == m.lap && race_.track.checkpoints.items[m.index].Active == 0);
    }
    return true;
  }

  // Finds the first point from index_ on that is still due, or the last point of the route if none
  // is. Progress and aim are both tied to it, so no checkpoint is left behind.
  size_t Barrier() const {
    size_t k = index_;
    while (k + 1 < path_.size() && Satisfied(marks_[k])) ++k;
    return k;
  }

  void Advance(Point at) {
    const size_t barrier = Barrier();
    size_t best = index_;
    float bestDistance = Distance(at, path_[index_]);
    // Looks at most 10 points on, so that where the route passes close to itself the driver does
    // not jump to a much later stretch. It does not move back either.
    for (size_t k = index_ + 1; k <= std::min(barrier, index_ + 10); ++k) {
      const float d = Distance(at, path_[k]);
      if (d < bestDistance) best = k, bestDistance = d;
    }
    index_ = best;
  }

  bool Clear(Point p, bool tarmacOnly = false) const {
    const TrackGrid& g = race_.track.grid;
    constexpr float body = 0.32f, treeGap = 0.45f;
    for (float dx : {-body, body})
      for (float dz : {-body, body})
        if (!OpenAt(g, static_cast<int>(std::floor(p.x + dx)), static_cast<int>(std::floor(p.z + dz))))
          return false;
    // The four corners were found inside the grid just above, so the centre must be as well and
    // can be read without a range check.
    if (tarmacOnly && !Tarmac(g.At(static_cast<int>(std::floor(p.z)), static_cast<int>(std::floor(p.x)))))
      return false;
    const int cx = static_cast<int>(std::floor(p.x)), cz = static_cast<int>(std::floor(p.z));
    // The neighbouring buckets suffice because the gap of 0.45 is less than one cell.
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, N - 1); ++z)
      for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, N - 1); ++x)
        for (const Point& o : buckets_[z * N + x])
          if (Distance(o, p) < treeGap) return false;
    return true;
  }

  // With `keepToTarmac`, the line must also stay on the road once it has
  // left the car's own cell (a car on the grass may still head back).
  bool LineClear(Point a, Point b) const {
    // Puts samples no more than about 0.1 cell apart: 2.05 cells gives 21. They start at i = 1, so
    // the car's present position is not itself tested.
    const int samples = static_cast<int>(Distance(a, b) / 0.1f) + 1;
    const int ax = static_cast<int>(std::floor(a.x)), az = static_cast<int>(std::floor(a.z));
    for (int i = 1; i <= samples; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(samples);
      const Point p{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
      const bool ownCell = static_cast<int>(std::floor(p.x)) == ax && static_cast<int>(std::floor(p.z)) == az;
      if (!Clear(p, options_.keepToTarmac && !ownCell)) return false;
    }
    return true;
  }

  // Whether the way from a to b runs well inside the cell around `centre`.
  static bool Crosses(Point a, Point b, Point centre) {
    constexpr float inner = 0.3f;
    const int samples = static_cast<int>(Distance(a, b) / 0.05f) + 1;
    for (int i = 0; i <= samples; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(samples);
      const Point p{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
      if (std::fabs(p.x - centre.x) < inner && std::fabs(p.z - centre.z) < inner) return true;
    }
    return false;
  }

  // The farthest point of the route within reach that can be driven to in a
  // straight line, and that does not bypass a checkpoint or the finish still due.
  size_t LookAhead(Point at, float speed) const {
    const size_t barrier = Barrier();
    const float reach = std::clamp(1.2f + speed * 60.0f, 1.5f, 6.0f);
    // The fallback is the next point, or the barrier if that is nearer, and it is used even when
    // the line to it is not clear.
    size_t chosen = std::min(index_ + 1, barrier);
    float along = 0;
    for (size_t k = index_ + 1; k < path_.size(); ++k) {
      along += Distance(path_[k - 1], path_[k]);
      if (along > reach) break;
      // Goes on instead of stopping, since a later point can be in clear view when a nearer one is
      // hidden.
      if (!LineClear(at, path_[k])) continue;
      // Aiming past the barrier is allowed only if the straight line runs through the inner part
      // of its cell, so that a shortcut still collects it.
      if (k > barrier && !Crosses(at, path_[k], path_[barrier])) continue;
      chosen = k;
    }
    return chosen;
  }

  // Fastest speed (world units per tick) from which every bend ahead can still be taken.
  float SpeedLimit(Point at) const {
    const CarParams& p = race_.physics.Params;
    float limit = 0.07f;
    float along = 2.0f * Distance(at, path_[index_]);
    for (size_t k = index_ + 1; k + 3 < path_.size() && k < index_ + 40; ++k) {
      along += 2.0f * Distance(path_[k - 1], path_[k]);
      if (k < 3) continue;
      const Point a = path_[k - 3], b = path_[k], c = path_[k + 3];
      // Compares the directions over three points before and after b, which smooths the 45 degree
      // steps of the cell route. A right angle with three straight cells on each side gives 1.57
      // over 3 cells, or 0.26 per world unit.
      const float turn = std::fabs(Wrap(std::atan2(c.x - b.x, c.z - b.z) - std::atan2(b.x - a.x, b.z - a.z)));
      const float arc = 0.5f * (Distance(a, b) + Distance(b, c));  // cells
      const float curvature = turn / std::max(2.0f * arc, 0.1f);  // per world unit
      const uint8_t code = race_.track.grid.At(static_cast<int>(b.z), static_cast<int>(b.x));
      const float grip = 0.05f * (Tarmac(code) ? p.GripTarmac : p.GripOffroad);
      const float corner = std::sqrt(options_.cornering * grip / std::max(curvature, 1e-4f));
      const float brake = options_.braking * grip;
      // From v^2 = corner^2 + 2 * brake * distance: the speed now from which steady braking still
      // reaches the corner speed at the bend. A distant bend therefore limits less than a near
      // one.
      limit = std::min(limit, std::sqrt(corner * corner + 2.0f * brake * along));
    }
    // The floor stays above the 0.002 that counts as jammed, so a sharp bend does not bring the
    // car to a halt.
    return std::max(limit, 0.006f);
  }

  // Scripted key sequences: first gear at the start, backing out of a jam.
  // Gear keys act once per press, so they are pressed every other frame.
  bool RunManoeuvre(platform::ScriptedKeyboard& keys, Point at) {
    const CarState& car = race_.car;
    // The frame counter also times the gear shifts, so it has to advance in every phase, including
    // plain driving.
    const bool pressFrame = (frame_++ % 2) == 1;
    switch (phase_) {
      case Phase::Drive:
        return false;
      case Phase::Start:
        if (car.Gear >= 1) {
          phase_ = Phase::Drive;
          return false;
        }
        if (pressFrame) keys.Press(keys_.KeyGearUp);
        return true;
      case Phase::ToReverse:
        if (car.Gear == -1) {
          phase_ = Phase::Backing;
          backingFrames_ = 0;
          backingFrom_ = at;
        } else {
          if (pressFrame) keys.Press(keys_.KeyGearDown);
          return true;
        }
        [[fallthrough]];
      case Phase::Backing:
        // Backs up for fewer than 90 frames or one cell, whichever ends first; the frame limit
        // gets the car out of this phase if it is blocked behind as well.
        if (++backingFrames_ < 90 && Distance(at, backingFrom_) < 1.0f) {
          keys.Press(keys_.KeyAcsel);
          keys.Press(reverseSteer_ > 0 ? keys_.KeyRight : keys_.KeyLeft);
          return true;
        }
        phase_ = Phase::ToForward;
        [[fallthrough]];
      case Phase::ToForward:
        if (car.Gear >= 1) {
          phase_ = Phase::Drive;
          return false;
        }
        if (pressFrame) keys.Press(keys_.KeyGearUp);
        return true;
    }
    return false;
  }

  void StartReverse(float alpha) {
    stuckTicks_ = 0;
    ++recoveries;
    phase_ = Phase::ToReverse;
    reverseSteer_ = alpha > 0 ? -1 : 1;  // backing up turns the nose the other way
  }

  enum class Phase { Start, Drive, ToReverse, Backing, ToForward };
  Race& race_;
  const RaceSettings& keys_;  // the race's own key codes
  Options options_;
  std::vector<Point> path_;
  std::vector<Mark> marks_;
  std::array<std::vector<Point>, N * N> buckets_;
  size_t index_ = 0;
  std::deque<Sample> history_;
  Keys held_;
  int tapFramesLeft_ = 0;
  uint64_t noiseState_;
  int frame_ = 0;
  int lastShift_ = 0;
  Phase phase_ = Phase::Start;
  int stuckTicks_ = 0;
  int backingFrames_ = 0;
  Point backingFrom_;
  int reverseSteer_ = 0;
};

Pilot::Pilot(Race& race, const Options& options) {
  const std::vector<Cell> lap = PlanLap(race.track, GrassCost(options));
  // Without a usable lap no driver is made; Decide then leaves the keys untouched and Recoveries
  // gives 0.
  if (lap.size() >= 2) driver_ = std::make_unique<Driver>(race, lap, options);
}
// Defined here, where Driver is complete, because the unique_ptr must be able to delete it and the
// header only declares it.
Pilot::~Pilot() = default;
void Pilot::Decide(platform::ScriptedKeyboard& keys) {
  if (driver_) driver_->Decide(keys);
}
int32_t Pilot::Recoveries() const { return driver_ ? driver_->recoveries : 0; }

Result DriveLaps(Race& race, int16_t carType, const Options& options) {
  Result result;
  const std::vector<Cell> lap = PlanLap(race.track, GrassCost(options));
  if (lap.size() < 2) {
    result.failure = "no route through every checkpoint to the finish";
    return result;
  }

  platform::ScriptedKeyboard keys;
  constexpr int64_t countsPerTick = 1000;
  // With 1000 counts to a tick, advancing by whole ticks leaves no fraction: 4 ticks are exactly
  // 4000 counts.
  platform::ManualClock clock(256 * countsPerTick);
  // The race is about to point at the local keyboard and clock, so the saved seams must be put
  // back on every way out, the exception path included. The settings changed below are not
  // restored.
  const RacePlatform saved = race.platform;
  race.platform.keyboard = &keys;
  race.platform.clock = &clock;

  RaceSettings& s = race.settings;
  UseDrivingKeys(s);
  s.CarType = carType;
  s.AutoGear = options.autoGear;
  s.Sens = options.sens;
  s.CameraPos = 1;
  s.LapCount = static_cast<int16_t>(options.laps);
  s.Record = kTimeCap;
  race.clock = RaceClock{};
  race.clock.LapsLeft = s.LapCount;
  race.clock.RaceRunning = true;
  race.physics.FixedSeed = options.seed;

  try {
    PhysicsInit(race);
    Pilot pilot(race, options);
    int64_t lapTicks = 0;
    while (race.clock.RaceRunning) {
      pilot.Decide(keys);
      // Both values are read before the frame, so a lap ending in it can be noticed by the count
      // and timed without relying on what the frame leaves in LapTime.
      const int32_t lapBefore = race.clock.LapTime;
      const int32_t lapsBefore = race.physics.Events.LapSounds;
      clock.Advance(options.ticksPerFrame * countsPerTick);
      PhysicsFrame(race);
      result.ticks += race.clock.Ticks;
      lapTicks += race.clock.Ticks;
      if (race.physics.Events.LapSounds > lapsBefore) {
        result.lapTimes.push_back(std::min(lapBefore + race.clock.Ticks, kTimeCap));
        if (options.trace)
          std::fprintf(stderr, "lap %zu: %d ticks\n", result.lapTimes.size(), result.lapTimes.back());
        lapTicks = 0;
      }
      const int cx = static_cast<int>(std::floor(race.car.PosX / 2.0f + 32.0f));
      const int cz = static_cast<int>(std::floor(race.car.PosZ / 2.0f + 32.0f));
      result.maxBodyHeight = std::max(result.maxBodyHeight, race.car.PosY);
      if (cx >= 0 && cx < N && cz >= 0 && cz < N && !Tarmac(CellCodeAt(race.track.grid, cx, cz)))
        result.grassTicks += race.clock.Ticks;
      if (std::fabs(race.car.Speed) < 0.005f) result.slowTicks += race.clock.Ticks;
      // Prints about once per simulated second, in the frame that passes a multiple of 256 ticks.
      if (options.trace && result.ticks % 256 < options.ticksPerFrame)
        std::fprintf(stderr, "t %lld cell %d,%d heading %.2f speed %.4f gear %d steer %.2f left %d\n",
                     static_cast<long long>(result.ticks), cx, cz, race.car.Heading, race.car.Speed,
                     race.car.Gear, race.car.Steer, race.track.checkpoints.ChecksLeft);
      if (cx < 0 || cx >= N || cz < 0 || cz >= N || CellCodeAt(race.track.grid, cx, cz) == cell::Outside) {
        result.leftField = true;
        result.failure = "left the walled field";
        break;
      }
      // Counts from the start of the loop or the last finished lap, so a car that never gets going
      // also ends the run.
      if (lapTicks > options.maxTicksPerLap) {
        result.failure = "lap " + std::to_string(result.lapTimes.size() + 1) + " took too long";
        if (options.trace)
          std::fprintf(stderr, "stuck at cell %d,%d heading %.2f speed %.4f\n", cx, cz,
                       race.car.Heading, race.car.Speed);
        break;
      }
    }
    result.recoveries = pilot.Recoveries();
  } catch (...) {
    race.platform = saved;
    throw;
  }
  race.platform = saved;
  result.completed = static_cast<int>(result.lapTimes.size()) >= options.laps;
  result.raceTime = race.clock.TotalTime;
  result.crashes = race.physics.Events.CrashSounds;
  return result;
}

}  // namespace dravo::race::autopilot
