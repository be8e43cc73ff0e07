/*
 * Tests whether a rotation, the inversion, a rotation with a reflection, or a mirror carries a
 * molecule onto itself. A test describes its motion twice, as a column-major matrix and as a
 * function of one point, and hands both to the checker with a key for the element; the checker
 * looks for partners for the atoms' images. The functions returning bool take checker and
 * tolerance from the caller, while the exports wrap them with symtol and the checker of the
 * thread's search, or one of their own. The motions fix the origin, so the elements tested pass
 * through it.
 */
#include "symmetry/element_tests/element_tests.h"

#include <array>
#include <optional>

#include "symmetry/primitives/angles.h"
#include "symmetry/primitives/conventions.h"
#include "symmetry/partners/partner_checker.h"
#include "symmetry/primitives/rotation_axis.h"
#include "symmetry/primitives/vector3.h"
#include "vec3.h"

namespace corvin {

namespace {

using angle::kPi;

// Kinds of element, for the answers a cache remembers.
constexpr int kAxis = 1, kInversion = 2, kImproper = 3, kMirror = 4;

// The matrix of x -> x - 2 (u . x) u after r (column-major).
Mat3 reflectedMap(const double* u, const Mat3& r) {
  Mat3 m;
  for (int col = 0; col < 3; ++col) {
    const double* v = r.data() + 3 * col;
    // The reflection acts on the left, so each column of r is reflected by itself: u = (0, 0, 1)
    // just flips the sign of the last row.
    const double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    for (int row = 0; row < 3; ++row) m[static_cast<std::size_t>(3 * col + row)] = v[row] - 2.0 * d * u[row];
  }
  return m;
}

constexpr Mat3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// r x for a 3 x 3 column-major r.
Vec3 turned(const Mat3& r, const double* x) {
  Vec3 y;
  for (int a = 0; a < 3; ++a) y[a] = r[a] * x[0] + r[a + 3] * x[1] + r[a + 6] * x[2];
  return y;
}

// x reflected in the plane through the origin with unit normal u.
Vec3 reflected(const double* u, const double* x) {
  // The length of u enters squared: a normal of length 2 would send a point along it to -7 times
  // itself.
  const double d = dot3_(u, x);
  return {x[0] - 2.0 * d * u[0], x[1] - 2.0 * d * u[1], x[2] - 2.0 * d * u[2]};
}

// The checker of the search running on this thread, or one of a search of the caller's own.
class AnyChecker {
 public:
  AnyChecker() : current_(SearchScope::current()) {
    // A scope is opened only when the thread has no search running; it then lasts as long as this
    // object, that is, for one exported call.
    if (current_ == nullptr) own_.emplace();
  }
  PartnerChecker& operator*() { return current_ != nullptr ? *current_ : own_->checker(); }

 private:
  PartnerChecker* current_;
  std::optional<SearchScope> own_;
};

}  // namespace

bool axisHolds(PartnerChecker& checker, int order, const double* axis, int n, const int* types, const double* xyz,
               double tol) {
  Mat3 r;
  turnByOrder(r.data(), order, axis);  // grotmat_ for the angle 2 pi / order
  return checker.everyImageHasPartner(n, types, xyz, PartnerCache::element(kAxis, order, axis), r, tol,
                                      [&](const double* x) { return turned(r, x); }) == kTestTrue;
}

bool inversionHolds(PartnerChecker& checker, int n, const int* types, const double* xyz, double tol) {
  constexpr Mat3 inversion{-1, 0, 0, 0, -1, 0, 0, 0, -1};
  // The inversion has no order or direction, so its key is told apart by the kind alone.
  return checker.everyImageHasPartner(n, types, xyz, PartnerCache::element(kInversion, 0, nullptr), inversion, tol,
                                      [](const double* x) { return Vec3{-x[0], -x[1], -x[2]}; }) == kTestTrue;
}

bool improperAxisHolds(PartnerChecker& checker, int half, const double* axis, int n, const int* types,
                       const double* xyz, double tol) {
  // The argument is half the order: half = 2 turns by pi / 2, which with the reflection makes a
  // fourfold improper axis. It must not be zero.
  const double angle = kPi / half;
  Mat3 r;
  grotmat_(r.data(), &angle, axis);
  return checker.everyImageHasPartner(n, types, xyz, PartnerCache::element(kImproper, half, axis),
                                      reflectedMap(axis, r), tol, [&](const double* x) {
                                        // Turning before reflecting matches the product
                                        // reflectedMap builds; matrix and function must stay the
                                        // same motion.
                                        const Vec3 y = turned(r, x);
                                        return reflected(axis, y.data());
                                      }) == kTestTrue;
}

bool mirrorHolds(PartnerChecker& checker, const double* normal, int n, const int* types, const double* xyz,
                 double tol) {
  return checker.everyImageHasPartner(n, types, xyz, PartnerCache::element(kMirror, 0, normal),
                                      reflectedMap(normal, kIdentity), tol,
                                      [&](const double* x) { return reflected(normal, x); }) == kTestTrue;
}

int tstcn_(const int* order, const double* axis, const int* n, const int* types, const double* xyz) {
  AnyChecker checker;
  return axisHolds(*checker, *order, axis, *n, types, xyz, symtol) ? kTestTrue : kTestFalse;
}

int tstinv_(const int* n, const int* types, const double* xyz) {
  AnyChecker checker;
  return inversionHolds(*checker, *n, types, xyz, symtol) ? kTestTrue : kTestFalse;
}

int tstsn_(const int* half, const double* axis, const int* n, const int* types, const double* xyz) {
  AnyChecker checker;
  return improperAxisHolds(*checker, *half, axis, *n, types, xyz, symtol) ? kTestTrue : kTestFalse;
}

int tstsig_(const double* normal, const int* n, const int* types, const double* xyz) {
  AnyChecker checker;
  return mirrorHolds(*checker, normal, *n, types, xyz, symtol) ? kTestTrue : kTestFalse;
}

}  // namespace corvin
