/*
 * Holds the matrix helpers to left-handed, row-vector conventions by sending points through
 * TransformCoord and by comparing entries with values worked out by hand. Translation lives in the
 * fourth row, and in a product the left matrix acts first. View space looks along +z, and
 * projected depth runs from 0 at the near plane to 1 at the far one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/gfx.h"

namespace dravo::gfx {
namespace {

// Float sines and cosines of a quarter turn miss 0 by a tiny amount, so exact comparison would
// fail.
constexpr float kEps = 1e-5f;

void ExpectVec(Vec3 got, Vec3 want, float eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// In the multiply case the origin moves to (1, 0, 0) and then turns to (0, 0, -1). With the order
// swapped it would end at (1, 0, 0).
TEST(GfxMath, ElementaryMatricesMovePointsTheLeftHandedWay) {
  const float q = std::numbers::pi_v<float> / 2;
  struct Case {
    const char* name;
    Matrix m;
    Vec3 in, out;
  } cases[] = {
      {"identity", MatrixIdentity(), {1, 2, 3}, {1, 2, 3}},
      {"translation", MatrixTranslation(1, -2, 3), {1, 1, 1}, {2, -1, 4}},
      {"scaling", MatrixScaling(-1, -1, 1), {1, 2, 3}, {-1, -2, 3}},
      {"rot x takes y to z", MatrixRotationX(q), {0, 1, 0}, {0, 0, 1}},
      {"rot y takes z to x", MatrixRotationY(q), {0, 0, 1}, {1, 0, 0}},
      {"rot y takes x to -z", MatrixRotationY(q), {1, 0, 0}, {0, 0, -1}},
      {"rot z takes x to y", MatrixRotationZ(q), {1, 0, 0}, {0, 1, 0}},
      // a then b: translate first, then turn
      {"multiply order", MatrixMultiply(MatrixTranslation(1, 0, 0), MatrixRotationY(q)),
       {0, 0, 0}, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVec(TransformCoord(c.m, c.in), c.out);
  }
}

TEST(GfxMath, LookAtPutsEyeAtOriginAndTargetOnPositiveZ) {
  // Here view is the position point should have as seen from the eye: x to the right, y up, z
  // ahead.
  struct Case {
    Vec3 eye, at, up, point, view;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 2, 3}, {1, 2, 3}},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},  // right of +x is -z
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 0, 2}},
      {{1, 2, 3}, {1, 2, 4}, {0, 1, 0}, {1, 2, 3}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 1}, {0, 5, 0}, {0, 1, 0}, {0, 1, 0}},  // up need not be unit
  };
  for (const auto& c : cases) ExpectVec(TransformCoord(MatrixLookAtLH(c.eye, c.at, c.up), c.point), c.view);
}

TEST(GfxMath, LookAtOfTheCarCameraMatchesHandComputedMatrix) {
  // The axes form the columns and the fourth row holds minus their dot products with the eye: for
  // y, -(0.991228 * 0.5 - 0.132164 * 1.5) = -0.297368.
  Matrix m = MatrixLookAtLH({0, 0.5f, 1.5f}, {0, 0.3f, 0}, {0, 1, 0});
  // z = normalize(0, -0.2, -1.5), x = (-1, 0, 0), y = z cross x
  const float want[4][4] = {{-1, 0, 0, 0},
                            {0, 0.991228f, -0.132164f, 0},
                            {0, -0.132164f, -0.991228f, 0},
                            {0, -0.297368f, 1.552924f, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], want[r][c], 2e-6f) << r << "," << c;
}

TEST(GfxMath, PerspectiveWithTheRaceScales) {
  const float ys = 1.0f / std::tan(0.65f), xs = 0.75f * ys;
  Matrix p = MatrixPerspectiveScalesLH(xs, ys, 0.05f, 192.0f);
  EXPECT_NEAR(p.m[0][0], 0.986577f, 1e-5f);
  EXPECT_NEAR(p.m[1][1], 1.315436f, 1e-5f);
  // far / (far - near) = 192 / 191.95, and m[3][2] is that times -0.05.
  EXPECT_NEAR(p.m[2][2], 1.000260f, 1e-6f);
  EXPECT_NEAR(p.m[3][2], -0.050013f, 1e-6f);
  // Copies view z into w, so the division in TransformCoord shrinks distant points.
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_EQ(p.m[3][3], 0.0f);
  ExpectVec(TransformCoord(p, {0, 0, 0.05f}), {0, 0, 0});  // near plane -> depth 0
  ExpectVec(TransformCoord(p, {0, 0, 192}), {0, 0, 1});    // far plane -> depth 1
  // The dashboard plane z = 1 spans about +-1.014 by +-0.760 on screen.
  Vec3 corner = TransformCoord(p, {1.014f, 0.760f, 1});
  // The corner is rounded to three decimals, 1.014 * 0.986577 = 1.0004, hence the wider tolerance.
  EXPECT_NEAR(corner.x, 1.0f, 1e-3f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-3f);
  ExpectVec(TransformCoord(p, {2, -2, 4}), {xs / 2, -ys / 2, p.m[2][2] + p.m[3][2] / 4});
}

TEST(GfxMath, LookAtWithEyeOnTargetGivesNoNaN) {
  // The viewing direction has length zero, and normalising it by plain division would give 0 / 0,
  // a NaN.
  Matrix m = MatrixLookAtLH({1, 1, 1}, {1, 1, 1}, {0, 1, 0});
  for (auto& row : m.m)
    for (float v : row) EXPECT_FALSE(std::isnan(v));
}

}  // namespace
}  // namespace dravo::gfx
