// Registration of one operation with its atom images, the duplicate test, and the size of each
// group's list.
#include "symmetry/operations/operations.h"

#include <algorithm>

#include "export.h"
#include "symmetry/primitives/conventions.h"
#include "symmetry/operations/group_operations.h"
#include "symmetry/operations/operation_list.h"
#include "vec3.h"

namespace corvin {

// Registers a single operation through a temporary OperationList, tests whether the newest column
// of the permutation table repeats an earlier one, and gives group sizes. The duplicate test looks
// only at the last counted operation, so it has to follow each registration before the next one.
void registerOperation(int* nop, const double* M, const int* natoms, const int* types, const double* xyz,
                       int* atmperm, double* symops) {
  Mat3 m{};
  std::copy(M, M + 9, m.begin());  // M may be a place of symops itself
  const OperationList list(nop, natoms, types, xyz, atmperm, symops);
  list.add(m);
}

}  // namespace corvin

CORVIN_EXPORT void chkatm_(int* nop, const double* M, const int* natoms, const int* types, const double* xyz,
                           int* atmperm, double* symops) {
  corvin::registerOperation(nop, M, natoms, types, xyz, atmperm, symops);
}

namespace corvin {

// Returns 0 for a repeat and -1 otherwise. Atom images are compared, not matrices, so different
// matrices that move the atoms alike count as repeats.
int newop_(const int* nop, const int* natoms, const int* atmperm) {
  const int k = *nop;
  if (k <= 1) return -1;
  // The table has 48 places per atom; a larger k would read the next atom's entries.
  if (k > kMaxOps) return 0;
  const int n = *natoms;
  for (int earlier = 1; earlier < k; ++earlier) {
    if (n <= 0) return 0;
    bool same = true;
    for (int i = 0; i < n && same; ++i)
      same = atmperm[(earlier - 1) + kMaxOps * i] == atmperm[(k - 1) + kMaxOps * i];
    if (same) return 0;
  }
  return -1;
}

// Codes without a branch here give 0.
int groupOrder(const char* grp, int n) {
  const auto is = [grp](const char* code) { return sameGroup(grp, code); };
  if (is(group::C1) || is(group::KH)) return 1;
  if (is(group::CS) || is(group::CI)) return 2;
  if (is(group::CN)) return n;
  if (is(group::CNV) || is(group::CNH) || is(group::S2N) || is(group::DN)) return 2 * n;
  if (is(group::DNH) || is(group::DND)) return 4 * n;
  if (is(group::TD) || is(group::TH) || is(group::O)) return 24;
  if (is(group::OH)) return 48;
  return 0;
}

// The bound includes candidates dropped later: "O  " with n = 4 needs 1 + 3 * 8 + 8 = 33 places,
// though its order is 24.
bool operationListFits(const char* grp, int n) { return operationListBound(grp, n) <= kMaxOps; }

}  // namespace corvin
