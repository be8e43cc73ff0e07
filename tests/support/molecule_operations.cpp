/*
 * Runs the library's symmetry search on a molecule and carries the operations and coordinates it
 * returns from the standard orientation back to the input axes. The way back is itself a call to
 * turned, with the inverse of the rotation found.
 */
#include "support/molecule_operations.h"

#include "corvin/symmetry.h"

namespace corvin::test {

MoleculeOperations operationsOf(const Molecule& m, double tol) {
  using namespace colmajor;
  MoleculeOperations out;
  const int natoms = m.atoms(), on = 1;
  out.xyz.assign(m.xyz.size(), 0.0);
  out.atmperm.assign(48 * static_cast<std::size_t>(natoms), 0);
  char grp[4] = "   ";
  Mat3 r = identity3();
  symtry_(&natoms, m.types.data(), m.xyz.data(), grp, &out.norder, out.xyz.data(), r.data(), &out.nops,
          out.atmperm.data(), out.symops.data(), &tol, &on, &on, 3);
  out.grp.assign(grp, 3);
  return turned(out, transpose(r));
}

MoleculeOperations turned(const MoleculeOperations& ops, const colmajor::Mat3& turn) {
  using namespace colmajor;
  // The copy keeps the group code, the counts and the permutations, which do not depend on the
  // frame; matrices beyond nops stay as they were.
  MoleculeOperations out = ops;
  for (int k = 1; k <= ops.nops; ++k) {
    Mat3 m{};
    for (int i = 0; i < 9; ++i) m[i] = ops.op(k)[i];
    const Mat3 t = multiply(multiply(turn, m), transpose(turn));
    for (int i = 0; i < 9; ++i) out.symops[9 * (k - 1) + i] = t[i];
  }
  for (std::size_t a = 0; a + 2 < ops.xyz.size(); a += 3) {
    const Vec3 y = apply(turn, {ops.xyz[a], ops.xyz[a + 1], ops.xyz[a + 2]});
    for (int i = 0; i < 3; ++i) out.xyz[a + i] = y[i];
  }
  return out;
}

}  // namespace corvin::test
