// The permutation columns of an operation list (atmperm, 48 ints per atom, 1-based): whether each
// column is a permutation of the atoms, and whether every column of one list is a column of another,
// which says that one group holds the other without a common frame, and whether they are closed under
// products.
#pragma once

#include <array>
#include <cstdint>

#include "symmetry/operations/operation_table.h"

namespace corvin {

// True when each of the first nops columns sends the natoms atoms to natoms different atoms (no 0, no
// atom twice). marks: natoms ints of scratch.
bool columnsArePermutations(int natoms, int nops, const int* atmperm, int* marks);

// True when the composition of any two of the first nops columns is again one of them (the
// columns must be permutations). No memory is taken.
bool columnsClosedUnderProducts(int natoms, int nops, const int* atmperm);

// The columns of one list, kept to ask whether another list holds every one of them.
class PermutationColumns {
 public:
  // Copies the first nops columns (at most 48) into storage, natoms * nops ints that outlive it.
  PermutationColumns(int natoms, int nops, const int* atmperm, int* storage);
  // True when each kept column equals one of the first nops columns of atmperm (same natoms).
  bool containedIn(int nops, const int* atmperm) const;

 private:
  int natoms_;
  int nops_;
  const int* columns_;  // column k at k * natoms
  std::array<std::uint64_t, kMaxOps> hashes_{};
};

}  // namespace corvin
