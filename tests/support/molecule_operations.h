// Test support: the point group, operation list and permutation table of a molecule as the
// library's symmetry search finds them, expressed in the molecule's own frame, and the same
// operations seen in a turned frame.
#pragma once

#include <string>
#include <vector>

#include "support/colmajor.h"
#include "support/molecules.h"

namespace corvin::test {

struct MoleculeOperations {
  std::string grp;  // the group code found, three characters
  int norder = 0;
  int nops = 0;
  std::vector<int> atmperm = std::vector<int>(48);  // 48 x N, 1-based images
  std::vector<double> symops = std::vector<double>(9 * 48);
  std::vector<double> xyz;  // the molecule in the frame of the operations

  const double* op(int k) const { return symops.data() + 9 * (k - 1); }  // k from 1
  int image(int k, int atom) const { return atmperm[(k - 1) + 48 * (atom - 1)]; }
  colmajor::Vec3 position(int atom) const {
    return {xyz[3 * (atom - 1)], xyz[3 * (atom - 1) + 1], xyz[3 * (atom - 1) + 2]};
  }
};

// symtry_ on m: the list in the library's order, each operation M of the standard orientation
// returned to m's frame as R^T M R, the coordinates as m's with the centroid at the origin.
MoleculeOperations operationsOf(const Molecule& m, double tol = 1e-4);

// The operations for the molecule turned by `turn` (acting on column vectors): M -> turn M turn^T;
// coordinates turned alike, permutations unchanged.
MoleculeOperations turned(const MoleculeOperations& ops, const colmajor::Mat3& turn);

}  // namespace corvin::test
