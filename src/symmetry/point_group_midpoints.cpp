// Candidate directions from pairs of equivalent atoms. A two-fold axis carries an atom off it onto
// another atom, and the midpoint of the two lies on the axis; a mirror carries an atom off it onto
// another, and their midpoint lies in the plane. So where no atom direction finds an element, the
// midpoints of pairs of atoms that an operation could exchange (same type, same distance from the
// centre) do, even when the element passes through no atom.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "symmetry/conventions.h"
#include "symmetry/point_group_search.h"

namespace corvin::groupsearch {
namespace {

// Sets up to this size give every pair; larger ones give the pairs of a few anchor atoms with
// every other member, which keeps the count linear in the size of the set.
constexpr std::size_t kAllPairsUpTo = 32;
// Anchors whose directions span the space searched suffice: a two-fold axis or a mirror that moves
// every anchor cannot leave the midpoint of each anchor and its image at the centre. Three span
// space, two the plane perpendicular to an axis.
constexpr int kSpaceAnchors = 3;
constexpr int kPlaneAnchors = 2;
// Directions closer to parallel than this (|sin| of the angle) do not count as independent anchors.
constexpr double kIndependentAbove = 1e-3;

struct Member {
  int type;
  double distance;
  int atom;
};

// The atom's direction as the searches take it: normalised and, with an axis, projected
// perpendicular to it and normalised again. False for an atom at the centre or on the axis.
bool atomDirection(const Search& s, int i, const Vec3* axis, Vec3& out) {
  out = atomPosition(s, i);
  if (!normalise(out)) return false;
  return axis == nullptr || projectOut(out, *axis);
}

// The atoms of the smallest set of two or more atoms of one type at one distance from the centre
// (the agreement test of the search on the distances), ascending; atoms at the centre or on the
// axis are left out. Ties go to the set of the lowest-numbered atom.
std::vector<int> smallestSet(const Search& s, const Vec3* axis) {
  std::vector<Member> members;
  members.reserve(static_cast<std::size_t>(s.natoms));
  for (int i = 0; i < s.natoms; ++i) {
    Vec3 d;
    if (!atomDirection(s, i, axis, d)) continue;
    const Vec3 x = atomPosition(s, i);
    const double r = std::sqrt(dot(x, x));
    if (std::isfinite(r)) members.push_back({s.types[i], r, i});
  }
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.atom < b.atom;
  });
  const auto agree = [](const Member& a, const Member& b) {
    return a.type == b.type && fuzeq_(&a.distance, &b.distance) == kTestTrue;
  };
  // In sorted order the atoms that agree with one atom form a run about it: the agreement window
  // grows more slowly than the distance.
  std::size_t bestFirst = 0, bestLast = 0, bestSize = 0;
  int bestAtom = -1;
  for (std::size_t k = 0; k < members.size(); ++k) {
    std::size_t first = k, last = k + 1;
    while (first > 0 && agree(members[first - 1], members[k])) --first;
    while (last < members.size() && agree(members[last], members[k])) ++last;
    const std::size_t size = last - first;
    if (size < 2) continue;
    if (bestSize == 0 || size < bestSize || (size == bestSize && members[k].atom < bestAtom)) {
      bestFirst = first;
      bestLast = last;
      bestSize = size;
      bestAtom = members[k].atom;
    }
  }
  std::vector<int> set;
  for (std::size_t k = bestFirst; k < bestLast; ++k) set.push_back(members[k].atom);
  std::sort(set.begin(), set.end());
  return set;
}

// The first members of the set whose directions are independent of the anchors before them.
std::vector<std::size_t> anchorsOf(const Search& s, const std::vector<int>& set, const Vec3* axis) {
  const int wanted = axis == nullptr ? kSpaceAnchors : kPlaneAnchors;
  std::vector<std::size_t> anchors;
  std::vector<Vec3> directions;
  for (std::size_t k = 0; k < set.size() && static_cast<int>(anchors.size()) < wanted; ++k) {
    Vec3 d;
    if (!atomDirection(s, set[k], axis, d)) continue;
    bool independent = true;
    if (directions.size() == 1) {
      const Vec3& e = directions[0];
      const Vec3 c{e[1] * d[2] - e[2] * d[1], e[2] * d[0] - e[0] * d[2], e[0] * d[1] - e[1] * d[0]};
      independent = std::sqrt(dot(c, c)) > kIndependentAbove;
    } else if (directions.size() == 2) {
      const Vec3 n = unitCross(directions[0], directions[1]);
      independent = std::fabs(dot(n, d)) > kIndependentAbove;
    }
    if (!independent) continue;
    anchors.push_back(k);
    directions.push_back(d);
  }
  return anchors;
}

// The midpoint direction of atoms a and b, taken as an atom direction is.
bool midpointDirection(const Search& s, int a, int b, const Vec3* axis, Vec3& out) {
  const Vec3 x = atomPosition(s, a), y = atomPosition(s, b);
  out = {0.5 * (x[0] + y[0]), 0.5 * (x[1] + y[1]), 0.5 * (x[2] + y[2])};
  // The two atoms opposite each other leave a midpoint of rounding noise, which is no direction.
  if (!normaliseAgainst(out, std::sqrt(dot(x, x)))) return false;
  return axis == nullptr || projectOut(out, *axis);
}

}  // namespace

std::vector<Vec3> midpointDirections(const Search& s, const Vec3* axis) {
  std::vector<Vec3> out;
  try {
    const std::vector<int> set = smallestSet(s, axis);
    const auto add = [&](int a, int b) {
      Vec3 d;
      if (midpointDirection(s, a, b, axis, d)) out.push_back(d);
    };
    if (set.size() <= kAllPairsUpTo) {
      for (std::size_t i = 0; i < set.size(); ++i)
        for (std::size_t j = i + 1; j < set.size(); ++j) add(set[i], set[j]);
      return out;
    }
    const std::vector<std::size_t> anchors = anchorsOf(s, set, axis);
    for (std::size_t n = 0; n < anchors.size(); ++n) {
      const std::size_t i = anchors[n];
      for (std::size_t j = 0; j < set.size(); ++j) {
        // A pair of two anchors comes once, from the earlier anchor.
        const bool earlierAnchor =
            std::find(anchors.begin(), anchors.begin() + static_cast<std::ptrdiff_t>(n), j) !=
            anchors.begin() + static_cast<std::ptrdiff_t>(n);
        if (j != i && !earlierAnchor) add(set[i], set[j]);
      }
    }
  } catch (const std::bad_alloc&) {
    out.clear();  // without memory no further candidates are tried
    s.lostCandidates = true;
  }
  return out;
}

bool twoFoldThroughAtomsOrPairs(const Search& s, const std::vector<Vec3>& midpoints, Vec3& axis) {
  for (int i = 0; i < s.natoms; ++i) {
    Vec3 v = atomPosition(s, i);
    if (normalise(v) && isAxis(s, 2, v)) {
      axis = v;
      return true;
    }
  }
  for (const Vec3& d : midpoints) {
    if (isAxis(s, 2, d)) {
      axis = d;
      return true;
    }
  }
  return false;
}

}  // namespace corvin::groupsearch
