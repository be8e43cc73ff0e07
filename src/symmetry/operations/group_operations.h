// The operation list of each point group (genops_) and the number of places it takes.
#pragma once

#include "symmetry/operations/operations.h"

namespace corvin {

// Largest number of operations genops_ registers for the group code grp (three characters) with
// principal order n, counting members that a duplicate test may drop later.
int operationListBound(const char* grp, int n);

// Builds the whole operation list of group code grp with principal order n for a molecule in the
// standard orientation, registering every member with chkatm_ in the group's fixed order, the
// identity first. Sets symtol := tol. xyz and R change only for "TD " (sign normalisation of
// tetra_). Returns false, with the identity as the only operation, when the group does not fit
// the 48 places (see operationListFits); true otherwise. grp_len is not read.
// stop, when not null, may end the list early (BrokenColumnStop); "TD " lists are always built
// whole.
bool genops_(const char* grp, const int* n, const int* natoms, const int* types, double* xyz, double* R,
             int* nop, int* atmperm, double* symops, const double* tol, int grp_len,
             BrokenColumnStop* stop = nullptr);

}  // namespace corvin
