// The point-group search of symaxs_, with a partner cache that the caller may keep across
// searches of the same molecule (the ladder of growing tolerances does).
#pragma once

#include "symmetry/partner_search.h"

namespace corvin {

// symaxs_ (same arguments and results); cache, when not null, serves the element tests.
void findPointGroup(const int* natoms, const int* types, const double* xyz, double* work, double* R, char* grp,
                    int* n, double* tol, const int* use1, const int* use2, PartnerCache* cache);

}  // namespace corvin
