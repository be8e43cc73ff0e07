// Building blocks of the operation generators: the fixed matrices, the stored angles, and
// value-returning wrappers of the reference-style matrix routines.
#pragma once

#include <array>

#include "symmetry/primitives/angles.h"
#include "symmetry/primitives/vector3.h"
#include "vec3.h"

namespace corvin::opmat {

// The stored angles (symmetry/angles.h), as the generators name them.
using angle::kDiagonalAngle;
using angle::kHalfPi;
using angle::kHalfTetrahedralAngle;
using angle::kPi;
using angle::kQuarterPi;
using angle::kTetrahedralAngle;
using angle::kThirdPi;
using angle::kTwoPi;
using angle::kTwoThirdsPi;

constexpr Mat3 diagonal(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

inline constexpr Mat3 kIdentity = diagonal(1, 1, 1);
inline constexpr Mat3 kSigmaXZ = diagonal(1, -1, 1);
inline constexpr Mat3 kSigmaYZ = diagonal(-1, 1, 1);
inline constexpr Mat3 kSigmaXY = diagonal(1, 1, -1);
inline constexpr Mat3 kInversion = diagonal(-1, -1, -1);

inline constexpr std::array<Vec3, 3> kAxes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Reflection in the plane perpendicular to coordinate axis `axis` (0-based).
constexpr Mat3 axisReflection(int axis) {
  Mat3 g = kIdentity;
  g[static_cast<std::size_t>(axis * 4)] = -1;
  return g;
}

// The matrix grotmat_ builds for angle (radians) about the unit vector axis.
inline Mat3 rotation(double angle, const Vec3& axis) {
  Mat3 r{};
  grotmat_(r.data(), &angle, axis.data());
  return r;
}

inline Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 p{};
  mxmul3_(a.data(), b.data(), p.data());
  return p;
}

// (a b) c, evaluated left to right.
inline Mat3 product(const Mat3& a, const Mat3& b, const Mat3& c) { return product(product(a, b), c); }

constexpr Mat3 transposed(const Mat3& a) { return {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]}; }

}  // namespace corvin::opmat
