#include "cars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace dravo::datagen {
namespace {

struct Vec3 {
  float x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalised(Vec3 a) {
  float l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1 / l) : Vec3{0, 1, 0};
}

struct Vertex {
  Vec3 p, n;
  float u, v;
};

// Texture atlas of a car skin (u0, v0, u1, v1).
struct Region {
  float u0, v0, u1, v1;
  float U(float s) const { return u0 + (u1 - u0) * s; }
  float V(float t) const { return v0 + (v1 - v0) * t; }
};
constexpr Region kPaint{0.0f, 0.0f, 0.5f, 0.5f};
constexpr Region kGlass{0.5f, 0.0f, 1.0f, 0.25f};
constexpr Region kTrim{0.5f, 0.25f, 1.0f, 0.5f};
constexpr Region kTail{0.0f, 0.5f, 0.125f, 0.625f};
constexpr Region kHead{0.125f, 0.5f, 0.25f, 0.625f};
constexpr Region kTyre{0.25f, 0.5f, 0.5f, 0.75f};
constexpr Region kRim{0.5f, 0.5f, 0.75f, 0.75f};
constexpr Region kGrille{0.75f, 0.5f, 1.0f, 0.75f};
constexpr Region kRearPanel{0.0f, 0.75f, 0.5f, 1.0f};

// One subset's triangles, flat shaded, every triangle facing out.
class Part {
 public:
  // A triangle whose front faces along `outward`.
  void Tri(Vertex a, Vertex b, Vertex c, Vec3 outward) {
    Vec3 n = Cross(b.p - a.p, c.p - a.p);
    if (Dot(n, outward) < 0) std::swap(b, c);
    n = Normalised(Cross(b.p - a.p, c.p - a.p));
    a.n = b.n = c.n = n;
    v_.push_back(a);
    v_.push_back(b);
    v_.push_back(c);
  }
  void Quad(Vertex a, Vertex b, Vertex c, Vertex d, Vec3 outward) {
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
  }
  // A triangle that keeps the vertices' own (smooth) normals.
  void SmoothTri(Vertex a, Vertex b, Vertex c, Vec3 outward) {
    if (Dot(Cross(b.p - a.p, c.p - a.p), outward) < 0) std::swap(b, c);
    v_.push_back(a);
    v_.push_back(b);
    v_.push_back(c);
  }
  // Moves every position through `f` and lights the faces anew (flat parts only).
  template <class F>
  void Reshape(F f) {
    for (Vertex& v : v_) v.p = f(v.p);
    for (size_t i = 0; i + 2 < v_.size(); i += 3) {
      Vec3 n = Normalised(Cross(v_[i + 1].p - v_[i].p, v_[i + 2].p - v_[i].p));
      v_[i].n = v_[i + 1].n = v_[i + 2].n = n;
    }
  }
  const std::vector<Vertex>& vertices() const { return v_; }

