// The perpendicular search: two-fold (or, on a spherical top, four- and five-fold) axes at right
// angles to the main axis, looked for along the projected atom directions and their half-step
// turns, with the mirror planes through the main axis noted on the way; where the atoms find
// nothing, along the midpoints of pairs of equivalent atoms.
#include "symmetry/search/point_group_search.h"
#include "symmetry/primitives/principal_axes.h"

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
// to the third axis), turned by a quarter of the main step when that gives a two-fold axis (then
// true).
bool completeFrame(Search& s) {
  if (normalise(s.a3)) {
    s.a2 = unitCross(s.a1, s.a3);
    const Vec3 t = turned(s.a2, kHalfPi / s.orders[0], s.a1);
    if (isAxis(s, 2, t)) {
      s.a2 = t;
      s.a3 = unitCross(s.a1, s.a2);
      return true;
    }
  }
  // a2 holds unit(a1 x a3) from above or, when a3 was unusable, the last candidate direction.
  if (normalise(s.a2)) {
    s.a3 = unitCross(s.a1, s.a2);
  } else {
    frameFromPrincipalAxes(s);
  }
  return false;
}

// Whether the frame the completion gives holds an element the later steps find: a two-fold axis
// among its axes, or a mirror plane the naming tests (through the main axis and the second axis; of
// an axial molecule also through the third, which the naming then makes the second; without a main
// axis also perpendicular to it). A spherical top's mirror must hold the second axis: its
// operations are built with the mirror there.
bool completedFrameFinds(Search& s) {
  if (completeFrame(s)) return true;
  if (isAxis(s, 2, s.a2) || isAxis(s, 2, s.a3)) return true;
  const bool noMainAxis = s.orders[0] == 1;
  if (isMirror(s, unitCross(s.a1, s.a2))) return true;
  if ((noMainAxis || s.shape != kShapeSpherical) && isMirror(s, unitCross(s.a1, s.a3))) return true;
  return noMainAxis && isMirror(s, s.a1);
}

// The perpendicular search's running state: the best candidate so far and whether a mirror plane
// through the main axis was seen.
struct Candidates {
  int m1;
  int q = 0;
  Vec3 best{};
  bool mirror = false;
  // For main orders above 2: the turn by half the main step (pi / m1) about the main axis, made once.
  std::array<double, 9> halfTurn{};
};

// Tries the candidate direction in a2 (normalised, perpendicular to the main axis) and, for main
// orders above 2, its half-step turn. a2 keeps the last direction tried.
void tryCandidate(Search& s, Candidates& k) {
  Vec3& c = s.a2;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      if (k.m1 <= 2) break;
      c = applyMatrix(k.halfTurn, c);
      if (!normalise(c)) break;
    }
    const int cand = candidateOrder(s, c, k.m1);
    if (cand > k.q || (cand == k.q && attempt == 0)) {
      k.best = c;
      k.q = cand;
    }
    if (cand < 2) {
      const Vec3 normal = unitCross(s.a1, c);
      if (!isMirror(s, normal)) break;
      s.a3 = normal;
      k.mirror = true;
    }
  }
}

// A spherical top none of whose atom directions is an axis of order 3 or more, and whose first
// principal axis is no axis: its main axis is the two-fold (or higher even-order) axis of highest
// order through an atom or the midpoint of a pair, the first one found among equals; the cubic
// search climbs from it to the three-, four- or five-fold axes as it does from any lower main axis.
// Only without a two-fold axis, a midpoint direction that is an axis of order 3 or more. False
// when none is found.
bool sphericalMainAxisFromPairs(Search& s) {
  int best = 0;
  const auto consider = [&](const Vec3& d) {
    if (!isAxis(s, 2, d)) return false;
    const int m = highestOrder(s, d, kMaxOrder, 2);
    if (m > best) {
      best = m;
      s.a1 = d;
    }
    return false;
  };
  for (int i = 0; i < s.natoms; ++i) {
    Vec3 v = atomPosition(s, i);
    if (normalise(v)) consider(v);
  }
  visitMidpointDirections(s, nullptr, consider);
  if (best > 0) {
    s.orders[0] = best;
    return true;
  }
  const auto higherAxis = [&](const Vec3& d) {
    const int m = highestOrder(s, d, kMaxOrder, 3);
    if (m == 0) return false;
    s.a1 = d;
    s.orders[0] = m;
    return true;
  };
  return visitMidpointDirections(s, nullptr, higherAxis);
}

// The direction of atom i as a candidate: normalised and perpendicular to the main axis; false when
// it gives none (c then holds what the scan in order would leave in a2).
bool candidateDirection(const Search& s, int i, Vec3& c) {
  c = atomPosition(s, i);
  return normalise(c) && projectOut(c, s.a1);
}

// The highest order a candidate can have: 5 on a spherical top whose main axis is not five-fold,
// 4 on one whose main axis is, 2 otherwise (see candidateOrder).
int highestCandidateOrder(const Search& s, int m1) {
  if (s.shape != kShapeSpherical) return 2;
  return m1 == 5 ? 4 : 5;
}

