// Access to the operation list symops (3 x 3 x 48 doubles, column-major) and the permutation table
// atmperm (48 ints per atom, 1-based atom numbers, 0 for no partner).
#pragma once

namespace corvin {

// Places in every operation list.
inline constexpr int kMaxOps = 48;

// The image atom (1-based, 0 for none) of 1-based atom `atom` under 1-based operation `op`.
inline int permEntry(const int* atmperm, int op, int atom) { return atmperm[(op - 1) + kMaxOps * (atom - 1)]; }

// The matrix of 1-based operation `op`.
inline const double* opMatrix(const double* symops, int op) { return symops + 9 * (op - 1); }

// out := M^T v, the image of v under an operation (x' = M^T x), summed in row order.
inline void applyTransposed(const double* m, const double* v, double* out) {
  for (int j = 0; j < 3; ++j) out[j] = m[3 * j] * v[0] + m[3 * j + 1] * v[1] + m[3 * j + 2] * v[2];
}

// True when nops lies in 0..48 and every entry of the first nops rows lies in 0..natoms.
inline bool isValidPermutationTable(int natoms, int nops, const int* atmperm) {
  if (nops > kMaxOps) return false;
  for (int i = 1; i <= natoms; ++i) {
    for (int k = 1; k <= nops; ++k) {
      const int b = permEntry(atmperm, k, i);
      if (b < 0 || b > natoms) return false;
    }
  }
  return true;
}

}  // namespace corvin
