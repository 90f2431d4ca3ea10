#include "track_generator.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <stdexcept>

namespace dravo::trackgen {
namespace {

using datagen::kGrid;
using datagen::Rng;
namespace cell = shared::cell;

// The field's outermost two rings stay outside the course (fenced off).
constexpr int kFieldFirst = 2, kFieldLast = kGrid - 3;
// Half the road's width around its centre line, cells: three cells across a
// straight, a staircase with half cells on a diagonal.
constexpr float kHalfRoad = 1.55f;

// cos and sin of k * 90 / 8 degrees, k = 0..8: a quarter circle in eight
// steps, written out so that no library's trigonometry can move a cell.
constexpr std::array<float, 9> kQuarterCos = {1.0f,         0.98078528f, 0.92387953f, 0.83146961f, 0.70710678f,
                                              0.55557023f, 0.38268343f, 0.19509032f, 0.0f};

struct Point {
  float x = 0, z = 0;  // cells: x across the columns, z along the grid rows
};
struct Dir {
  int x = 0, z = 0;  // one of the four axis directions
  bool operator==(const Dir&) const = default;
};

// The coarse plan: a polyomino of blocks on an nx by nz lattice whose
// outline is the road's centre line.
struct Plan {
  int nx = 0, nz = 0;
  std::vector<int> xs, zs;  // the lattice lines: cell columns / rows of the road's middle
  std::vector<uint8_t> in;  // nx * nz, 1 = block inside the loop
  bool At(int i, int j) const { return i >= 0 && j >= 0 && i < nx && j < nz && in[j * nx + i]; }
};

int RangeFor(Rng& rng, std::pair<int, int> r) { return rng.Int(r.first, r.second); }

std::vector<int> LatticeLines(Rng& rng, int n, int minGap, int maxGap) {
  std::vector<int> gaps(n);
  for (int& g : gaps) g = rng.Int(minGap, maxGap);
  // The road and a margin of grass must fit inside the field.
  const int room = kFieldLast - kFieldFirst - 2 * 5;
  int total = 0;
  for (int g : gaps) total += g;
  for (size_t k = 0; total > room; k = (k + 1) % gaps.size())
    if (gaps[k] > 6) --gaps[k], --total;
  const int first = kFieldFirst + 5 + rng.Int(0, room - total);
  std::vector<int> lines{first};
  for (int g : gaps) lines.push_back(lines.back() + g);
  return lines;
}

// Blocks without holes and without two blocks meeting at a corner only: the
// outline is then one simple loop.
bool OutlineIsOneLoop(const Plan& p) {
  for (int j = -1; j < p.nz; ++j)
    for (int i = -1; i < p.nx; ++i) {
      const bool a = p.At(i, j), b = p.At(i + 1, j), c = p.At(i, j + 1), d = p.At(i + 1, j + 1);
      if ((a && d && !b && !c) || (b && c && !a && !d)) return false;
    }
  // Every empty place reaches the outside.
  const int w = p.nx + 2, h = p.nz + 2;
  std::vector<uint8_t> seen(static_cast<size_t>(w * h), 0);
  std::deque<std::pair<int, int>> queue{{-1, -1}};
  seen[0] = 1;
  int reached = 0;
  while (!queue.empty()) {
    auto [i, j] = queue.front();
    queue.pop_front();
    ++reached;
    const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int ii = i + di[k], jj = j + dj[k];
      if (ii < -1 || jj < -1 || ii > p.nx || jj > p.nz) continue;
      uint8_t& s = seen[static_cast<size_t>((jj + 1) * w + ii + 1)];
      if (s || p.At(ii, jj)) continue;
      s = 1;
      queue.push_back({ii, jj});
    }
  }
  int blocks = 0;
  for (uint8_t b : p.in) blocks += b;
  return reached == w * h - blocks;
}

int Neighbours(const Plan& p, int i, int j) {
  return p.At(i + 1, j) + p.At(i - 1, j) + p.At(i, j + 1) + p.At(i, j - 1);
}

// A block with one neighbour sticks out one lattice gap wide; an empty place
// with three reaches in one gap wide: either is a U-turn of the road.
int UTurns(const Plan& p) {
  int n = 0;
  for (int j = 0; j < p.nz; ++j)
    for (int i = 0; i < p.nx; ++i) {
      const int k = Neighbours(p, i, j);
      if (p.At(i, j) && k == 1) ++n;
      if (!p.At(i, j) && k == 3) ++n;
    }
  return n;
}

Plan MakePlan(Rng& rng, const Choices& c) {
  static constexpr std::array<std::pair<int, int>, 3> kBlocks = {{{3, 4}, {4, 5}, {5, 6}}};
  static constexpr std::array<std::pair<int, int>, 3> kGaps = {{{7, 9}, {7, 10}, {7, 11}}};
  const auto size = static_cast<size_t>(c.size);
  for (int attempt = 0;; ++attempt) {
    Plan p;
    p.nx = RangeFor(rng, kBlocks[size]);
    p.nz = RangeFor(rng, kBlocks[size]);
    p.xs = LatticeLines(rng, p.nx, kGaps[size].first, kGaps[size].second);
    p.zs = LatticeLines(rng, p.nz, kGaps[size].first, kGaps[size].second);
    p.in.assign(static_cast<size_t>(p.nx * p.nz), 0);
    const int cells = p.nx * p.nz;
    const int target = std::max(2, cells * rng.Int(45, 80) / 100);
    p.in[static_cast<size_t>(rng.Int(0, cells - 1))] = 1;
    int grown = 1;
    for (int tries = 0; grown < target && tries < 400; ++tries) {
      const int k = rng.Int(0, cells - 1);
      const int i = k % p.nx, j = k / p.nx;
      if (p.in[k] || Neighbours(p, i, j) == 0) continue;
      p.in[k] = 1;
      if (OutlineIsOneLoop(p)) ++grown;
      else p.in[k] = 0;
    }
    const int uTurns = UTurns(p);
    // U-turns one lattice gap wide are hairpins: only the hard tracks have
    // them, and those want at least one.
    const bool fits = c.difficulty == Difficulty::Hard ? uTurns > 0 : uTurns == 0;
    if (grown >= 2 && (fits || attempt >= 40)) {
      if (!fits && c.difficulty != Difficulty::Hard) std::fill(p.in.begin(), p.in.end(), 1);  // a plain ring
      return p;
    }
  }
}

// The outline as corners, counter-clockwise (the blocks on the left).
std::vector<std::pair<int, int>> Outline(const Plan& p) {
  // From each lattice point one outgoing edge (the outline is one simple loop).
  const int w = p.nx + 1;
  std::vector<int> next(static_cast<size_t>(w * (p.nz + 1)), -1);
  auto id = [w](int i, int j) { return j * w + i; };
  int startId = -1;
  for (int j = 0; j < p.nz; ++j)
    for (int i = 0; i < p.nx; ++i) {
      if (!p.At(i, j)) continue;
      if (!p.At(i, j - 1)) next[id(i, j)] = id(i + 1, j);
      if (!p.At(i + 1, j)) next[id(i + 1, j)] = id(i + 1, j + 1);
      if (!p.At(i, j + 1)) next[id(i + 1, j + 1)] = id(i, j + 1);
      if (!p.At(i - 1, j)) next[id(i, j + 1)] = id(i, j);
      if (startId < 0 && !p.At(i, j - 1)) startId = id(i, j);
    }
  std::vector<std::pair<int, int>> points;
  int at = startId;
  do {
    points.push_back({at % w, at / w});
    at = next[at];
  } while (at != startId && at >= 0 && points.size() < next.size());
  // Only the corners.
  std::vector<std::pair<int, int>> corners;
  const size_t n = points.size();
  for (size_t k = 0; k < n; ++k) {
    const auto& a = points[(k + n - 1) % n];
    const auto& b = points[k];
    const auto& c = points[(k + 1) % n];
    const bool straight = (a.first == b.first && b.first == c.first) || (a.second == b.second && b.second == c.second);
    if (!straight) corners.push_back(b);
  }
  return corners;
}

Dir Towards(Point a, Point b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  if (std::abs(dx) > std::abs(dz)) return {dx > 0 ? 1 : -1, 0};
  return {0, dz > 0 ? 1 : -1};
}

float Length(Point a, Point b) { return std::abs(b.x - a.x) + std::abs(b.z - a.z); }  // axis-aligned only

struct Bend {
  Point corner;
  Dir in, out;
  int radius = 0;
  bool arc = false;
  bool left = false;  // turning to the left (counter-clockwise)
};

// A straight stretch of the centre line between two bends.
struct Straight {
  Point from, to;
  Dir dir;
  float lapAt = 0;  // centre-line length from the lap's start to `from`
};

struct CentreLine {
  std::vector<Point> points;  // closed polyline in driving order
  std::vector<Straight> straights;
  std::vector<Bend> bends;
  float length = 0;
};

CentreLine RoundCorners(Rng& rng, const Plan& p, const Choices& c, bool clockwise) {
  std::vector<Point> corners;
  for (auto [i, j] : Outline(p)) corners.push_back({p.xs[i] + 0.5f, p.zs[j] + 0.5f});
  if (clockwise) std::reverse(corners.begin(), corners.end());
  const size_t n = corners.size();
  static constexpr std::array<std::pair<int, int>, 3> kRadius = {{{3, 5}, {2, 4}, {0, 3}}};
  const auto range = kRadius[static_cast<size_t>(c.difficulty)];
  std::vector<Bend> bends(n);
  for (size_t k = 0; k < n; ++k) {
    Bend& b = bends[k];
    b.corner = corners[k];
    b.in = Towards(corners[(k + n - 1) % n], corners[k]);
    b.out = Towards(corners[k], corners[(k + 1) % n]);
    b.left = b.in.x * b.out.z - b.in.z * b.out.x > 0;
    b.radius = RangeFor(rng, range);
    b.arc = rng.Int(0, 1) == 1;
  }
  // Two bends share the straight between them: together they leave at least
  // a cell of it.
  for (size_t k = 0; k < n; ++k) {
    Bend& a = bends[k];
    Bend& b = bends[(k + 1) % n];
    const int room = static_cast<int>(Length(a.corner, b.corner)) - 1;
    while (a.radius + b.radius > room) (a.radius >= b.radius ? a.radius : b.radius)--;
  }
  CentreLine line;
  line.bends = bends;
  for (size_t k = 0; k < n; ++k) {
    const Bend& b = bends[k];
    const auto r = static_cast<float>(b.radius);
    const Point from{b.corner.x - r * b.in.x, b.corner.z - r * b.in.z};
    const Point to{b.corner.x + r * b.out.x, b.corner.z + r * b.out.z};
    if (b.radius == 0) {
      line.points.push_back(b.corner);
    } else if (!b.arc) {
      line.points.push_back(from);
      line.points.push_back(to);
    } else {
      // The arc's centre is `from` moved r towards the way out.
      const Point centre{from.x + r * b.out.x, from.z + r * b.out.z};
      for (size_t s = 0; s < kQuarterCos.size(); ++s) {
        const float cs = kQuarterCos[s], sn = kQuarterCos[kQuarterCos.size() - 1 - s];
        line.points.push_back({centre.x + r * (-b.out.x * cs + b.in.x * sn),
                               centre.z + r * (-b.out.z * cs + b.in.z * sn)});
      }
    }
  }
  // Straights: from each bend's way out to the next bend's way in.
  for (size_t k = 0; k < n; ++k) {
    const Bend& a = bends[k];
    const Bend& b = bends[(k + 1) % n];
    const Point from{a.corner.x + a.radius * static_cast<float>(a.out.x), a.corner.z + a.radius * static_cast<float>(a.out.z)};
    const Point to{b.corner.x - b.radius * static_cast<float>(b.in.x), b.corner.z - b.radius * static_cast<float>(b.in.z)};
    line.straights.push_back({from, to, a.out, 0});
  }
  return line;
}

float SegmentDistance2(Point p, Point a, Point b) {
  const float vx = b.x - a.x, vz = b.z - a.z;
  const float wx = p.x - a.x, wz = p.z - a.z;
  const float len2 = vx * vx + vz * vz;
  float t = len2 > 0 ? (wx * vx + wz * vz) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float dx = wx - t * vx, dz = wz - t * vz;
  return dx * dx + dz * dz;
}

using Grid = std::array<std::array<uint8_t, kGrid>, kGrid>;


void PaveRoad(Grid& g, const CentreLine& line) {
  const size_t n = line.points.size();
  for (size_t k = 0; k < n; ++k) {
    const Point a = line.points[k], b = line.points[(k + 1) % n];
    const int c0 = static_cast<int>(std::min(a.x, b.x)) - 2, c1 = static_cast<int>(std::max(a.x, b.x)) + 2;
    const int r0 = static_cast<int>(std::min(a.z, b.z)) - 2, r1 = static_cast<int>(std::max(a.z, b.z)) + 2;
    for (int row = std::max(r0, 0); row <= std::min(r1, kGrid - 1); ++row)
      for (int col = std::max(c0, 0); col <= std::min(c1, kGrid - 1); ++col)
        if (SegmentDistance2({col + 0.5f, row + 0.5f}, a, b) <= kHalfRoad * kHalfRoad) g[row][col] = cell::Road;
  }
  auto at = [&](int row, int col) -> uint8_t {
    if (row < 0 || col < 0 || row >= kGrid || col >= kGrid) return cell::Grass;
    return g[row][col];
  };
  // A grass cell with road on three sides is a notch: road.
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col)
      if (g[row][col] == cell::Grass &&
          (at(row + 1, col) == cell::Road) + (at(row - 1, col) == cell::Road) + (at(row, col + 1) == cell::Road) +
                  (at(row, col - 1) == cell::Road) >= 3)
        g[row][col] = cell::Road;
  // A road cell with grass on two sides that meet is an outer corner: the
  // half towards the road stays (codes: 8 road in the upper-left half, 9
  // upper-right, 10 lower-right, 11 lower-left; "upper" is row + 1).
  Grid cut = g;
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) {
      if (g[row][col] != cell::Road) continue;
      const bool up = at(row + 1, col) == cell::Road, down = at(row - 1, col) == cell::Road;
      const bool right = at(row, col + 1) == cell::Road, left = at(row, col - 1) == cell::Road;
      if (up && left && !down && !right) cut[row][col] = 8;
      else if (up && right && !down && !left) cut[row][col] = 9;
      else if (down && right && !up && !left) cut[row][col] = 10;
      else if (down && left && !up && !right) cut[row][col] = 11;
    }
  g = cut;
}

