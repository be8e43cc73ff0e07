// Family map, symmetry/drivers: drivers.h and drivers.cpp, the exports symtry_, symtryq_ and
// symsearch_ over the search, the operation builder and the orbits.
//
// The symmetry drivers: the exact search with its defaults and removals (symtry_, symtryq_), the
// finishing of a search (unique atoms, symmetrised coordinates, return to the caller's frame), and
// the approximate-symmetry ladder of symsearch_. Exports in corvin/symmetry.h.
#pragma once

#include "symmetry/operations/operations.h"

namespace corvin {

// Ladder constants: the single-precision 1.05 per step, from 1e-4 up to 1.0.
inline constexpr double kLadderFactor = 1.0499999523162842;
inline constexpr double kLadderStart = 1e-4;
inline constexpr double kLadderLimit = 1.0;
// Single-precision 0.01 and 0.001 of the restore tests.
inline constexpr double kRestoreTolerance = 0.009999999776482582;
inline constexpr double kFlipTolerance = 0.0010000000474974513;

// How the group the search found was replaced before its operations were built.
enum class GroupDefault {
  None,
  ToS2N,       // "TH "/"OH "/"IH " with n 3, or any "IH ": the operation builder cannot make them
  ToC1,        // "KH " (one atom)
  ToCnv,       // a group whose list would exceed 48 operations ("DNH"/"DND" from n 13)
};

struct SearchOutcome {
  GroupDefault defaulted = GroupDefault::None;
  char found[3] = {'C', '1', ' '};  // the code the search found, before any default
  int removed = 0;                  // operations removed for leaving an atom without a partner
  bool unfinished = false;          // the builder stopped at a column that is no permutation
};

// The exact search without messages and without the return to the caller's frame: the group
// search, the defaults, the operation list, the orientation tie-break and the removal of
// operations with missing partners. tol is not written. The group search and the operation builder
// share the checker of the search running on this thread, which a caller may keep across searches
// of the same molecule (SearchScope). stop, when not null, lets the builder give up on a list that cannot
// be a group (BrokenColumnStop) for a group whose degree count reports nothing (classifiesSites):
// the outcome is then unfinished, with no removal, and the list holds nothing to read. With
// stopUnbuildable the group search stops as soon as it knows the group is "DNH" with n 20: the
// outcome is then the default to "CNV", unfinished, with work and R as far as the search got.
SearchOutcome searchOperations(const int* natoms, const int* types, const double* xyz, char* grp,
                               int* norder, double* work, double* R, int* nops, int* atmperm,
                               double* symops, const double* tol, const int* use1, const int* use2,
                               BrokenColumnStop* stop = nullptr, bool stopUnbuildable = false);

// symsearch_, with fullSteps true computing every step of the ladder in full instead of giving up on
// a step, other than the last, once its list cannot be a group; the answers are the same.
int searchSymmetry(bool fullSteps, int natoms, const int* types, const double* xyz, char* grp, int* nops,
                   int* nuniq, int* ndof, double* xyzA, char* grpA, int* nopsA, int* nuniqA, int* ndofA,
                   double* rms, double* dev);

}  // namespace corvin
