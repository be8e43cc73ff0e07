#include "support/molecule_operations.h"

#include "symmetry/operations.h"

namespace corvin::test {

MoleculeOperations operationsOf(const Molecule& m, double tol) {
  MoleculeOperations out;
  out.xyz = m.xyz;
  out.atmperm.assign(48 * static_cast<std::size_t>(m.atoms()), 0);
  colmajor::Mat3 r = colmajor::identity3();
  const int n = m.order, natoms = m.atoms();
  genops_(m.group.c_str(), &n, &natoms, m.types.data(), out.xyz.data(), r.data(), &out.nops, out.atmperm.data(),
          out.symops.data(), &tol, 3);
  return out;
}

MoleculeOperations turned(const MoleculeOperations& ops, const colmajor::Mat3& turn) {
  using namespace colmajor;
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