// A place on a straight where the road is three whole cells across.
struct Station {
  int row = 0, col = 0;
  Dir dir;
  float lapAt = 0;
};

std::vector<Station> Stations(const CentreLine& line, const Grid& g) {
  std::vector<Station> out;
  // Lap positions: walk the polyline once to measure where each straight starts.
  for (const Straight& s : line.straights) {
    const int len = static_cast<int>(Length(s.from, s.to));
    for (int k = 2; k + 2 <= len; ++k) {
      const float x = s.from.x + k * static_cast<float>(s.dir.x), z = s.from.z + k * static_cast<float>(s.dir.z);
      const int col = static_cast<int>(x), row = static_cast<int>(z);
      const int pc = s.dir.z != 0 ? 1 : 0, pr = s.dir.x != 0 ? 1 : 0;  // across the road
      bool whole = true;
      for (int a = -1; a <= 1 && whole; ++a)
        for (int along = -1; along <= 1 && whole; ++along) {
          const int rr = row + a * pr + along * s.dir.z, cc = col + a * pc + along * s.dir.x;
          whole = rr >= 0 && cc >= 0 && rr < kGrid && cc < kGrid && g[rr][cc] == cell::Road;
        }
      if (whole) out.push_back({row, col, s.dir, 0});
    }
  }
  return out;
}