 private:
  std::vector<Vertex> v_;
};

Vertex V(Vec3 p, float u, float v) { return {p, {0, 0, 0}, u, v}; }

// A body shape lofted through cross-sections along z.
struct Station {
  float z, wb, wt, yb, yt, bev;
};

std::array<std::pair<float, float>, 8> Section(const Station& s) {
  return {{{-s.wb + s.bev, s.yb}, {s.wb - s.bev, s.yb}, {s.wb, s.yb + s.bev}, {s.wt, s.yt - s.bev},
           {s.wt - s.bev, s.yt}, {-s.wt + s.bev, s.yt}, {-s.wt, s.yt - s.bev}, {-s.wb, s.yb + s.bev}}};
}

// `region(edge)` picks the atlas region of each of the 8 section edges.
template <class RegionOf>
void Loft(Part& part, const std::vector<Station>& st, RegionOf region, bool capFront = true,
          bool capRear = true) {
  float z0 = st.front().z, z1 = st.back().z;
  for (size_t i = 0; i + 1 < st.size(); ++i) {
    auto a = Section(st[i]), b = Section(st[i + 1]);
    float ta = (st[i].z - z0) / (z1 - z0), tb = (st[i + 1].z - z0) / (z1 - z0);
    float cy = (st[i].yb + st[i].yt) / 2;
    for (int k = 0; k < 8; ++k) {
      int k2 = (k + 1) % 8;
      Region r = region(k);
      Vec3 pa0{a[k].first, a[k].second, st[i].z}, pa1{a[k2].first, a[k2].second, st[i].z};
      Vec3 pb0{b[k].first, b[k].second, st[i + 1].z}, pb1{b[k2].first, b[k2].second, st[i + 1].z};
      Vec3 mid = (pa0 + pa1 + pb0 + pb1) * 0.25f;
      Vec3 out{mid.x, mid.y - cy, 0};
      if (Dot(out, out) < 1e-6f) out = {0, 1, 0};
      float v0 = k / 8.0f, v1 = (k + 1) / 8.0f;
      part.Quad(V(pa0, r.U(ta), r.V(v0)), V(pa1, r.U(ta), r.V(v1)), V(pb1, r.U(tb), r.V(v1)),
                V(pb0, r.U(tb), r.V(v0)), out);
    }
  }
  auto cap = [&](const Station& s, float dir, int which) {
    auto sec = Section(s);
    Vec3 c{0, (s.yb + s.yt) / 2, s.z};
    float w = std::max(s.wb, s.wt), h = s.yt - s.yb;
    Region r = region(which);
    for (int k = 0; k < 8; ++k) {
      int k2 = (k + 1) % 8;
      Vec3 p0{sec[k].first, sec[k].second, s.z}, p1{sec[k2].first, sec[k2].second, s.z};
      auto uv = [&](Vec3 p, float& u, float& v) {
        u = r.U(0.5f + p.x / (2 * w));
        v = r.V(1 - (p.y - s.yb) / h);
      };
      float u0, v0, u1, v1, uc, vc;
      uv(p0, u0, v0);
      uv(p1, u1, v1);
      uv(c, uc, vc);
      part.Tri(V(c, uc, vc), V(p0, u0, v0), V(p1, u1, v1), {0, 0, dir});
    }
  };
  // Stations run from the rear (first) to the nose (last).
  if (capRear) cap(st.front(), st.front().z < st.back().z ? -1.0f : 1.0f, -2);
  if (capFront) cap(st.back(), st.back().z > st.front().z ? 1.0f : -1.0f, -1);
}

// An axis-aligned box with one region on every face.
void Box(Part& part, Vec3 lo, Vec3 hi, Region r) {
  Vec3 c = (lo + hi) * 0.5f;
  auto face = [&](Vec3 a, Vec3 b, Vec3 cc, Vec3 d) {
    Vec3 mid = (a + b + cc + d) * 0.25f;
    part.Quad(V(a, r.u0, r.v0), V(b, r.u1, r.v0), V(cc, r.u1, r.v1), V(d, r.u0, r.v1), mid - c);
  };
  face({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});  // top
  face({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z});  // bottom
  face({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z});  // front
  face({lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z});  // rear
  face({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z});  // left
  face({hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z});  // right
}

// A wheel centred on its axle at the origin, axle along x; its outer (hub) face towards -x.
void Wheel(Part& part, float radius, float halfWidth) {
  const int n = 16;
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
    Vec3 o0{0, std::sin(a0) * radius, std::cos(a0) * radius},
        o1{0, std::sin(a1) * radius, std::cos(a1) * radius};
    Vec3 l0{-halfWidth, o0.y, o0.z}, r0{halfWidth, o0.y, o0.z}, l1{-halfWidth, o1.y, o1.z},
        r1{halfWidth, o1.y, o1.z};
    float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
    part.Quad(V(l0, kTyre.U(t0 * 2 - std::floor(t0 * 2)), kTyre.v0),
              V(r0, kTyre.U(t0 * 2 - std::floor(t0 * 2)), kTyre.v1),
              V(r1, kTyre.U(std::min(1.0f, t1 * 2 - std::floor(t0 * 2))), kTyre.v1),
              V(l1, kTyre.U(std::min(1.0f, t1 * 2 - std::floor(t0 * 2))), kTyre.v0), (o0 + o1) * 0.5f);
    // Outer face with the rim picture, inner face plain.
    Vec3 cl{-halfWidth * 1.05f, 0, 0}, cr{halfWidth, 0, 0};
    auto rim = [&](Vec3 p) {
      return V(p, kRim.U(0.5f + p.z / (2 * radius)), kRim.V(0.5f - p.y / (2 * radius)));
    };
    part.Tri(rim(cl), rim(l0), rim(l1), {-1, 0, 0});
    part.Tri(V(cr, kTyre.U(0.5f), kTyre.V(0.5f)), V(r0, kTyre.U(0.5f), kTyre.V(0.5f)),
             V(r1, kTyre.U(0.5f), kTyre.V(0.5f)), {1, 0, 0});
  }
}

