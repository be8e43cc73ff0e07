// symaxs_: the point group of a molecule within the current tolerance, and a copy of its
// coordinates turned into the standard orientation (centroid at the origin, main axis along z,
// second characteristic axis along x).
#include <algorithm>
#include <cstddef>

#include "corvin/symmetry.h"
#include "export.h"
#include "symmetry/primitives/conventions.h"
#include "symmetry/search/point_group.h"
#include "symmetry/search/point_group_search.h"
#include "symmetry/primitives/principal_axes.h"
#include "symmetry/primitives/vector3.h"

namespace corvin::groupsearch {
namespace {

// What the naming tail asks for next: the standard orientation, nothing (no symmetry: the molecule
// stays centred in its own frame), or another round after a hit of the cubic search.
enum class Tail { Orient, Done, Again };

// Sets n and counts the pass; a spherical top gets the cubic search on its first pass and, when it
// was named "TH ", a search restricted to two-fold axes on its second.
Tail tail(Search& s) {
  s.n = s.orders[0];
  if (codeIs(s, group::C1)) {
    s.n = 1;
    return Tail::Done;
  }
  ++s.pass;
  if (s.shape < kShapeSpherical) return Tail::Orient;
  if (s.pass == 1 && cubicSearch(s, false)) return Tail::Again;
  if (s.pass == 2 && codeIs(s, group::TH) && cubicSearch(s, true)) return Tail::Again;
  return Tail::Orient;
}

void search(Search& s) {
  Vec3 centroid{};
  center_(&s.natoms, s.types, s.checker->write(), centroid.data());
  prinaxs_(&s.natoms, s.types, s.work, s.principal.data(), &s.shape);
  s.table = s.principal;
  s.a1 = tableAxis(s, 0);
  s.a2 = tableAxis(s, 1);
  s.a3 = tableAxis(s, 2);
  s.saved = s.a1;
  s.orders = {0, 0, 0};

  if (s.shape == kShapeLinear) {
    setCode(s, hasInversion(s) ? group::DIH : group::CIV);
    s.orders[0] = 1;
  } else {
    if (s.shape != kShapeAsymmetric) {
      findMainAxis(s);
      perpendicularSearch(s);
      if (s.stoppedUnbuildable) return;
    }
    testAndSortAxes(s);
    nameGroup(s);
  }

  for (;;) {
    switch (tail(s)) {
      case Tail::Done:
        return;
      case Tail::Orient:
        standardOrientation(s);
        oddOrderTurn(s);
        return;
      case Tail::Again:
        perpendicularSearch(s);
        testAndSortAxes(s);
        nameGroup(s);
        break;
    }
  }
}

}  // namespace
}  // namespace corvin::groupsearch

namespace corvin {

void findPointGroup(const int* natoms, const int* types, const double* xyz, double* work, double* R, char* grp,
                    int* n, double* tol, const int* use1, const int* use2, SearchShortcuts* shortcuts) {
  using namespace corvin::groupsearch;
  SearchScope scope;
  // Whatever the caller's buffer held, the answer starts as no symmetry.
  corvin::setGroup(grp, corvin::group::C1);
  corvin::symtol = *tol;
  *n = 1;
  static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(kIdentity, kIdentity + 9, R);
  const int count = *natoms;
  if (count > 0) std::copy(xyz, xyz + 3 * static_cast<std::size_t>(count), work);

  if ((*use1 & 1) == 0 && *use2 == 0) return;
  if (count <= 1) {
    if (count == 1) std::fill(work, work + 3, 0.0);
    return;
  }

  Search s;
  s.natoms = count;
  s.types = types;
  s.work = work;
  s.checker = &scope.checker();
  s.R = R;
  s.callerTol = *tol;
  if (shortcuts != nullptr) {
    s.mayStopUnbuildable = shortcuts->stopUnbuildable;
    s.bestFromTheEnd = shortcuts->bestFromTheEnd;
  }
  s.checker->attach(count, types, work);
  search(s);
  s.checker->detach();
  if (s.stoppedUnbuildable) {
    shortcuts->stoppedUnbuildable = true;
    corvin::setGroup(grp, corvin::group::DNH);
    *n = kMaxOrder;
    return;
  }

  corvin::setGroup(grp, s.code);
  *n = s.n;
  if (corvin::symtol != *tol) *tol = corvin::symtol;
}

}  // namespace corvin

CORVIN_EXPORT void symaxs_(const int* natoms, const int* types, const double* xyz, double* work,
                           double* R, char* grp, int* n, double* tol, const int* use1,
                           const int* use2, int /*grp_len*/) {
  corvin::findPointGroup(natoms, types, xyz, work, R, grp, n, tol, use1, use2);
}