// The centre line's length from the start of the polyline to the point
// nearest (x, z), and the whole length.
struct LapMeasure {
  std::vector<float> at;  // length at each polyline point
  float total = 0;
};
LapMeasure Measure(const CentreLine& line) {
  LapMeasure m;
  const size_t n = line.points.size();
  for (size_t k = 0; k < n; ++k) {
    m.at.push_back(m.total);
    const Point a = line.points[k], b = line.points[(k + 1) % n];
    const float dx = b.x - a.x, dz = b.z - a.z;
    m.total += std::sqrt(dx * dx + dz * dz);
  }
  return m;
}
float LapPosition(const CentreLine& line, const LapMeasure& m, Point p) {
  const size_t n = line.points.size();
  float best = 1e30f, at = 0;
  for (size_t k = 0; k < n; ++k) {
    const Point a = line.points[k], b = line.points[(k + 1) % n];
    const float d = SegmentDistance2(p, a, b);
    if (d < best) {
      const float dx = p.x - a.x, dz = p.z - a.z;
      best = d;
      at = m.at[k] + std::sqrt(dx * dx + dz * dz);
    }
  }
  return at;
}

uint8_t StartCode(Dir d) {
  if (d.z > 0) return 4;  // driving up the map (row + 1)
  if (d.x > 0) return 5;
  if (d.z < 0) return 6;
  return 7;
}

