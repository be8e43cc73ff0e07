// Family map, symmetry/orbits: orbits.h: orbits and degrees of freedom (mmnumdof_, numdof_);
// symmetrise.h: symmetrised coordinates, gradients and tensors (tidysym_, forcesym_, symgrad_, ...);
// equal_magnitudes.h: the equal-magnitude pass of coordinate cleaning.
//
// Orbits of symmetry-equivalent atoms, their representatives, and the count of symmetry-preserving
// internal degrees of freedom, from an atom permutation table.
#pragma once

#include <climits>

namespace corvin {

// The most atoms whose counts (3 natoms and 3 natoms - 6 degrees of freedom) fit an int; the
// counting routines and symsearch_ refuse more.
inline constexpr int kMaxCountedAtoms = INT_MAX / 3;

// Error codes of the degree-of-freedom count.
inline constexpr int kNumDofInexplicable = 15;  // an orbit whose atom no operation carries anywhere
inline constexpr int kNumDofUncoded = 16;       // a group code outside the classification table
inline constexpr int kNumDofBadTable = 17;      // nops above 48, a permutation entry outside 0..natoms or
                                                // natoms above kMaxCountedAtoms

// mmnumdof_ with a scratch of natoms ints in place of the natoms x natoms count matrix (the count
// needs no more); same results and messages. Returns ierr.
int countDegreesOfFreedom(int natoms, int nops, const char* grp, int norder, int* ndof, int* nuniq,
                          int* iuniq, const int* atmperm, int* marks);

// True when countDegreesOfFreedom has a row of its classification table for the group code grp: only
// then can it count an orbit with a site group without the "not yet coded" report.
bool classifiesSites(const char* grp);

// Older form of mmnumdof_: no error flag; fewer group codes; on an error it reports and sets ndof.
// No export reaches this routine.
void numdof_(const int* natoms, const int* nops, const char* grp, const int* norder, int* ndof,
             int* nuniq, int* iuniq, const int* atmperm, int* iwork, int grp_len);

}  // namespace corvin
