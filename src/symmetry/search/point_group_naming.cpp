// Naming of the point group from the sorted axes, their orders and the mirror, inversion and
// improper-axis tests.
#include <utility>

#include "symmetry/primitives/conventions.h"
#include "symmetry/search/point_group_search.h"
#include "symmetry/primitives/principal_axes.h"

namespace corvin::groupsearch {
namespace {

// Without a proper axis: a mirror spanned by two table axes, else inversion, else nothing.
void nameLowSymmetry(Search& s) {
  static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& p : kPairs) {
    if (isMirror(s, unitCross(tableAxis(s, p[0]), tableAxis(s, p[1])))) {
      setCode(s, group::CS);
      return;
    }
  }
  setCode(s, hasInversion(s) ? group::CI : group::C1);
}

void nameCubic(Search& s, int m) {
  if (m == 5) {
    setCode(s, group::IH);
  } else if (m == 4) {
    setCode(s, hasInversion(s) ? group::OH : group::O);
  } else {
    setCode(s, group::TD);
  }
  if (codeIs(s, group::TD) && hasInversion(s)) setCode(s, group::TH);
}

void nameAxial(Search& s, int m) {
  if (s.orders[1] >= 2) {
    if (isMirror(s, s.a1)) {
      setCode(s, group::DNH);
    } else if (isMirror(s, s.a2) || isMirror(s, s.a3) ||
               isMirror(s, turned(s.a2, -(kHalfPi / m), s.a1))) {
      setCode(s, group::DND);
    } else {
      setCode(s, group::DN);
    }
    return;
  }
  if (isMirror(s, s.a1)) {
    setCode(s, group::CNH);
  } else if (isMirror(s, unitCross(s.a1, s.a2))) {
    setCode(s, group::CNV);
  } else if (isMirror(s, unitCross(s.a1, s.a3))) {
    // The mirror holds the third axis: it becomes the second (the table keeps its order).
    setCode(s, group::CNV);
    std::swap(s.a2, s.a3);
    std::swap(s.orders[1], s.orders[2]);
  } else if (isImproperAxis(s, m, s.a1)) {
    setCode(s, group::S2N);
  } else {
    setCode(s, group::CN);
  }
}

}  // namespace

void nameGroup(Search& s) {
  const int m = s.orders[0];
  if (m < 2) {
    nameLowSymmetry(s);
    return;
  }
  // After the second pass the name stands; only the axes follow the cubic search.
  if (s.pass >= 2) return;
  // A spherical top whose main order is none of 3, 4, 5 is named like an axial molecule.
  if (s.shape == kShapeSpherical && m >= 3 && m <= 5) {
    nameCubic(s, m);
  } else {
    nameAxial(s, m);
  }
}

}  // namespace corvin::groupsearch