struct Rect {
  int row0, col0, rows, cols;
};

bool AreaIs(const Grid& g, int row0, int col0, int rows, int cols, int margin, bool (*ok)(uint8_t)) {
  for (int r = row0 - margin; r < row0 + rows + margin; ++r)
    for (int c = col0 - margin; c < col0 + cols + margin; ++c) {
      if (r < 0 || c < 0 || r >= kGrid || c >= kGrid) return false;
      if (!ok(g[r][c])) return false;
    }
  return true;
}

// Houses: blocks of building cells, each cell's door facing into its own
// block (hidden) but one, which faces the open grass.
int BuildHouses(Rng& rng, Grid& g, const Choices& c) {
  static constexpr std::array<int, 3> kHouses = {3, 6, 11};
  const int wanted = kHouses[static_cast<size_t>(c.buildings)];
  int built = 0;
  for (int margin = 2; margin >= 1 && built == 0; --margin)
    for (int tries = 0; tries < 600 && built < wanted; ++tries) {
      const int rows = rng.Int(2, 3), cols = rng.Int(2, 3);
      const int row0 = rng.Int(kFieldFirst, kFieldLast - rows), col0 = rng.Int(kFieldFirst, kFieldLast - cols);
      // Grass all round (no road, house or fence within `margin`), one cell
      // of grass between the house and the field's edge.
      if (!AreaIs(g, row0, col0, rows, cols, margin, [](uint8_t v) { return v == cell::Grass; })) continue;
      for (int r = row0; r < row0 + rows; ++r)
        for (int cc = col0; cc < col0 + cols; ++cc) {
          // A door towards a neighbour of the same block.
          if (r + 1 < row0 + rows) g[r][cc] = 12;
          else if (r - 1 >= row0) g[r][cc] = 14;
        }
      // The front door: on one side, in the middle or near it.
      const int side = rng.Int(0, 3);
      switch (side) {
        case 0: g[row0 + rows - 1][col0 + rng.Int(0, cols - 1)] = 12; break;  // towards row + 1
        case 1: g[row0 + rng.Int(0, rows - 1)][col0 + cols - 1] = 13; break;  // towards column + 1
        case 2: g[row0][col0 + rng.Int(0, cols - 1)] = 14; break;             // towards row - 1
        default: g[row0 + rng.Int(0, rows - 1)][col0] = 15; break;            // towards column - 1
      }
      ++built;
    }
  return built;
}

