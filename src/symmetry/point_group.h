// The point-group search of symaxs_, on the checker of the search running on this thread (an
// enclosing driver's, which the ladder of growing tolerances keeps across its searches).
#pragma once

namespace corvin {

// symaxs_ (same arguments and results).
void findPointGroup(const int* natoms, const int* types, const double* xyz, double* work, double* R, char* grp,
                    int* n, double* tol, const int* use1, const int* use2);

}  // namespace corvin
