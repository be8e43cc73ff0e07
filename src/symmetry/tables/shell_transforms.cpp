#include "symmetry/tables/shell_transforms.h"

#include <array>
#include <cmath>

#include "vec3.h"

namespace corvin {
namespace {

constexpr double kSqrt3 = 1.73205080756888;
constexpr double kInvSqrt3 = 0.5773502691896248;

// Index pairs (0-based) of the Cartesian d functions xx, yy, zz, xy, xz, yz.
constexpr std::array<std::array<int, 2>, kCartesianD> kPairs = {{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};

double at(const double* m, int i, int j) { return m[i + 3 * j]; }

void cartesianD(const double* m, double* d) {
  for (int c = 0; c < kCartesianD; ++c) {
    const int a = kPairs[c][0], b = kPairs[c][1];
    for (int j = 0; j < kCartesianD; ++j) {
      const int p = kPairs[j][0], q = kPairs[j][1];
      double s = p == q ? at(m, a, p) * at(m, b, p) : at(m, a, p) * at(m, b, q) + at(m, a, q) * at(m, b, p);
      const bool cProduct = a != b, jProduct = p != q;
      if (cProduct && !jProduct) s *= kSqrt3;
      if (!cProduct && jProduct) s *= kInvSqrt3;
      d[c + 6 * j] = s;
    }
  }
}

// Function c of the spherical shell as the quadratic form x^T Q x; Q symmetric, column-major.
Mat3 sphericalForm(int c) {
  const double h = std::sqrt(3.0) / 2.0;
  Mat3 q{};
  switch (c) {
    case 0: q[0] = -0.5; q[4] = -0.5; q[8] = 1.0; break;  // (3z^2 - r^2)/2
    case 1: q[0] = h; q[4] = -h; break;                   // (sqrt3/2)(x^2 - y^2)
    case 2: q[1] = q[3] = h; break;                       // sqrt3 xy
    case 3: q[2] = q[6] = h; break;                       // sqrt3 xz
    default: q[5] = q[7] = h; break;                      // sqrt3 yz
  }
  return q;
}

// f_c(M x) = x^T A x with A = M^T Q_c M (x' = M x substituted, (M x)_a = sum_p M(a, p) x_p); the
// result is a traceless form for an orthogonal M, whose coefficients on the five functions are read
// from its z^2 element, the difference of its x^2 and y^2 elements and its off-diagonal elements.
void sphericalD(const double* m, double* d) {
  const double r3 = std::sqrt(3.0);
  for (int c = 0; c < kSphericalD; ++c) {
    const Mat3 q = sphericalForm(c);
    Mat3 a{};
    for (int p = 0; p < 3; ++p)
      for (int t = 0; t < 3; ++t) {
        double s = 0.0;
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k) s += at(m, i, p) * q[i + 3 * k] * at(m, k, t);
        a[p + 3 * t] = s;
      }
    d[c + 6 * 0] = a[8];
    d[c + 6 * 1] = (a[0] - a[4]) / r3;
    d[c + 6 * 2] = 2.0 * a[3] / r3;
    d[c + 6 * 3] = 2.0 * a[6] / r3;
    d[c + 6 * 4] = 2.0 * a[7] / r3;
  }
}

}  // namespace

void dShellTransform(const double* m, bool spherical, double* d) {
  for (int i = 0; i < 36; ++i) d[i] = 0.0;
  if (spherical)
    sphericalD(m, d);
  else
    cartesianD(m, d);
}

}  // namespace corvin