// A smooth ellipsoid patch: rings from polar angle th0 to th1 (0 = up), `segs`
// around (azimuth 0 = towards the nose, -z); texture v from v0 to v1.
void Ellipsoid(Part& part, Vec3 c, Vec3 radii, int rings, int segs, float th0, float th1, float v0,
               float v1) {
  auto P = [&](int i, int j) {
    float th = th0 + (th1 - th0) * i / rings, ph = 2 * kPi * j / segs;
    Vec3 unit{std::sin(th) * std::sin(ph), std::cos(th), -std::sin(th) * std::cos(ph)};
    Vec3 p{c.x + unit.x * radii.x, c.y + unit.y * radii.y, c.z + unit.z * radii.z};
    Vec3 n = Normalised({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z});
    return Vertex{p, n, static_cast<float>(j) / segs, v0 + (v1 - v0) * i / rings};
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segs; ++j) {
      Vertex a = P(i, j), b = P(i, j + 1), cc = P(i + 1, j + 1), d = P(i + 1, j);
      Vec3 out = (a.p + cc.p) * 0.5f - c;
      if (i > 0 || th0 > 0) part.SmoothTri(a, b, cc, out);
      part.SmoothTri(a, cc, d, out);
    }
}

// The driver: a smoothly lit helmet (shell, visor and chin bar come from
// Driver.png) over rounded shoulders in the racing suit.
void Driver(Part& part, Vec3 head, float r) {
  Ellipsoid(part, head, {r, 1.06f * r, 1.12f * r}, 10, 18, 0, kPi * 0.86f, 0.0f, 0.72f);
  Ellipsoid(part, {head.x, head.y - 1.75f * r, head.z + 0.15f * r}, {2.1f * r, 0.95f * r, 1.15f * r}, 5, 18,
            0, kPi * 0.5f, 0.78f, 1.0f);
}

// The collision body in model units: the race shifts the model by the car's
// half length, so the body's 1.6 x 0.8 rectangle spans z -1.2 .. 0.4 and
// x -0.4 .. 0.4 here. The nose reaches the body's front (what hits a wall is
// what the player sees); the sides and the tail stay a little inside, where
// the shadow quad (x +-0.44, tail at 0.4) shows beside and behind the car.
constexpr float kBodyFront = 1.19f, kBodyRear = 0.3f, kBodyHalfWidth = 0.37f;

struct CarShape {
  std::vector<Station> body, cabin;
  Vec3 driverHead;
  bool roadster = false, spoiler = false, scoop = false;
};

