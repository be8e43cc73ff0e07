// The orientation tie-break after the operation list is built.
#pragma once

namespace corvin {

// Orientation tie-break after genops_: two passes that permute or turn the axes by counting the
// heavy atoms (type > 1) in the coordinate planes, applied to the atoms (x := B x), to R
// (R := B R) and to each of the first nops operations (M := B M B^T).
void orient_(const int* natoms, const int* nops, const int* types, double* xyz, double* R, double* symops,
             const double* tol);

}  // namespace corvin
