/*
 * Builds and combines 3 x 3 matrices stored column by column in flat arrays, returning every
 * result by value. Matrices act on column vectors, so multiply(a, b) is the operation that applies
 * b first and a second.
 */
#include "support/colmajor.h"

#include <cmath>

namespace corvin::test::colmajor {

Mat3 identity3() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

Mat3 rodrigues(double angle, const Vec3& k) {
  // v' = v cos t + (k x v) sin t + k (k . v)(1 - cos t), applied to each unit vector.
  Mat3 r{};
  const double c = std::cos(angle), s = std::sin(angle);
  for (int j = 0; j < 3; ++j) {
    // Column j of r is the image of unit vector e, which reduces k . e to k[j]. A quarter turn
    // about z sends x to (0, 1, 0), stored in r[0] to r[2].
    Vec3 e{};
    e[j] = 1.0;
    const Vec3 kxe = cross(k, e);
    for (int i = 0; i < 3; ++i) r[i + 3 * j] = e[i] * c + kxe[i] * s + k[i] * k[j] * (1 - c);
  }
  return r;
}

Mat3 reflection(const Vec3& n) {
  Mat3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p[i + 3 * j] = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
  return p;
}

Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i + 3 * j] += a[i + 3 * k] * b[k + 3 * j];
  return p;
}

Mat3 transpose(const Mat3& a) {
  Mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[j + 3 * i] = a[i + 3 * j];
  return t;
}

Mat3 scaled(const Mat3& a, double k) {
  Mat3 p = a;
  for (double& x : p) x *= k;
  return p;
}

Vec3 apply(const Mat3& a, const Vec3& x) {
  Vec3 y{};
  for (int i = 0; i < 3; ++i) y[i] = a[i] * x[0] + a[i + 3] * x[1] + a[i + 6] * x[2];
  return y;
}

double determinant(const Mat3& a) {
  // Expanded along the first row, a[0], a[3], a[6]; a rotation gives 1 and a reflection -1.
  return a[0] * (a[4] * a[8] - a[7] * a[5]) - a[3] * (a[1] * a[8] - a[7] * a[2]) +
         a[6] * (a[1] * a[5] - a[4] * a[2]);
}

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 normalized(const Vec3& v) {
  // v must have non-zero length, since a zero vector yields NaN components.
  const double l = std::sqrt(dot(v, v));
  return {v[0] / l, v[1] / l, v[2] / l};
}

}  // namespace corvin::test::colmajor
