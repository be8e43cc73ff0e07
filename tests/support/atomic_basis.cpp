#include "support/atomic_basis.h"

#include <cmath>

namespace corvin::test {

using colmajor::Mat3;
using colmajor::Vec3;

AtomicBasis minimalBasis(const std::vector<int>& types, const BasisOptions& options) {
  AtomicBasis b;
  b.sphericalD = options.sphericalD;
  const int n = static_cast<int>(types.size());
  b.first.assign(n, 0);
  b.sFn.assign(n, 0);
  b.pFn.assign(n, 0);
  b.dFn.assign(n, 0);
  auto add = [&](int cls, int atom, int form, int functions) {
    b.shells.push_back({cls, 0, 0, atom, form});
    const int start = b.nbf + 1;
    b.nbf += functions;
    return start;
  };
  for (int i = 0; i < n; ++i) {
    if (i < static_cast<int>(options.bare.size()) && options.bare[i]) continue;
    const int atom = i + 1;
    b.first[i] = b.nbf + 1;
    if (types[i] <= 1) {
      b.sFn[i] = add(0, atom, 0, 1);
    } else if (options.spShells) {
      b.sFn[i] = add(1, atom, 0, 4);
      b.pFn[i] = b.sFn[i] + 1;
    } else {
      b.sFn[i] = add(0, atom, 0, 1);
      b.pFn[i] = add(1, atom, 1, 3);
    }
    if (atom == options.dAtom) b.dFn[i] = add(2, atom, options.sphericalD ? 1 : 0, options.sphericalD ? 5 : 6);
  }
  return b;
}

OrbitalWriter::OrbitalWriter(const AtomicBasis& basis, const Mat3& turn)
    : basis_(basis), turn_(turn), coef_(static_cast<std::size_t>(basis.nbf), 0.0) {}

OrbitalWriter& OrbitalWriter::s(int atom, double c) {
  coef_[basis_.sFn[atom - 1] - 1] += c;
  return *this;
}

OrbitalWriter& OrbitalWriter::p(int atom, const Vec3& lobe) {
  const Vec3 v = colmajor::apply(turn_, lobe);
  for (int k = 0; k < 3; ++k) coef_[basis_.pFn[atom - 1] - 1 + k] += v[k];
  return *this;
}

// A quadratic form x^T Q x written on the d functions. Cartesian: xx, yy, zz, then xy, xz, yz whose
// functions carry sqrt(3) times the normalisation of the squares, so x_a x_b = (1/sqrt3) phi_ab.
// Spherical: (3z^2 - r^2)/2, (sqrt3/2)(x^2 - y^2), sqrt3 xy, sqrt3 xz, sqrt3 yz are orthogonal
// quadratic forms of equal Frobenius norm sqrt(3/2); a traceless Q is their sum with coefficients
// <Q, Q_c> / (3/2).
OrbitalWriter& OrbitalWriter::d(int atom, const Mat3& form) {
  const Mat3 q = colmajor::multiply(colmajor::multiply(turn_, form), colmajor::transpose(turn_));
  auto at = [&q](int i, int j) { return q[i + 3 * j]; };
  const int start = basis_.dFn[atom - 1] - 1;
  const double r3 = std::sqrt(3.0);
  if (!basis_.sphericalD) {
    const double c[6] = {at(0, 0), at(1, 1), at(2, 2), 2 * at(0, 1) / r3, 2 * at(0, 2) / r3, 2 * at(1, 2) / r3};
    for (int k = 0; k < 6; ++k) coef_[start + k] += c[k];
  } else {
    const double h = r3 / 2;
    const double c[5] = {-0.5 * at(0, 0) - 0.5 * at(1, 1) + at(2, 2), h * (at(0, 0) - at(1, 1)), 2 * h * at(0, 1),
                         2 * h * at(0, 2), 2 * h * at(1, 2)};
    for (int k = 0; k < 5; ++k) coef_[start + k] += c[k] / 1.5;
  }
  return *this;
}

Mat3 dz2Form() {
  const double k = 1.0 / std::sqrt(3.0);
  return {-k, 0, 0, 0, -k, 0, 0, 0, 2 * k};
}

Mat3 dx2y2Form() { return {1, 0, 0, 0, -1, 0, 0, 0, 0}; }

Mat3 productForm(int a, int b) {
  Mat3 q{};
  q[a + 3 * b] = 1;
  q[b + 3 * a] = 1;
  return q;
}

}  // namespace corvin::test