int PlantTrees(Rng& rng, const Grid& g, const Choices& c, std::vector<datagen::TreeSpot>& trees) {
  static constexpr std::array<std::pair<int, int>, 3> kTrees = {{{40, 25}, {110, 60}, {220, 120}}};
  std::vector<std::pair<int, int>> free;
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) {
      if (!AreaIs(g, row, col, 1, 1, 1, [](uint8_t v) { return v == cell::Grass; })) continue;
      free.push_back({row, col});
    }
  const auto [first, second] = kTrees[static_cast<size_t>(c.trees)];
  for (int kind = 0; kind < 2; ++kind) {
    const int count = kind == 0 ? first : second;
    for (int i = 0; i < count && !free.empty(); ++i) {
      const size_t k = static_cast<size_t>(rng.Next() % free.size());
      const float jx = static_cast<float>(rng.Range(-0.22, 0.22)), jz = static_cast<float>(rng.Range(-0.22, 0.22));
      trees.push_back({kind, free[k].second + 0.5f + jx, free[k].first + 0.5f + jz});
      free[k] = free.back();
      free.pop_back();
    }
  }
  return static_cast<int>(trees.size());
}

const TextureStyle* StyleOf(const std::string& set) {
  for (const TextureStyle& s : TextureStyles)
    if (s.set == set) return &s;
  return nullptr;
}

