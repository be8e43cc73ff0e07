// Vector helpers and element tests of the point-group search, on the search's working
// coordinates. They forward to the family's reference-style primitives.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "symmetry/primitives/conventions.h"
#include "symmetry/element_tests/element_tests.h"
#include "symmetry/search/point_group_search.h"
#include "symmetry/primitives/vector3.h"

namespace corvin::groupsearch {

Vec3 tableAxis(const Search& s, int k) {
  return {s.table[3 * k], s.table[3 * k + 1], s.table[3 * k + 2]};
}

void setTableAxis(Search& s, int k, const Vec3& v) {
  for (int c = 0; c < 3; ++c) s.table[3 * k + c] = v[c];
}

Vec3 atomPosition(const Search& s, int i) {
  const double* x = s.work + 3 * static_cast<std::size_t>(i);
  return {x[0], x[1], x[2]};
}

double dot(const Vec3& a, const Vec3& b) { return dot3_(a.data(), b.data()); }

bool normalise(Vec3& v) {
  int flag = 0;
  unitvec_(v.data(), &flag);
  return flag == 1;
}

// A remainder no longer than kRoundingNoise times the given reference length counts as
// cancellation noise without a usable direction; v then stays unscaled.
bool normaliseAgainst(Vec3& v, double length) {
  if (!(std::sqrt(dot(v, v)) > kRoundingNoise * length)) return false;
  return normalise(v);
}

// Both c and axis must be unit vectors. With axis z, (0.6, 0, 0.8) loses 0.8 along z and becomes
// (1, 0, 0); a c parallel to axis returns false, already overwritten by its remainder.
bool projectOut(Vec3& c, const Vec3& axis) {
  const double along = dot(c, axis);
  for (int x = 0; x < 3; ++x) c[x] -= along * axis[x];
  return normaliseAgainst(c, 1.0);
}

Vec3 unitCross(const Vec3& a, const Vec3& b) {
  Vec3 out{};
  ucross_(out.data(), a.data(), b.data());
  return out;
}

Mat3 rotation(double angle, const Vec3& u) {
  Mat3 M{};
  grotmat_(M.data(), &angle, u.data());
  return M;
}

Vec3 applyMatrix(const Mat3& M, const Vec3& v) {
  Vec3 out{};
  for (int a = 0; a < 3; ++a) out[a] = M[a] * v[0] + M[a + 3] * v[1] + M[a + 6] * v[2];
  return out;
}

// A positive angle is counterclockwise seen from the tip of u, a unit vector: a quarter turn about
// z takes (1, 0, 0) to (0, 1, 0).
Vec3 turned(const Vec3& v, double angle, const Vec3& u) { return applyMatrix(rotation(angle, u), v); }

void turnAll(Search& s, const Mat3& M) {
  double* work = s.checker->write();
  for (int i = 0; i < s.natoms; ++i) {
    const Vec3 x = applyMatrix(M, atomPosition(s, i));
    std::memcpy(work + 3 * static_cast<std::size_t>(i), x.data(), sizeof x);
  }
  for (int k = 0; k < 3; ++k) {
    Vec3 t = applyMatrix(M, tableAxis(s, k));
    // Keeps rounding from building up in the axis lengths over repeated turns.
    normalise(t);
    setTableAxis(s, k, t);
  }
  Mat3 product{};
  // M goes on the left, so two turns leave M2 M1 R; the product needs its own storage because
  // mxmul3_ clears its output while still reading R.
  mxmul3_(M.data(), s.R, product.data());
  std::memcpy(s.R, product.data(), sizeof product);
}

bool isAxis(const Search& s, int order, const Vec3& axis) {
  return axisHolds(*s.checker, order, axis.data(), s.natoms, s.types, s.work, symtol);
}

bool isMirror(const Search& s, const Vec3& normal) {
  return mirrorHolds(*s.checker, normal.data(), s.natoms, s.types, s.work, symtol);
}

bool hasInversion(const Search& s) { return inversionHolds(*s.checker, s.natoms, s.types, s.work, symtol); }

bool isImproperAxis(const Search& s, int order, const Vec3& axis) {
  return improperAxisHolds(*s.checker, order, axis.data(), s.natoms, s.types, s.work, symtol);
}

// Counts down because a four-fold axis is also two-fold: with high 5 and low 2 it fails 5 and
// returns 4 before trying 2. A high below low gives 0.
int highestOrder(const Search& s, const Vec3& axis, int high, int low) {
  for (int m = high; m >= low; --m) {
    if (isAxis(s, m, axis)) return m;
  }
  return 0;
}

void setCode(Search& s, const char* code) { setGroup(s.code, code); }

bool codeIs(const Search& s, const char* code) { return sameGroup(s.code, code); }

}  // namespace corvin::groupsearch
