// Family map, symmetry/operations: the operation builder. operations.h: registration (chkatm_),
// duplicates (newop_), group orders and sizes (operations.cpp); group_operations.h: genops_ and the
// list bound; operation_list.h: the list the generators append to; operation_matrices.h and
// operation_table.h: matrices and table access; tetrahedral.cpp: tetra_; orientation_tiebreak.h:
// orient_; permutation_columns.h: permutation tests of whole lists.
//
// Operation lists of the point groups and the atom permutation table that goes with them.
//
// symops is double(3,3,48), operation k in the nine doubles from 9(k-1), column-major; an operation M
// carries a position x to M^T x. atmperm is int(48,N): entry (k,i) at (k-1) + 48(i-1) is the atom
// (from 1) onto which operation k carries atom i, 0 when no atom of the same type lies there.
//
// The order of the list built by genops_ is fixed per group code and order: the character tables
// and everything that reads characters by operation position depend on it.
#pragma once

#include "corvin/symmetry.h"           // chkatm_, tetra_
#include "symmetry/operations/operation_table.h"  // kMaxOps

namespace corvin {

// Operations tetra_ registers before its duplicate tests drop any.
inline constexpr int kTetrahedralCandidates = 29;

// chkatm_: M becomes operation *nop + 1 with the lowest partner of each atom's image under symtol
// (nothing when the list is full), on the checker of the search running on this thread.
void registerOperation(int* nop, const double* M, const int* natoms, const int* types, const double* xyz,
                       int* atmperm, double* symops);

// Operations of the whole group of code grp with principal order n, as genops_ lists them once
// duplicates and candidates without partners are gone: "TD ", "TH " and "O  " 24, "OH " 48, "DNH" and
// "DND" 4n, and so on; 0 for the linear codes (their five-member lists are no group) and for codes
// genops_ does not build.
int groupOrder(const char* grp, int n);

// True when the list of grp with order n fits the 48 places. False for "DNH" and "DND" from
// n = 13 on; a driver defaults such a group before it calls genops_.
bool operationListFits(const char* grp, int n);

// Logical (-1 true, 0 false): operation nop carries the atoms differently from every earlier
// operation of the list. Compares permutation columns only; 0 entries count like any other.
// nop <= 1 is always new; nop above 48 is never (it has no place in the list).
int newop_(const int* nop, const int* natoms, const int* atmperm);

// A builder that may stop early for a caller that wants only whole lists: once a column that every
// atom has a partner in (so no removal drops it, and no duplicate test: an equal earlier column would
// have stopped the builder first) sends two atoms to one atom, the list cannot be a group and nothing
// more is registered; the list is then unfinished and holds nothing a caller may read. marks: natoms
// ints of scratch.
struct BrokenColumnStop {
  int* marks;
  bool stopped = false;
};

}  // namespace corvin
