// Rotation axes of the point-group search: the main axis by shape class, the order tests and sort
// of the axis table, and the cubic search for a higher axis of a spherical top.
#include <cstdlib>

#include "symmetry/search/point_group_search.h"
#include "symmetry/primitives/principal_axes.h"

namespace corvin::groupsearch {
namespace {

// The two cone factors of the cubic search (single-precision sqrt(2) and 1/sqrt(2)): the cones make
// 35.26 and 54.74 degrees with the main axis, the angles between the axes of a cube.
constexpr double kConeFactors[2] = {1.4142135381698608, 0.7071067690849304};
// The highest order the cubic search looks for.
constexpr int kCubicTopOrder = 5;

}  // namespace

void findMainAxis(Search& s) {
  if (s.shape == kShapeSpherical) {
    // The first atom whose direction is an axis of order 3 or more gives the main axis.
    for (int i = 0; i < s.natoms; ++i) {
      Vec3 v = atomPosition(s, i);
      if (!normalise(v)) continue;
      const int m = highestOrder(s, v, kMaxOrder, 3);
      if (m > 0) {
        s.a1 = v;
        s.orders[0] = m;
        return;
      }
    }
  }
  const int m = highestOrder(s, s.a1, kMaxOrder, 2);
  s.orders[0] = m > 0 ? m : 1;
}

void testTableOrders(Search& s) {
  for (int k = 0; k < 3; ++k) {
    const int m = highestOrder(s, tableAxis(s, k), kMaxOrder, 2);
    s.orders[k] = m > 0 ? m : 1;
  }
}

void testAndSortAxes(Search& s) {
  testTableOrders(s);
  // A plane normal that is no axis goes first when no axis has a higher order.
  if (s.shape == kShapePlanar && s.orders[2] == 1) {
    for (int k = 0; k < 2; ++k) {
      if (s.orders[k] == 1) s.orders[k] = -1;
    }
  }
  for (int i = 1; i <= 2; ++i) {
    for (int j = i + 1; j <= 3; ++j) {
      if (s.orders[i - 1] < s.orders[j - 1]) swpaxs_(&i, &j, s.orders.data(), s.table.data());
    }
  }
  for (int& o : s.orders) o = std::abs(o);
  s.a1 = tableAxis(s, 0);
  s.a2 = tableAxis(s, 1);
  s.a3 = tableAxis(s, 2);
}

namespace {

// The new main axis c of order m after a hit of the cubic search. The third axis seeds the mirror
// search that follows: it is made perpendicular to the new main axis, falling back to the second
// axis when it lies along it.
void takeMainAxis(Search& s, const Vec3& c, int m) {
  Vec3 t = s.a3;
  const double ct = dot(c, t);
  for (int x = 0; x < 3; ++x) t[x] -= ct * c[x];
  if (!normalise(t)) {
    t = s.a2;
    const double c2 = dot(c, t);
    for (int x = 0; x < 3; ++x) t[x] -= c2 * c[x];
    normalise(t);
  }
  s.a3 = t;
  s.a1 = c;
  s.orders[0] = m;
}

}  // namespace

bool cubicSearch(Search& s, bool restricted) {
  const int m1 = s.orders[0];
  const double step = kQuarterPi / m1;
  const int top = restricted ? 2 : kCubicTopOrder;
  const int bottom = restricted ? 2 : m1 + 1;
  if (top < bottom) return false;
  const int sweep = 4 * s.n;
  for (const double f : kConeFactors) {
    double angle = 0.0;
    for (int k = 1; k <= sweep; ++k) {
      Vec3 c{};
      if (k < sweep) {
        angle += step;
        const Vec3 r = turned(s.a2, angle, s.a1);
        for (int x = 0; x < 3; ++x) c[x] = f * s.a1[x] + r[x];
      } else {
        c = s.saved;
      }
      if (!normalise(c)) continue;
      const int m = highestOrder(s, c, top, bottom);
      if (m == 0) continue;
      takeMainAxis(s, c, m);
      return true;
    }
  }
  // The cones miss the two-fold axes of a tetrahedral subgroup when the second axis is a two-fold
  // axis the subgroup lacks (an icosahedral molecule's, perpendicular to its three-fold axis); a
  // two-fold axis through an atom or the midpoint of a pair of equivalent atoms is one.
  Vec3 c;
  if (restricted && twoFoldThroughAtomsOrPairs(s, c)) {
    takeMainAxis(s, c, 2);
    return true;
  }
  return false;
}

}  // namespace corvin::groupsearch