CarShape ShapeOf(const CarInfo& car) {
  CarShape s;
  const float R = car.radius;
  const float yb = -R + 0.05f;
  if (car.name == "Arrow") {
    s.body = {{0.32f, 0.33f, 0.29f, yb + 0.02f, 0.13f, 0.04f}, {0.2f, 0.37f, 0.33f, yb, 0.16f, 0.05f},
              {-0.2f, 0.38f, 0.34f, yb, 0.155f, 0.05f},       {-0.6f, 0.38f, 0.34f, yb, 0.13f, 0.05f},
              {-0.95f, 0.37f, 0.32f, yb, 0.09f, 0.05f},       {-1.15f, 0.33f, 0.28f, yb, 0.04f, 0.04f},
              {-1.27f, 0.27f, 0.2f, yb + 0.02f, 0.0f, 0.03f}};
    s.cabin = {{0.12f, 0.30f, 0.2f, 0.15f, 0.24f, 0.03f}, {-0.05f, 0.31f, 0.22f, 0.145f, 0.31f, 0.04f},
               {-0.3f, 0.31f, 0.22f, 0.14f, 0.31f, 0.04f}, {-0.62f, 0.30f, 0.16f, 0.125f, 0.16f, 0.02f}};
    s.driverHead = {-0.1f, 0.24f, -0.25f};
    s.spoiler = true;
  } else if (car.name == "Spider") {
    s.body = {{0.3f, 0.34f, 0.3f, yb + 0.02f, 0.15f, 0.04f},    {0.15f, 0.37f, 0.34f, yb, 0.18f, 0.05f},
              {0.02f, 0.38f, 0.35f, yb, 0.17f, 0.05f},         {-0.05f, 0.38f, 0.35f, yb, 0.11f, 0.04f},
              {-0.45f, 0.38f, 0.35f, yb, 0.11f, 0.04f},        {-0.55f, 0.38f, 0.35f, yb, 0.17f, 0.05f},
              {-0.9f, 0.37f, 0.33f, yb, 0.13f, 0.05f},         {-1.1f, 0.33f, 0.28f, yb, 0.06f, 0.04f},
              {-1.2f, 0.27f, 0.2f, yb + 0.02f, 0.02f, 0.03f}};
    s.driverHead = {-0.1f, 0.22f, -0.2f};
    s.roadster = true;
  } else {
    s.body = {{0.36f, 0.36f, 0.33f, yb + 0.01f, 0.17f, 0.04f}, {0.25f, 0.39f, 0.36f, yb, 0.2f, 0.05f},
              {-0.2f, 0.39f, 0.36f, yb, 0.19f, 0.05f},        {-0.62f, 0.39f, 0.36f, yb, 0.17f, 0.05f},
              {-1.05f, 0.39f, 0.35f, yb, 0.16f, 0.05f},       {-1.22f, 0.37f, 0.33f, yb, 0.12f, 0.04f},
              {-1.3f, 0.34f, 0.3f, yb + 0.01f, 0.08f, 0.03f}};
    s.cabin = {{0.2f, 0.33f, 0.26f, 0.18f, 0.3f, 0.03f}, {0.05f, 0.34f, 0.27f, 0.18f, 0.37f, 0.04f},
               {-0.32f, 0.34f, 0.27f, 0.17f, 0.37f, 0.04f}, {-0.55f, 0.34f, 0.24f, 0.16f, 0.2f, 0.02f}};
    s.driverHead = {-0.1f, 0.27f, -0.15f};
    s.scoop = true;
  }
  return s;
}

std::string F(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
  std::string s = buf;
  return s == "-0.000000" ? "0.000000" : s;
}

}  // namespace

const std::vector<CarInfo>& Cars() {
  static const std::vector<CarInfo> cars = {
      {"Arrow", 1, 0.62f, 0.95f, 0.14f},
      {"Spider", 2, 0.64f, 0.9f, 0.15f},
      {"Vulcan", 3, 0.66f, 1.0f, 0.17f},
  };
  return cars;
}

SubsetRoles RolesFor(int carType) {
  if (carType == 2) return {4, 3, 2, 1, 0};
  return {0, 4, 3, 2, 1};
}

