// Symmetry-adapted combinations of an atom-centred basis (symorb_, corvin/symmetry.h) and the matrix
// printer that goes with them.
#pragma once

namespace corvin {

inline constexpr int kMaxBasisFunctions = 600;  // functions symorb_ works on
inline constexpr int kMaxIrreps = 12;           // irreducible representations of a table

// Prints the n x n matrix amat (*nmat = n) in blocks of five columns through the print entries:
// a header of column numbers, then one line per row. *ifull nonzero: amat is full, column-major;
// zero: amat is the packed upper triangle by columns and each row shows the block's columns up to
// its own. *iall zero prints values of magnitude 1e-6 or less as 0.
// No export reaches this routine.
void prtmat_(const double* amat, const int* nmat, const int* ifull, const int* iall);

}  // namespace corvin
