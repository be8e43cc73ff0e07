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
  // Find the best perpendicular two-fold axis of a molecule that is no spherical top from the last
  // atom back (the same axis); off only to compare with the scan in order.
  bool lastTwoFoldFirst = true;
};

// symaxs_ (same arguments and results).
void findPointGroup(const int* natoms, const int* types, const double* xyz, double* work, double* R, char* grp,
                    int* n, double* tol, const int* use1, const int* use2, SearchShortcuts* shortcuts = nullptr);

}  // namespace corvin
