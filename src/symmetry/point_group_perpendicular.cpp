// The perpendicular search: two-fold (or, on a spherical top, four- and five-fold) axes at right
// angles to the main axis, looked for along the projected atom directions and their half-step
// turns, with the mirror planes through the main axis noted on the way.
#include "symmetry/point_group_search.h"
#include "symmetry/principal_axes.h"

namespace corvin::groupsearch {
namespace {

// Order of a candidate perpendicular axis c: 2 or 4 for a two-fold axis, 5 for a five-fold axis
// of a spherical top whose main axis is not five-fold, 0 otherwise.
int candidateOrder(const Search& s, const Vec3& c, int m1) {
  if (isAxis(s, 2, c)) return (s.shape == kShapeSpherical && isAxis(s, 4, c)) ? 4 : 2;
  return (s.shape == kShapeSpherical && m1 != 5 && isAxis(s, 5, c)) ? 5 : 0;
}

// Completes the frame from the principal axes: the first one with a component perpendicular to
// the main axis gives the second axis.
void frameFromPrincipalAxes(Search& s) {
  for (int k = 0; k < 3; ++k) {
    Vec3 p{s.principal[3 * k], s.principal[3 * k + 1], s.principal[3 * k + 2]};
    const double d = dot(p, s.a1);
    for (int x = 0; x < 3; ++x) p[x] -= d * s.a1[x];
    if (normalise(p)) {
      s.a2 = p;
      s.a3 = unitCross(s.a1, s.a2);
      return;
    }
  }
}

// No perpendicular axis: take the second axis in the last mirror plane found (or perpendicular
// to the third axis), turned by a quarter of the main step when that gives a two-fold axis.
void completeFrame(Search& s) {
  if (normalise(s.a3)) {
    s.a2 = unitCross(s.a1, s.a3);
    const Vec3 t = turned(s.a2, kHalfPi / s.orders[0], s.a1);
    if (isAxis(s, 2, t)) {
      s.a2 = t;
      s.a3 = unitCross(s.a1, s.a2);
      return;
    }
  }
  // a2 holds unit(a1 x a3) from above or, when a3 was unusable, the last candidate direction.
  if (normalise(s.a2)) {
    s.a3 = unitCross(s.a1, s.a2);
  } else {
    frameFromPrincipalAxes(s);
  }
}

}  // namespace

void perpendicularSearch(Search& s) {
  for (;;) {
    const int m1 = s.orders[0];
    const double halfStep = m1 > 1 ? kPi / m1 : 0.0;
    int q = 0;
    Vec3 best{};
    for (int i = 0; i < s.natoms; ++i) {
      // The candidate direction lives in a2, which keeps the last one when the loop ends.
      Vec3& c = s.a2;
      c = atomPosition(s, i);
      if (!normalise(c)) continue;
      const double along = dot(c, s.a1);
      for (int x = 0; x < 3; ++x) c[x] -= along * s.a1[x];
      if (!normalise(c)) continue;
      for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
          if (m1 <= 2) break;
          c = turned(c, halfStep, s.a1);
          if (!normalise(c)) break;
        }
        const int cand = candidateOrder(s, c, m1);
        if (cand > q || (cand == q && attempt == 0)) {
          best = c;
          q = cand;
        }
        if (cand < 2) {
          const Vec3 normal = unitCross(s.a1, c);
          if (!isMirror(s, normal)) break;
          s.a3 = normal;
        }
      }
    }
    if (q > 0) {
      s.a2 = best;
      s.a3 = unitCross(s.a1, s.a2);
      if (q > m1) {
        // A perpendicular axis of higher order becomes the main axis; search again about it.
        s.a1 = best;
        s.orders[0] = q;
        continue;
      }
    } else {
      completeFrame(s);
    }
    break;
  }
  setTableAxis(s, 0, s.a1);
  setTableAxis(s, 1, s.a2);
  setTableAxis(s, 2, s.a3);
}

}  // namespace corvin::groupsearch