uint64_t Mix(uint64_t seed, const Choices& c) {
  uint64_t h = seed * 0x9E3779B97F4A7C15ull;
  h ^= datagen::HashString(c.textureSet) + 0x632BE59BD9B4E019ull;
  h ^= (static_cast<uint64_t>(c.size) << 8) | (static_cast<uint64_t>(c.difficulty) << 16) |
       (static_cast<uint64_t>(c.buildings) << 24) | (static_cast<uint64_t>(c.trees) << 32);
  return h;
}

template <class E, size_t N>
std::optional<E> Named(std::string_view name, const std::array<std::string_view, N>& names) {
  for (size_t k = 0; k < N; ++k)
    if (names[k] == name) return static_cast<E>(k);
  return std::nullopt;
}
constexpr std::array<std::string_view, 3> kDifficultyNames = {"easy", "medium", "hard"};
constexpr std::array<std::string_view, 3> kSizeNames = {"small", "medium", "large"};
constexpr std::array<std::string_view, 3> kAmountNames = {"few", "some", "many"};

}  // namespace

std::optional<Difficulty> DifficultyNamed(std::string_view name) { return Named<Difficulty>(name, kDifficultyNames); }
std::optional<TrackSize> SizeNamed(std::string_view name) { return Named<TrackSize>(name, kSizeNames); }
std::optional<Amount> AmountNamed(std::string_view name) { return Named<Amount>(name, kAmountNames); }
std::string_view NameOf(Difficulty d) { return kDifficultyNames[static_cast<size_t>(d)]; }
std::string_view NameOf(TrackSize s) { return kSizeNames[static_cast<size_t>(s)]; }
std::string_view NameOf(Amount a) { return kAmountNames[static_cast<size_t>(a)]; }

std::string TrackNameFor(uint64_t seed) {
  static constexpr std::array<std::string_view, 24> kFirst = {
      "amber", "birch",  "cedar",   "copper", "dune",  "elm",    "fern",  "flint",
      "granite", "hazel", "iron",   "juniper", "linden", "maple", "moss",  "oak",
      "pebble", "quarry", "raven",  "sable",  "thistle", "willow", "wren", "yarrow"};
  static constexpr std::array<std::string_view, 24> kSecond = {
      "bend",  "circuit", "crossing", "downs", "edge", "fields", "gate",  "hollow",
      "lane",  "loop",    "meadow",   "mill",  "park", "pass",   "reach", "ridge",
      "ring",  "run",     "square",   "vale",  "way",  "wood",   "yard",  "heath"};
  Rng rng(seed ^ 0x5A17C0DEull);
  const auto& a = kFirst[rng.Next() % kFirst.size()];
  const auto& b = kSecond[rng.Next() % kSecond.size()];
  return std::string(a) + " " + std::string(b);
}

std::string RoadKey(const datagen::TrackSource& track) {
  std::string key(static_cast<size_t>(kGrid * kGrid), '.');
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) {
      const uint8_t v = track.grid[row][col];
      if (v >= cell::Road && v <= cell::DiagonalLast) key[static_cast<size_t>(row * kGrid + col)] = static_cast<char>('A' + v);
    }
  return key;
}

