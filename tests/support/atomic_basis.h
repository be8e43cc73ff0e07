// Test support: a minimal atom-centred basis on a molecule (s and p shells on heavy atoms, an s
// shell on hydrogen, optionally one d shell) and orbitals written into it from geometric objects:
// a p lobe is a direction, a d function a symmetric quadratic form x^T Q x.
#pragma once

#include <vector>

#include "corvin/symmetry.h"
#include "support/colmajor.h"

namespace corvin::test {

struct BasisOptions {
  bool spShells = false;  // heavy atoms carry one sp shell instead of an s and a pure p shell
  int dAtom = 0;          // 1-based atom carrying a d shell after its others, 0 for none
  bool sphericalD = false;
  std::vector<bool> bare;  // atoms (0-based) without any shell; missing entries carry shells
};

// Function numbers are 1-based; 0 means the atom has no such function.
struct AtomicBasis {
  std::vector<shellrec> shells;
  int nbf = 0;
  std::vector<int> first;  // first function of each atom
  std::vector<int> sFn;    // its s function
  std::vector<int> pFn;    // its px (then py, pz)
  std::vector<int> dFn;    // its first d function
  bool sphericalD = false;
};

AtomicBasis minimalBasis(const std::vector<int>& types, const BasisOptions& options = {});

// Coefficients of one orbital over the basis. Objects are given in the molecule's own frame and
// written turned by `turn` (column vectors), so the same orbital can be set up in any frame.
class OrbitalWriter {
 public:
  explicit OrbitalWriter(const AtomicBasis& basis, const colmajor::Mat3& turn = colmajor::identity3());
  OrbitalWriter& s(int atom, double c);
  OrbitalWriter& p(int atom, const colmajor::Vec3& lobe);
  OrbitalWriter& d(int atom, const colmajor::Mat3& form);  // form symmetric; traceless if spherical
  const std::vector<double>& coefficients() const { return coef_; }

 private:
  const AtomicBasis& basis_;
  colmajor::Mat3 turn_;
  std::vector<double> coef_;
};

// Quadratic forms of the five real d functions, d(z^2) = 2z^2 - x^2 - y^2 and d(x^2 - y^2) scaled to
// the same Frobenius norm as d(xy) = xy + yx.
colmajor::Mat3 dz2Form();
colmajor::Mat3 dx2y2Form();
colmajor::Mat3 productForm(int a, int b);  // x_a x_b + x_b x_a, 0-based axes, a != b

}  // namespace corvin::test