Bytes MakeCarMesh(const CarInfo& car) {
  CarShape shape = ShapeOf(car);
  Part body, second, lights, wheel, driver;
  // Body: paint on top and sides, grille at the nose, dark underside.
  Loft(body, shape.body, [](int k) {
    return k == -1 ? kGrille : k == -2 ? kRearPanel : k == 0 ? kTrim : kPaint;
  });
  float front = shape.body.back().z, rear = shape.body.front().z;
  if (shape.roadster) {
    // Windscreen and roll bar.
    float zW = -0.55f, yW = 0.17f;
    second.Quad(V({-0.3f, yW, zW}, kGlass.u0, kGlass.v1), V({0.3f, yW, zW}, kGlass.u1, kGlass.v1),
                V({0.27f, yW + 0.14f, zW + 0.08f}, kGlass.u1, kGlass.v0),
                V({-0.27f, yW + 0.14f, zW + 0.08f}, kGlass.u0, kGlass.v0), {0, 0.5f, -1});
    second.Quad(V({-0.3f, yW, zW}, kGlass.u0, kGlass.v1), V({0.3f, yW, zW}, kGlass.u1, kGlass.v1),
                V({0.27f, yW + 0.14f, zW + 0.08f}, kGlass.u1, kGlass.v0),
                V({-0.27f, yW + 0.14f, zW + 0.08f}, kGlass.u0, kGlass.v0), {0, -0.5f, 1});
    Box(second, {-0.3f, 0.15f, 0.04f}, {-0.26f, 0.33f, 0.08f}, kTrim);
    Box(second, {0.26f, 0.15f, 0.04f}, {0.3f, 0.33f, 0.08f}, kTrim);
    Box(second, {-0.3f, 0.31f, 0.04f}, {0.3f, 0.35f, 0.08f}, kTrim);
    Box(second, {-0.34f, 0.1f, -0.45f}, {0.34f, 0.12f, 0.0f}, kTrim);  // cockpit floor trim
  } else {
    Loft(second, shape.cabin, [](int k) { return k == 4 ? kPaint : kGlass; });
  }
  if (shape.spoiler) {
    Box(second, {-0.34f, 0.2f, 0.22f}, {0.34f, 0.218f, 0.33f}, kPaint);
    Box(second, {-0.24f, 0.12f, 0.25f}, {-0.21f, 0.2f, 0.29f}, kTrim);
    Box(second, {0.21f, 0.12f, 0.25f}, {0.24f, 0.2f, 0.29f}, kTrim);
  }
  if (shape.scoop) Box(second, {-0.1f, 0.15f, -0.95f}, {0.1f, 0.21f, -0.7f}, kTrim);
  // Lights: tail lights on the back, head lamps at the nose.
  float ty = shape.body.front().yt - 0.07f;
  Box(lights, {-0.31f, ty, rear - 0.01f}, {-0.17f, ty + 0.045f, rear + 0.015f}, kTail);
  Box(lights, {0.17f, ty, rear - 0.01f}, {0.31f, ty + 0.045f, rear + 0.015f}, kTail);
  float hy = shape.body[shape.body.size() - 2].yt - 0.05f, hz = shape.body[shape.body.size() - 2].z;
  Box(lights, {-0.3f, hy, hz - 0.02f}, {-0.16f, hy + 0.045f, hz + 0.06f}, kHead);
  Box(lights, {0.16f, hy, hz - 0.02f}, {0.3f, hy + 0.045f, hz + 0.06f}, kHead);
  (void)front;
  // Fit the car to its collision body (x within +-kBodyHalfWidth, z from the
  // nose at -kBodyFront to the tail at kBodyRear, model units): overhangs in
  // front of the front axle and behind the rear axle are pressed in, the
  // wheelbase stays, and anything wider is narrowed.
  const float frontAxle = -car.height;
  float zMin = 0, zMax = 0, xMax = 0;
  for (const Part* p : {&body, &second, &lights})
    for (const Vertex& v : p->vertices()) {
      zMin = std::min(zMin, v.p.z);
      zMax = std::max(zMax, v.p.z);
      xMax = std::max(xMax, std::fabs(v.p.x));
    }
  const float frontSquash = zMin < -kBodyFront ? (-kBodyFront - frontAxle) / (zMin - frontAxle) : 1.0f;
  const float rearSquash = zMax > kBodyRear ? kBodyRear / zMax : 1.0f;
  const float side = xMax > kBodyHalfWidth ? kBodyHalfWidth / xMax : 1.0f;
  auto fit = [&](Vec3 p) {
    if (p.z < frontAxle) p.z = frontAxle + (p.z - frontAxle) * frontSquash;
    if (p.z > 0) p.z *= rearSquash;
    p.x *= side;
    return p;
  };
  for (Part* p : {&body, &second, &lights}) p->Reshape(fit);
  Wheel(wheel, car.radius, 0.065f);
  Driver(driver, shape.driverHead, 0.075f);

  // Subsets in the order this car type draws them.
  SubsetRoles roles = RolesFor(car.carType);
  std::array<const Part*, 5> bySubset{};
  bySubset[roles.body] = &body;
  bySubset[roles.second] = &second;
  bySubset[roles.lights] = &lights;
  bySubset[roles.wheel] = &wheel;
  bySubset[roles.driver] = &driver;
  std::array<std::string, 5> names{};
  names[roles.body] = "Body";
  names[roles.second] = "Cabin";
  names[roles.lights] = "Lights";
  names[roles.wheel] = "Wheel";
  names[roles.driver] = "Driver";

  std::vector<Vertex> verts;
  std::vector<int> faceSubset;
  for (int s = 0; s < 5; ++s) {
    for (const Vertex& v : bySubset[s]->vertices()) verts.push_back(v);
    for (size_t f = 0; f < bySubset[s]->vertices().size() / 3; ++f) faceSubset.push_back(s);
  }
  const size_t nv = verts.size(), nf = faceSubset.size();
  std::string x = "xof 0303txt 0032\r\n\r\n";
  x += "// " + car.name + ": body, cabin, lights, wheel and driver.\r\n";
  x += "Frame " + car.name + " {\r\n FrameTransformMatrix {\r\n  ";
  x += "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
       "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\r\n }\r\n";
  x += " Mesh " + car.name + "Mesh {\r\n  " + std::to_string(nv) + ";\r\n";
  for (size_t i = 0; i < nv; ++i)
    x += "  " + F(verts[i].p.x) + ";" + F(verts[i].p.y) + ";" + F(verts[i].p.z) + ";" +
         (i + 1 < nv ? ",\r\n" : ";\r\n");
  x += "  " + std::to_string(nf) + ";\r\n";
  for (size_t f = 0; f < nf; ++f)
    x += "  3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) +
         ";" + (f + 1 < nf ? ",\r\n" : ";\r\n");
  x += "  MeshNormals {\r\n   " + std::to_string(nv) + ";\r\n";
  for (size_t i = 0; i < nv; ++i)
    x += "   " + F(verts[i].n.x) + ";" + F(verts[i].n.y) + ";" + F(verts[i].n.z) + ";" +
         (i + 1 < nv ? ",\r\n" : ";\r\n");
  x += "   " + std::to_string(nf) + ";\r\n";
  for (size_t f = 0; f < nf; ++f)
    x += "   3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) +
         ";" + (f + 1 < nf ? ",\r\n" : ";\r\n");
  x += "  }\r\n  MeshTextureCoords {\r\n   " + std::to_string(nv) + ";\r\n";
  for (size_t i = 0; i < nv; ++i)
    x += "   " + F(verts[i].u) + ";" + F(verts[i].v) + ";" + (i + 1 < nv ? ",\r\n" : ";\r\n");
  x += "  }\r\n  MeshMaterialList {\r\n   5;\r\n   " + std::to_string(nf) + ";\r\n";
  for (size_t f = 0; f < nf; ++f)
    x += "   " + std::to_string(faceSubset[f]) + (f + 1 < nf ? ",\r\n" : ";\r\n");
  const std::array<std::array<float, 3>, 5> colours = {
      {{0.8f, 0.8f, 0.8f}, {0.6f, 0.6f, 0.6f}, {0.9f, 0.9f, 0.9f}, {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}}};
  for (int s = 0; s < 5; ++s) {
    x += "   Material " + names[s] + " {\r\n    " + F(colours[s][0]) + ";" + F(colours[s][1]) + ";" +
         F(colours[s][2]) +
         ";1.000000;;\r\n    20.000000;\r\n    0.200000;0.200000;0.200000;;\r\n    "
         "0.000000;0.000000;0.000000;;\r\n   }\r\n";
  }
  x += "  }\r\n }\r\n}\r\n";
  return Bytes(x.begin(), x.end());
}