// The last atom after atom `after` whose direction is a candidate of the given order becomes the
// best candidate, if there is one.
void lastAtomOfOrderAfter(const Search& s, Candidates& k, int after, int order) {
  for (int i = s.natoms - 1; i > after; --i) {
    Vec3 c;
    if (!candidateDirection(s, i, c) || candidateOrder(s, c, k.m1) != order) continue;
    k.best = c;
    return;
  }
}

// Whether no candidate after atom `after` has order 5 (spherical top, main order not 5): neither an
// atom direction nor, where the scan would try it, its half-step turn is a five-fold axis that is
// no two-fold one. The five-fold tests go first: on most directions they fail on the first atoms.
bool noFiveFoldAfter(const Search& s, const Candidates& k, int after) {
  const auto orderFive = [&](const Vec3& d) { return isAxis(s, 5, d) && !isAxis(s, 2, d); };
  for (int i = after + 1; i < s.natoms; ++i) {
    Vec3 c;
    if (!candidateDirection(s, i, c)) continue;
    if (orderFive(c)) return false;
    if (k.m1 <= 2) continue;
    Vec3 t = applyMatrix(k.halfTurn, c);
    if (!normalise(t) || !orderFive(t)) continue;
    // The turn is tried after a direction of order 2 or 4, or one whose plane is a mirror.
    if (isAxis(s, 2, c) || isMirror(s, unitCross(s.a1, c))) return false;
  }
  return true;
}

// Whether the first perpendicular search, once it has found a candidate of order 2 or more about a
// main axis of order 20, fixes the group as "DNH" with n 20. It does when the plane perpendicular to
// the main axis is a mirror: the axis table then holds the main axis with order 20 (the highest
// tried, so no other axis goes before it in the sort) and the best candidate with order 2 or more,
// which the naming turns into "DNH" by that mirror; the cubic search looks for no order above 5,
// and nothing later renames the group.
bool dihedralBeyondList(const Search& s, const Candidates& k) {
  return s.pass == 0 && k.m1 == kMaxOrder && k.q >= 2 && isMirror(s, s.a1);
}

}  // namespace

void perpendicularSearch(Search& s) {
  for (;;) {
    Candidates k{s.orders[0]};
    if (k.m1 > 2) k.halfTurn = rotation(kPi / k.m1, s.a1);
    // A later candidate of the best order replaces the best unless it is a half-step turn. Once a
    // candidate has the highest order any can have, only a later atom direction of that order
    // replaces it: the last such, found from the end, spares the tests of the atoms between. On a
    // spherical top the same holds for order 4 once no later direction is a five-fold axis, which
    // the five-fold tests alone tell (they mostly fail on the first atoms).
    const int top = highestCandidateOrder(s, k.m1);
    bool fourMayBeTop = top == 5;
    for (int i = 0; i < s.natoms; ++i) {
      // The candidate direction lives in a2, which keeps the last one when the loop ends.
      if (!candidateDirection(s, i, s.a2)) continue;
      tryCandidate(s, k);
      if (s.mayStopUnbuildable && k.q >= 2 && dihedralBeyondList(s, k)) {
        s.stoppedUnbuildable = true;
        return;
      }
      if (s.bestFromTheEnd && k.q == top) {
        lastAtomOfOrderAfter(s, k, i, top);
        break;
      }
      if (s.bestFromTheEnd && fourMayBeTop && k.q == 4) {
        if (noFiveFoldAfter(s, k, i)) {
          lastAtomOfOrderAfter(s, k, i, 4);
          break;
        }
        fourMayBeTop = false;
      }
    }
    bool completed = false;
    if (k.q == 0 && !k.mirror) {
      // No atom direction found an element. Where the frame completed from the axes finds none
      // either, an axis or a mirror through no atom passes through the midpoints of pairs of atoms
      // it exchanges; where the pairs find nothing too, the frame is completed as before.
      const Vec3 a2 = s.a2, a3 = s.a3;
      completed = completedFrameFinds(s);
      if (!completed) {
        s.a2 = a2;
        s.a3 = a3;
        if (k.m1 == 1 && s.shape == kShapeSpherical && sphericalMainAxisFromPairs(s)) continue;
        const Vec3 axis = s.a1;
        const auto tryMidpoint = [&](const Vec3& d) {
          s.a2 = d;
          tryCandidate(s, k);
          return false;
        };
        visitMidpointDirections(s, &axis, tryMidpoint);
        if (k.q == 0 && !k.mirror) {
          s.a2 = a2;
          s.a3 = a3;
        }
      }
    }
    if (k.q > 0) {
      s.a2 = k.best;
      s.a3 = unitCross(s.a1, s.a2);
      if (k.q > k.m1) {
        // A perpendicular axis of higher order becomes the main axis; search again about it.
        s.a1 = k.best;
        s.orders[0] = k.q;
        continue;
      }
    } else if (!completed) {
      completeFrame(s);
    }
    break;
  }
  setTableAxis(s, 0, s.a1);
  setTableAxis(s, 1, s.a2);
  setTableAxis(s, 2, s.a3);
}

}  // namespace corvin::groupsearch
