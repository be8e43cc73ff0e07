// Test support: the operation list and permutation table of a fixture molecule as the library's
// operation builder makes them in the molecule's standard frame, and the same operations seen in a
// turned frame.
#pragma once

#include <vector>

#include "support/colmajor.h"
#include "support/molecules.h"

namespace corvin::test {

struct MoleculeOperations {
  int nops = 0;
  std::vector<int> atmperm = std::vector<int>(48);  // 48 x N, 1-based images
  std::vector<double> symops = std::vector<double>(9 * 48);
  std::vector<double> xyz;  // the coordinates the list was built on

  const double* op(int k) const { return symops.data() + 9 * (k - 1); }  // k from 1
  int image(int k, int atom) const { return atmperm[(k - 1) + 48 * (atom - 1)]; }
  colmajor::Vec3 position(int atom) const {
    return {xyz[3 * (atom - 1)], xyz[3 * (atom - 1) + 1], xyz[3 * (atom - 1) + 2]};
  }
};

// The operations of m's own group code and order as genops_ lists them, in m's own frame. A Td
// molecule (twofold axes along x, y, z) is turned for the generator into the frame it expects and
// its operations turned back.
MoleculeOperations operationsOf(const Molecule& m, double tol = 1e-4);

// The operations for the molecule turned by `turn` (acting on column vectors): M -> turn M turn^T;
// coordinates turned alike, permutations unchanged.
MoleculeOperations turned(const MoleculeOperations& ops, const colmajor::Mat3& turn);

}  // namespace corvin::test
