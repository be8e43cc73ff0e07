/*
 * The closure and containment tests reduce each column to a 64-bit hash that depends on the order
 * of its entries, then confirm matching hashes entry by entry, so a collision costs time but
 * cannot change an answer. No matrices take part: an operation counts solely by where it sends the
 * atoms. The closure test indexes one column with the entries of another, so
 * columnsArePermutations has to hold first.
 */
#include "symmetry/operations/permutation_columns.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "symmetry/operations/operation_table.h"

namespace corvin {
namespace {

// A hash of column k (0-based) of atmperm: equal columns hash alike, and unequal ones rarely do, so
// whole columns are compared only for equal hashes.
std::uint64_t mixIn(std::uint64_t h, int entry) {
  h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry));
  // The multiplier is odd and the shift step can be undone, so two columns that differ in a single
  // atom never share a hash.
  h *= 0xBF58476D1CE4E5B9ULL;
  return h ^ (h >> 31);
}

std::uint64_t columnHash(int natoms, const int* atmperm, int k) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < natoms; ++i) h = mixIn(h, atmperm[k + kMaxOps * i]);
  return h;
}

}  // namespace

bool columnsArePermutations(int natoms, int nops, const int* atmperm, int* marks) {
  // Columns are numbered from 1, so a mark of 0 matches none and marks needs no clearing between
  // columns.
  std::fill(marks, marks + natoms, 0);
  for (int k = 1; k <= nops; ++k) {
    for (int i = 1; i <= natoms; ++i) {
      const int image = permEntry(atmperm, k, i);
      if (image < 1 || image > natoms || marks[image - 1] == k) return false;
      marks[image - 1] = k;
    }
  }
  return true;
}

bool columnsClosedUnderProducts(int natoms, int nops, const int* atmperm) {
  const int count = std::min(nops, kMaxOps);
  std::array<std::uint64_t, kMaxOps> hashes{};
  for (int k = 0; k < count; ++k) hashes[static_cast<std::size_t>(k)] = columnHash(natoms, atmperm, k);
  // The product a after b, atom by atom, as a hash first and compared in full only where it matches.
  for (int a = 0; a < count; ++a) {
    for (int b = 0; b < count; ++b) {
      // b acts first: if b sends atom 1 to 3 and a sends 3 to 2, the product sends 1 to 2. A 0
      // entry in b would make the index a - 48, before the table.
      const auto productAt = [&](int i) { return atmperm[a + kMaxOps * (atmperm[b + kMaxOps * i] - 1)]; };
      std::uint64_t h = 0x9E3779B97F4A7C15ULL;
      for (int i = 0; i < natoms; ++i) h = mixIn(h, productAt(i));
      bool found = false;
      for (int k = 0; k < count && !found; ++k) {
        if (hashes[static_cast<std::size_t>(k)] != h) continue;
        found = true;
        // A mismatch clears found, so the search goes on to the next column with the same hash.
        for (int i = 0; i < natoms && found; ++i) found = productAt(i) == atmperm[k + kMaxOps * i];
      }
      if (!found) return false;
    }
  }
  return true;
}

PermutationColumns::PermutationColumns(int natoms, int nops, const int* atmperm, int* storage)
    : natoms_(natoms), nops_(std::min(nops, kMaxOps)), columns_(storage) {
  for (int k = 0; k < nops_; ++k) {
    for (int i = 0; i < natoms; ++i) storage[static_cast<std::size_t>(k) * natoms + i] = atmperm[k + kMaxOps * i];
    hashes_[static_cast<std::size_t>(k)] = columnHash(natoms, atmperm, k);
  }
}

bool PermutationColumns::containedIn(int nops, const int* atmperm) const {
  std::array<std::uint64_t, kMaxOps> theirs{};
  const int count = std::min(nops, kMaxOps);
  for (int k = 0; k < count; ++k) theirs[static_cast<std::size_t>(k)] = columnHash(natoms_, atmperm, k);
  // Two kept columns may match the same column of the other list, and an empty kept list is
  // contained in any.
  for (int mine = 0; mine < nops_; ++mine) {
    const int* column = columns_ + static_cast<std::size_t>(mine) * natoms_;
    bool found = false;
    for (int k = 0; k < count && !found; ++k) {
      if (theirs[static_cast<std::size_t>(k)] != hashes_[static_cast<std::size_t>(mine)]) continue;
      found = true;
      for (int i = 0; i < natoms_ && found; ++i) found = column[i] == atmperm[k + kMaxOps * i];
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace corvin