Image MakeCarSkin(const CarInfo& car) {
  const int S = 256;
  Image img(S, S, Colour{0.1f, 0.1f, 0.1f, 1});
  TileNoise n(HashString(car.name + "skin"));
  Colour paint = car.name == "Arrow" ? Rgb(0xC81E1E) : car.name == "Spider" ? Rgb(0xF2C21A) : Rgb(0x1E3C8C);
  Colour accent = car.name == "Arrow" ? Rgb(0x202020) : car.name == "Spider" ? Rgb(0x1A1A1A) : Rgb(0xF4F4F4);
  auto px = [&](const Region& r, auto fn) {
    for (int y = static_cast<int>(r.v0 * S); y < static_cast<int>(r.v1 * S); ++y)
      for (int x = static_cast<int>(r.u0 * S); x < static_cast<int>(r.u1 * S); ++x) {
        float s = ((x + 0.5f) / S - r.u0) / (r.u1 - r.u0), t = ((y + 0.5f) / S - r.v0) / (r.v1 - r.v0);
        img.At(x, y) = fn(s, t);
      }
  };
  // Paint: s runs from the rear (0) to the nose (1); t around the section
  // (0..1/8 underside, 2/8..3/8 right side, 4/8..5/8 top, 6/8..7/8 left side).
  px(kPaint, [&](float s, float t) {
    Colour c = Scale(paint, 0.92f + 0.12f * n.Fbm(s, t, 8, 3));
    float k = t * 8;
    if (k < 1) return Scale(c, 0.4f);
    // Side shading: lighter towards the top.
    if ((k > 2 && k < 3.2f) || (k > 5.8f && k < 7)) c = Scale(c, 0.85f);
    if (car.name == "Vulcan" && std::fabs(k - 4.5f) < 0.22f && std::fabs(k - 4.5f) > 0.06f) c = accent;
    if (car.name == "Arrow" && (std::fabs(k - 2.6f) < 0.08f || std::fabs(k - 6.4f) < 0.08f)) c = accent;
    // (No dark stripe on the light cars' tops: bent over the lofted deck and
    // cockpit it read as a black smear moving with the reflection.)
    // Number roundel on the sides.
    for (float kc : {2.55f, 6.45f})
      if (std::hypot((s - 0.45f) * 3.0f, k - kc) < 0.28f) c = Rgb(0xF4F4F4);
    return c;
  });
  px(kGlass, [&](float s, float t) {
    Colour c = Mix(Rgb(0x3A4A60), Rgb(0x101820), t);
    if (std::fabs(s - t * 0.5f - 0.3f) < 0.05f) c = Mix(c, Rgb(0xFFFFFF), 0.35f);
    c.a = 0.55f;
    return c;
  });
  px(kTrim, [&](float s, float t) { return Scale(Rgb(0x1C1C1E), 0.9f + 0.2f * n.Value(s, t, 16)); });
  px(kTail, [&](float s, float t) {
    float d = std::hypot(s - 0.5f, t - 0.5f);
    return Mix(Rgb(0xFF5040), Rgb(0x901010), Clamp01(d * 2));
  });
  px(kHead, [&](float s, float t) {
    float d = std::hypot(s - 0.5f, t - 0.5f);
    return Mix(Rgb(0xFFFFF0), Rgb(0xB0B8C0), Clamp01(d * 2));
  });
  px(kTyre, [&](float s, float t) {
    float tread = std::fabs(std::sin(s * 2 * kPi * 12)) > 0.7f ? 0.75f : 1.0f;
    if (t < 0.12f || t > 0.88f) tread = 0.85f;
    return Scale(Rgb(0x262626), tread);
  });
  px(kRim, [&](float s, float t) {
    float d = std::hypot(s - 0.5f, t - 0.5f) * 2;
    float a = std::atan2(t - 0.5f, s - 0.5f);
    if (d > 0.96f) return Rgb(0x202020);
    if (d > 0.68f) return Rgb(0x2A2A2A);                       // tyre wall
    if (d > 0.6f) return Rgb(0xC8C8CC);                        // rim lip
    if (d < 0.16f) return Rgb(0xE0E0E4);                       // hub
    float spoke = std::fabs(std::sin(a * 2.5f));
    return spoke < 0.3f ? Rgb(0xB8B8BE) : Rgb(0x3A3A3E);
  });
  px(kRearPanel, [&](float s, float t) {
    // Tail panel: paint above a dark bumper with the number plate.
    if (t > 0.68f) {
      if (std::fabs(s - 0.5f) < 0.14f && t > 0.74f && t < 0.94f) return Rgb(0xF0F0E8);
      return Rgb(0x202022);
    }
    return Scale(paint, 0.8f + 0.15f * t);
  });
  px(kGrille, [&](float s, float t) {
    Colour c = Scale(paint, 0.8f);
    if (t > 0.35f && t < 0.75f && s > 0.15f && s < 0.85f)
      c = (static_cast<int>(t * 30) % 2) ? Rgb(0x101010) : Rgb(0x404040);
    return c;
  });
  return img;
}

