// Candidate directions from pairs of equivalent atoms. A two-fold axis carries an atom off it onto
// another atom, and the midpoint of the two lies on the axis; a mirror carries an atom off it onto
// another, and their midpoint lies in the plane. So where no atom direction finds an element, the
// midpoints of pairs of atoms that an operation could exchange (same type, same distance from the
// centre) do, even when the element passes through no atom.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "symmetry/primitives/conventions.h"
#include "symmetry/search/point_group_search.h"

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

// Atom i as a candidate member of a set; false for an atom at the centre, on the axis or at no
// finite distance.
bool memberOf(const Search& s, int i, const Vec3* axis, Member& out) {
  Vec3 d;
  if (!atomDirection(s, i, axis, d)) return false;
  const Vec3 x = atomPosition(s, i);
  const double r = std::sqrt(dot(x, x));
  if (!std::isfinite(r)) return false;
  out = {s.types[i], r, i};
  return true;
}

// The agreement test of the search on the distances; a is the atom compared with the set's atom b.
bool agree(const Member& a, const Member& b) {
  return a.type == b.type && fuzeq_(&a.distance, &b.distance) == kTestTrue;
}

// The order the candidates are sorted in: by type, distance and atom.
bool before(const Member& a, const Member& b) {
  if (a.type != b.type) return a.type < b.type;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.atom < b.atom;
}

// The smallest set of two or more atoms of one type at one distance from the centre: in the order
// of the candidates, the run about one atom of those that agree with it. Ties go to the set of the
// lowest-numbered such atom. Its atoms are visited in ascending order. With memory the candidates
// are sorted; without, the run about each atom is found by a pass over all of them (it lies
// strictly between the nearest candidates on either side that do not agree), and the set is the
// same: the least by size and then atom does not depend on the order the atoms are met in.
class SmallestSet {
 public:
  SmallestSet(const Search& s, const Vec3* axis) : s_(s), axis_(axis) {
    try {
      listed_ = list(atoms_);
      size_ = atoms_.size();
    } catch (const std::bad_alloc&) {
      atoms_.clear();
      scan();
    }
  }

  std::size_t size() const { return size_; }

  // Calls visit(atom) in ascending order until it answers true; answers whether it did.
  template <class Visit>
  bool forEach(Visit visit) const {
    if (listed_) {
      for (const int a : atoms_)
        if (visit(a)) return true;
      return false;
    }
    if (size_ == 0) return false;
    for (int i = 0; i < s_.natoms; ++i) {
      Member m;
      if (memberOf(s_, i, axis_, m) && run_.holds(m) && visit(i)) return true;
    }
    return false;
  }

 private:
  // The run about one candidate: those strictly between the nearest candidates before and after it
  // that do not agree with it.
  struct Run {
    Member low{}, high{};
    bool bounded[2] = {false, false};

    bool holds(const Member& m) const {
      return (!bounded[0] || before(low, m)) && (!bounded[1] || before(m, high));
    }
  };

  // Sorted candidates and the run about each; true with the set's atoms, ascending, in set.
  bool list(std::vector<int>& set) const {
    std::vector<Member> members;
    members.reserve(static_cast<std::size_t>(s_.natoms));
    for (int i = 0; i < s_.natoms; ++i) {
      Member m;
      if (memberOf(s_, i, axis_, m)) members.push_back(m);
    }
    std::sort(members.begin(), members.end(), before);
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
    for (std::size_t k = bestFirst; k < bestLast; ++k) set.push_back(members[k].atom);
    std::sort(set.begin(), set.end());
    return true;
  }

  // The run about candidate c, by a pass over all candidates.
  Run runAbout(const Member& c) const {
    Run r;
    for (int i = 0; i < s_.natoms; ++i) {
      Member m;
      if (i == c.atom || !memberOf(s_, i, axis_, m) || agree(m, c)) continue;
      if (before(m, c)) {
        if (!r.bounded[0] || before(r.low, m)) r.low = m;
        r.bounded[0] = true;
      } else {
        if (!r.bounded[1] || before(m, r.high)) r.high = m;
        r.bounded[1] = true;
      }
    }
    return r;
  }

