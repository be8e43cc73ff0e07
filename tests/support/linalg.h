// Test support: a small linear-algebra kit, independent of the library, for checking rigid
// transforms and fits from outside the code.
#pragma once

#include <array>
#include <vector>

namespace corvin::test {

using Mat3 = std::array<double, 9>;  // row-major, element 3r + c; acts on column vectors
using Vec3 = std::array<double, 3>;

Mat3 matMul(const Mat3& a, const Mat3& b);
Mat3 transpose(const Mat3& a);
double det3(const Mat3& a);
Vec3 apply(const Mat3& m, const Vec3& v);

// The right-handed rotation by angle (radians) about the unit axis.
Mat3 axisRotation(const Vec3& axis, double angle);

// Rx(a) Ry(b) Rz(c), each the usual right-handed rotation about its axis.
Mat3 rotationXYZ(double a, double b, double c);

// The proper rotation R and translation t that minimise sum w_i |R m_i + t - f_i|^2, found with the
// singular value decomposition of the weighted covariance (Kabsch), with the reflection removed.
struct RigidFit {
  Mat3 rotation;
  Vec3 translation;
};
RigidFit weightedKabsch(const std::vector<Vec3>& fixed, const std::vector<Vec3>& moving,
                        const std::vector<double>& weights);

}  // namespace corvin::test