Image MakeDriverPicture() {
  const int S = 128;
  Image img(S, S);
  TileNoise n(HashString("driver"));
  // Helmet in v 0 .. 0.72: u goes once round the head starting at the face
  // (u 0 and 1), v runs from the crown down to the rim. The suit (shoulders)
  // fills v 0.78 .. 1 with the same u.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float u = (x + 0.5f) / S, v = (y + 0.5f) / S;
      float face = std::min(u, 1 - u);  // 0 at the front of the head, 0.5 at the back
      Colour c;
      if (v < 0.75f) {
        // Glossy shell, a coloured lower half-band round the chin bar, dark rim.
        c = Mix(Rgb(0xF6F6F4), Rgb(0xD8DADE), Clamp01(v / 0.72f) * 0.6f);
        float band = Smooth(0.53f, 0.55f, v) * (1 - Smooth(0.63f, 0.65f, v));
        c = Mix(c, Rgb(0xC42A22), band);
        if (v > 0.67f) c = Rgb(0x26272B);
        // Visor: a wide dark window across the front with rounded ends and a sheen.
        float vx = face / 0.21f, vy = (v - 0.41f) / 0.085f;
        float visor = std::pow(std::pow(std::fabs(vx), 4.0f) + std::pow(std::fabs(vy), 4.0f), 0.25f);
        if (visor < 1.12f) c = Rgb(0x3A3C42);  // the visor's frame
        if (visor < 1.0f) {
          c = Mix(Rgb(0x202A38), Rgb(0x0C1016), Clamp01(vy * 0.5f + 0.5f));
          float sheen = std::fabs(vx * 0.5f - vy * 0.4f + 0.1f);
          c = Mix(c, Rgb(0x9AB4D0), 0.45f * (1 - Smooth(0.0f, 0.12f, sheen)));
        }
        // Chin bar vents below the visor.
        if (face < 0.05f && v > 0.55f && v < 0.63f && static_cast<int>(v * 100) % 3 == 0) c = Rgb(0x303034);
        c = Scale(c, 0.97f + 0.05f * n.Value(u, v, 32));
      } else {
        // Racing suit with a light collar and a stripe over each shoulder.
        c = Scale(Rgb(0x263A78), 0.9f + 0.15f * n.Fbm(u, v, 8, 2));
        if (v < 0.81f) c = Rgb(0xD8D8D4);
        if (std::fabs(std::fabs(u - 0.5f) - 0.25f) < 0.03f) c = Rgb(0xC42A22);
      }
      img.At(x, y) = c;
    }
  return img;
}

std::string CarDescription(const CarInfo& car) {
  return "Width, " + F(car.width) + "\r\nHeight, " + F(car.height) + "\r\nRadius, " + F(car.radius) + "\r\n";
}

void WriteCars(OutputDir& out) {
  for (const CarInfo& car : Cars()) {
    out.Write("Cars/" + car.name + ".png", MakeCarSkin(car).Png());
    std::string ini = CarDescription(car);
    out.Write("Cars/" + car.name + ".ini", Bytes(ini.begin(), ini.end()));
  }
  out.Write("Cars/Driver.png", MakeDriverPicture().Png());
}

}  // namespace dravo::datagen
