/*
 * Decides by brute force whether a molecule maps onto itself under a rotation, an inversion, a
 * rotation-reflection or a mirror. Each test wraps its operation as a function of one position and
 * hands it to a shared double loop over the atoms, so the cost grows with the square of the atom
 * count.
 */
#include "support/element_reference.h"

#include <array>

#include "symmetry/primitives/conventions.h"
#include "symmetry/primitives/vector3.h"

namespace corvin::test {
namespace {

using Vec = std::array<double, 3>;

// 1 when every atom's image agrees coordinate by coordinate with some atom of its type.
template <class Image>
int everyImageHasPartner(int n, const int* types, const double* xyz, Image image) {
  // An atom may be its own partner, and two images may share one, because partners are not marked
  // as used. With n = 0 the answer is 1.
  for (int b = 0; b < n; ++b) {
    const Vec x = image(xyz + 3 * b);
    bool found = false;
    for (int a = 0; a < n && !found; ++a) {
      const double* y = xyz + 3 * a;
      found = types[a] == types[b] && fuzeq_(&x[0], &y[0]) == 1 && fuzeq_(&x[1], &y[1]) == 1 &&
              fuzeq_(&x[2], &y[2]) == 1;
    }
    if (!found) return 0;
  }
  return 1;
}

// x'_a = sum_b R(a, b) x_b for the column-major R.
Vec turned(const std::array<double, 9>& r, const double* x) {
  Vec y;
  for (int a = 0; a < 3; ++a) y[a] = r[a] * x[0] + r[a + 3] * x[1] + r[a + 6] * x[2];
  return y;
}

// u must have unit length, or the step of 2d along it misses the mirror image. For u = (0, 0, 1)
// and x = (1, 2, 3), d is 3 and z becomes -3.
Vec reflected(const double* u, const double* x) {
  const double d = dot3_(u, x);
  return {x[0] - 2.0 * d * u[0], x[1] - 2.0 * d * u[1], x[2] - 2.0 * d * u[2]};
}

std::array<double, 9> rotation(double angle, const double* axis) {
  std::array<double, 9> r;
  grotmat_(r.data(), &angle, axis);
  return r;
}

}  // namespace

int tstcnByScan(int order, const double* axis, int n, const int* types, const double* xyz) {
  const auto r = rotation(6.28318530717958 / order, axis);
  return everyImageHasPartner(n, types, xyz, [&](const double* x) { return turned(r, x); });
}

int tstinvByScan(int n, const int* types, const double* xyz) {
  return everyImageHasPartner(n, types, xyz, [](const double* x) { return Vec{-x[0], -x[1], -x[2]}; });
}

int tstsnByScan(int half, const double* axis, int n, const int* types, const double* xyz) {
  // The angle is a full turn over 2 * half: half = 2 gives 90 degrees, which with the reflection
  // makes the S4 operation.
  const auto r = rotation(3.14159265358979 / half, axis);
  return everyImageHasPartner(n, types, xyz, [&](const double* x) {
    const Vec y = turned(r, x);
    return reflected(axis, y.data());
  });
}

int tstsigByScan(const double* normal, int n, const int* types, const double* xyz) {
  return everyImageHasPartner(n, types, xyz, [&](const double* x) { return reflected(normal, x); });
}

}  // namespace corvin::test