GeneratedTrack GenerateLayout(uint64_t seed, const Choices& choices) {
  const TextureStyle* style = StyleOf(choices.textureSet);
  if (!style) throw std::invalid_argument("no texture set named " + choices.textureSet);
  Rng rng(Mix(seed, choices));
  for (int attempt = 0; attempt < 100; ++attempt) {
    GeneratedTrack out;
    out.seed = seed;
    datagen::TrackSource& t = out.source;
    t.name = TrackNameFor(seed);
    t.textureSet = choices.textureSet;
    t.fog = static_cast<int16_t>(std::max(0, style->fog + rng.Int(-style->fog / 3, style->fog / 3)));

    const Plan plan = MakePlan(rng, choices);
    const bool clockwise = rng.Int(0, 1) == 1;
    const CentreLine line = RoundCorners(rng, plan, choices, clockwise);

    // The field: grass around the loop, then the fence.
    Grid& g = t.grid;
    const int margin = rng.Int(4, 7);
    const int c0 = std::max(kFieldFirst, plan.xs.front() - margin), c1 = std::min(kFieldLast, plan.xs.back() + margin);
    const int r0 = std::max(kFieldFirst, plan.zs.front() - margin), r1 = std::min(kFieldLast, plan.zs.back() + margin);
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col) g[row][col] = cell::Grass;
    PaveRoad(g, line);

    // Start and checkpoints on straights, in driving order from the start.
    const LapMeasure measure = Measure(line);
    // A lap of a few seconds is no race: small tracks still take half a minute or so.
    static constexpr std::array<float, 3> kShortestLap = {80, 100, 130};
    if (measure.total < kShortestLap[static_cast<size_t>(choices.size)]) continue;
    std::vector<Station> stations = Stations(line, g);
    if (stations.size() < 3) continue;
    for (Station& s : stations) s.lapAt = LapPosition(line, measure, {s.col + 0.5f, s.row + 0.5f});
    const Station start = stations[static_cast<size_t>(rng.Next() % stations.size())];
    for (Station& s : stations) s.lapAt = std::fmod(s.lapAt - start.lapAt + measure.total, measure.total);
    std::sort(stations.begin(), stations.end(), [](const Station& a, const Station& b) { return a.lapAt < b.lapAt; });
    const int gates = std::clamp(static_cast<int>(measure.total / 36.0f), 2, 8);
    std::vector<Station> checkpoints;
    for (int k = 1; k <= gates; ++k) {
      const float want = measure.total * static_cast<float>(k) / static_cast<float>(gates + 1);
      const Station* best = nullptr;
      for (const Station& s : stations) {
        if (s.lapAt < 8 || s.lapAt > measure.total - 8) continue;
        bool apart = true;
        for (const Station& cp : checkpoints) apart = apart && std::abs(cp.lapAt - s.lapAt) >= 10;
        if (!apart) continue;
        if (!best || std::abs(s.lapAt - want) < std::abs(best->lapAt - want)) best = &s;
      }
      if (best) checkpoints.push_back(*best);
    }
    if (checkpoints.size() < 2) continue;
    g[start.row][start.col] = StartCode(start.dir);
    // A gate: the checkpoint in the middle of the road, grass either side, so
    // that the lap goes through it.
    for (const Station& s : checkpoints) {
      g[s.row][s.col] = cell::Checkpoint;
      const int pc = s.dir.z != 0 ? 1 : 0, pr = s.dir.x != 0 ? 1 : 0;
      g[s.row + pr][s.col + pc] = cell::Grass;
      g[s.row - pr][s.col - pc] = cell::Grass;
    }

    out.figures.lapCells = measure.total;
    out.figures.checkpoints = static_cast<int>(checkpoints.size());
    out.figures.curves = static_cast<int>(line.bends.size());
    for (size_t k = 0; k < line.bends.size(); ++k) {
      const Bend& a = line.bends[k];
      const Bend& b = line.bends[(k + 1) % line.bends.size()];
      if (a.left == b.left && Length(a.corner, b.corner) < 12) ++out.figures.hairpins;
    }
    out.figures.buildings = BuildHouses(rng, g, choices);
    out.figures.trees = PlantTrees(rng, g, choices, t.trees);
    for (auto& r : t.records) r = {"Dravo Team", 0};
    try {
      datagen::ValidateTrack(t);
    } catch (const std::exception&) {
      continue;
    }
    return out;
  }
  throw std::runtime_error("no track layout for seed " + std::to_string(seed));
}

}  // namespace dravo::trackgen
