// Standard orientation: the main axis onto z and the second axis onto x, each by an alignment turn
// and a refining turn, re-testing the axis orders after every turn; then, for an odd main order, a
// symmetry turn about z that puts the first atom on a coordinate plane when it can.
#include <cmath>

#include "symmetry/primitives/conventions.h"
#include "symmetry/search/point_group_search.h"

namespace corvin::groupsearch {
namespace {

constexpr Vec3 kZ{0.0, 0.0, 1.0};
constexpr Vec3 kX{1.0, 0.0, 0.0};

// No alignment turn when the vector is this close to the target or its opposite.
constexpr double kAlignedWithin = 1e-11;
// Below this |cos| the arccosine comes from its series about zero.
constexpr double kSeriesBelow = 1e-4;
constexpr double kOneSixth = 0.16666666666666666;
// A component whose square reaches this is the one the refinement keeps.
constexpr double kDominantSquare = 0.95;
// The refinement turns only when the off-target components still hold this much.
constexpr double kRefineAbove = 2e-48;
// Tolerance doublings allowed per turn when a re-test loses the main order.
constexpr int kMaxDoublings = 4;

// Applies a turn about unit(T x a) and re-tests the orders; doubles the tolerance while the main
// order stays below the order named.
void turn(Search& s, double angle, const Vec3& target, const Vec3& a) {
  turnAll(s, rotation(angle, unitCross(target, a)));
  s.a1 = tableAxis(s, 0);
  s.a2 = tableAxis(s, 1);
  s.a3 = tableAxis(s, 2);
  testTableOrders(s);
  for (int doublings = 0; s.orders[0] < s.n && doublings < kMaxDoublings; ++doublings) {
    symtol = 2.0 * symtol;
    testTableOrders(s);
  }
}

// Turns a onto +target, unless it already lies within 1e-11 of +target or -target.
void align(Search& s, const Vec3& a, const Vec3& target) {
  const double d = dot(a, target);
  if (1.0 - std::fabs(d) <= kAlignedWithin) return;
  const double angle = std::fabs(d) > kSeriesBelow
                           ? -std::acos(d)
                           : -(kHalfPi - (d + d * d * d * kOneSixth));
  turn(s, angle, target, a);
}

// Turns a exactly onto whichever of +target and -target it is nearer.
void refine(Search& s, const Vec3& a, const Vec3& target) {
  double rest = 0.0;
  double sign = 1.0;
  for (const double x : a) {
    if (x * x < kDominantSquare) {
      rest += x * x;
    } else if (x < 0.0) {
      sign = -1.0;
    }
  }
  if (!(rest > kRefineAbove)) return;
  const double angle = sign > 0.0 ? -std::asin(std::sqrt(rest)) : std::asin(std::sqrt(rest));
  turn(s, angle, target, a);
}

// How many of the first atom's x and y lie within tol of zero.
int onPlanes(const Vec3& x, double tol) {
  return (std::fabs(x[0]) < tol ? 1 : 0) + (std::fabs(x[1]) < tol ? 1 : 0);
}

}  // namespace

void standardOrientation(Search& s) {
  align(s, Vec3(s.a1), kZ);
  refine(s, Vec3(s.a1), kZ);
  align(s, Vec3(s.a2), kX);
  refine(s, Vec3(s.a2), kX);
}

void oddOrderTurn(Search& s) {
  const int m = s.orders[0];
  if (m < 3 || m % 2 == 0 || s.natoms < 1) return;
  const Vec3 first = atomPosition(s, 0);
  const int before = onPlanes(first, s.callerTol);
  for (int j = 1; j < m; ++j) {
    const auto M = rotation(j * (kTwoPi / m), kZ);
    if (onPlanes(applyMatrix(M, first), s.callerTol) > before) {
      turnAll(s, M);
      return;
    }
  }
}

}  // namespace corvin::groupsearch
