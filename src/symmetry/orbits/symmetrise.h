// Symmetrisation of coordinates, gradients and per-atom tensors over an operation list, and the
// reduction of an operation list to distinct permutations. Exports: tidysym_, forcesym_, symgrad_,
// unqops_ (see corvin/symmetry.h).
#pragma once

namespace corvin {

// The single-precision 0.005 that scales the tolerance of the equal-magnitude test.
inline constexpr double kEqualMagnitudeFactor = 0.004999999888241291;

// cartout := (1/nops) sum_k T(k) cartin T(k)^T over the operations, ncart = 3 natoms; twork and
// wwork are ncart x ncart scratch. Requires 1 <= nops <= 48 (otherwise nothing is written).
// No export reaches this routine.
void avgcart_(const int* natoms, const int* ncart, const int* nops, const int* atmperm,
              const double* symops, const double* cartin, double* twork, double* wwork,
              double* cartout);

// Carries the 3 x 3 tensor of each representative to the atoms operations carry it onto:
// tens(b) := M^T tens(u) M, the last operation reaching b deciding.
// No export reaches this routine.
void symtens_(const int* natoms, const int* nscr, const int* nops, const int* atmperm,
              const double* symops, const int* nuniq, const int* iuniq, double* tens);

}  // namespace corvin
