// Test support: a small independent 3 x 3 linear-algebra kit, column-major like the symmetry
// routines' matrices (the row-major kit of linalg.h serves the alignment tests), used only to
// check results from outside the code under test.
#pragma once

#include <array>

namespace corvin::test::colmajor {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<double, 9>;  // element (i, j), 0-based, at i + 3 j

Mat3 identity3();
// Turn of column vectors by angle (radians) about the unit axis k, by Rodrigues' formula.
Mat3 rodrigues(double angle, const Vec3& k);
// Reflection through the plane through the origin perpendicular to the unit vector n.
Mat3 reflection(const Vec3& n);
Mat3 multiply(const Mat3& a, const Mat3& b);
Mat3 transpose(const Mat3& a);
Mat3 scaled(const Mat3& a, double k);
Vec3 apply(const Mat3& a, const Vec3& x);
double determinant(const Mat3& a);
double dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
Vec3 normalized(const Vec3& v);

}  // namespace corvin::test::colmajor
