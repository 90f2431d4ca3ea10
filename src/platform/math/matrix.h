// Row-vector matrices in Direct3D's conventions (left-handed, v' = v * M),
// shared by the graphics device and the .x mesh reader.
#pragma once

namespace dravo::gfx {

// Row-vector 4x4 matrix as Direct3D stores it: m[row][col], v' = v * M.
struct Matrix {
  float m[4][4];
};
Matrix MatrixIdentity();
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);  // a then b (a * b)
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
struct Vec3 {
  float x, y, z;
};
Matrix MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up);
// Left-handed perspective from the two scales: x' = xs*x, y' = ys*y,
// z' = z*zf/(zf-zn) - zn*zf/(zf-zn), w' = z.
Matrix MatrixPerspectiveScalesLH(float xs, float ys, float zn, float zf);
Vec3 TransformCoord(const Matrix& m, Vec3 v);  // with divide by w

}  // namespace dravo::gfx