  // Every candidate's run, atoms in ascending order: of equal sizes the first, the lowest-numbered,
  // stays.
  void scan() {
    size_ = 0;
    for (int k = 0; k < s_.natoms; ++k) {
      Member c;
      if (!memberOf(s_, k, axis_, c)) continue;
      const Run r = runAbout(c);
      std::size_t size = 0;
      for (int i = 0; i < s_.natoms; ++i) {
        Member m;
        if (memberOf(s_, i, axis_, m) && r.holds(m)) ++size;
      }
      if (size >= 2 && (size_ == 0 || size < size_)) {
        size_ = size;
        run_ = r;
      }
    }
  }

  const Search& s_;
  const Vec3* axis_;
  std::vector<int> atoms_;
  bool listed_ = false;
  std::size_t size_ = 0;
  Run run_;
};

// Up to three anchors: the first members of the set whose directions are independent of the
// anchors before them.
struct Anchors {
  std::array<int, kSpaceAnchors> atoms{};
  int count = 0;

  bool holds(int atom, int before) const {
    return std::find(atoms.begin(), atoms.begin() + before, atom) != atoms.begin() + before;
  }
};

Anchors anchorsOf(const Search& s, const SmallestSet& set, const Vec3* axis) {
  const int wanted = axis == nullptr ? kSpaceAnchors : kPlaneAnchors;
  Anchors anchors;
  std::array<Vec3, kSpaceAnchors> directions{};
  set.forEach([&](int atom) {
    Vec3 d;
    if (!atomDirection(s, atom, axis, d)) return false;
    bool independent = true;
    if (anchors.count == 1) {
      const Vec3& e = directions[0];
      const Vec3 c{e[1] * d[2] - e[2] * d[1], e[2] * d[0] - e[0] * d[2], e[0] * d[1] - e[1] * d[0]};
      independent = std::sqrt(dot(c, c)) > kIndependentAbove;
    } else if (anchors.count == 2) {
      const Vec3 n = unitCross(directions[0], directions[1]);
      independent = std::fabs(dot(n, d)) > kIndependentAbove;
    }
    if (!independent) return false;
    anchors.atoms[static_cast<std::size_t>(anchors.count)] = atom;
    directions[static_cast<std::size_t>(anchors.count)] = d;
    return ++anchors.count == wanted;
  });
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

bool visitMidpointDirections(const Search& s, const Vec3* axis, DirectionVisitor visit) {
  const SmallestSet set(s, axis);
  const auto pair = [&](int a, int b) {
    Vec3 d;
    return midpointDirection(s, a, b, axis, d) && visit(d);
  };
  if (set.size() <= kAllPairsUpTo) {
    std::array<int, kAllPairsUpTo> atoms{};
    std::size_t n = 0;
    set.forEach([&](int a) {
      atoms[n++] = a;
      return false;
    });
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (pair(atoms[i], atoms[j])) return true;
    return false;
  }
  const Anchors anchors = anchorsOf(s, set, axis);
  for (int k = 0; k < anchors.count; ++k) {
    const int a = anchors.atoms[static_cast<std::size_t>(k)];
    // A pair of two anchors comes once, from the earlier anchor.
    if (set.forEach([&](int b) { return b != a && !anchors.holds(b, k) && pair(a, b); })) return true;
  }
  return false;
}

bool twoFoldThroughAtomsOrPairs(const Search& s, Vec3& axis) {
  for (int i = 0; i < s.natoms; ++i) {
    Vec3 v = atomPosition(s, i);
    if (normalise(v) && isAxis(s, 2, v)) {
      axis = v;
      return true;
    }
  }
  const auto twoFold = [&](const Vec3& d) {
    if (!isAxis(s, 2, d)) return false;
    axis = d;
    return true;
  };
  return visitMidpointDirections(s, nullptr, twoFold);
}

}  // namespace corvin::groupsearch
