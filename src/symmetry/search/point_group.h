// Family map, symmetry/search: the point-group search. point_group.h: findPointGroup and symaxs_
// (point_group.cpp); point_group_search.h: the search state and its steps, in point_group_axes.cpp
// (main axis, orders, cubic search), point_group_perpendicular.cpp, point_group_midpoints.cpp,
// point_group_naming.cpp, point_group_orientation.cpp and point_group_geometry.cpp (vectors and the
// element tests on the working atoms).
//
// The point-group search of symaxs_, on the checker of the search running on this thread (an
// enclosing driver's, which the ladder of growing tolerances keeps across its searches).
#pragma once

namespace corvin {

// How a point-group search may save work.
struct SearchShortcuts {
  // Stop as soon as the group is known to be "DNH" with n 20, whose list cannot be built; grp, n,
  // work and R are then left as far as the search got, and stoppedUnbuildable is set.
  bool stopUnbuildable = false;
  bool stoppedUnbuildable = false;
  // Once a perpendicular axis of the highest order a candidate can have is found, look for the
  // best one from the last atom back (the same axis); off only to compare with the scan in order.
  bool bestFromTheEnd = true;
};

// symaxs_ (same arguments and results).
void findPointGroup(const int* natoms, const int* types, const double* xyz, double* work, double* R, char* grp,
                    int* n, double* tol, const int* use1, const int* use2, SearchShortcuts* shortcuts = nullptr);

}  // namespace corvin
