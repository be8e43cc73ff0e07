#include "support/molecule_operations.h"

#include "symmetry/operations.h"

namespace corvin::test {

namespace {

// The frame the tetrahedral generator expects of a molecule whose twofold axes lie along x, y, z:
// the threefold axis (1, 1, 1) as z and the mirror plane x = y as the xz plane. Rows are the new axes.
colmajor::Mat3 threefoldFrame() {
  using namespace colmajor;
  const Vec3 z = normalized({1, 1, 1}), x = normalized({1, 1, -2}), y = cross(z, x);
  return {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
}

}  // namespace

MoleculeOperations operationsOf(const Molecule& m, double tol) {
  using namespace colmajor;
  const bool tetrahedral = m.group == "TD ";
  const Mat3 frame = tetrahedral ? threefoldFrame() : identity3();
  MoleculeOperations out = turned(MoleculeOperations{0, {}, {}, m.xyz}, frame);
  out.atmperm.assign(48 * static_cast<std::size_t>(m.atoms()), 0);
  out.symops.assign(9 * 48, 0.0);
  Mat3 r = identity3();
  const int n = m.order, natoms = m.atoms();
  genops_(m.group.c_str(), &n, &natoms, m.types.data(), out.xyz.data(), r.data(), &out.nops, out.atmperm.data(),
          out.symops.data(), &tol, 3);
  // The generator may have turned the molecule further (r); hand everything back in m's frame.
  return turned(out, transpose(multiply(r, frame)));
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
