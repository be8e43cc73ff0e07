// Operation lists as the library's operation builder makes them, for a molecule of each group:
// the orbit of one general point under the group that a few textbook generators span.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "irreps.h"
#include "symmetry/operations/group_operations.h"
#include "symmetry/operations/operations.h"

namespace corvin::derive {

inline Mat3 diagonal(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

// The rotation by t about z, and about y, for column vectors.
inline Mat3 turnZ(double t) { return {std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0, 0, 0, 1}; }
inline Mat3 turnY(double t) { return {std::cos(t), 0, -std::sin(t), 0, 1, 0, std::sin(t), 0, std::cos(t)}; }

// Every product of the generators, each element once.
inline std::vector<Mat3> closure(const std::vector<Mat3>& generators) {
  std::vector<Mat3> group = {diagonal(1, 1, 1)};
  for (std::size_t i = 0; i < group.size(); ++i)
    for (const Mat3& g : generators) {
      const Mat3 p = product(g, group[i]);
      bool known = false;
      for (const Mat3& h : group) known = known || sameMatrix(h, p, 1e-9);
      if (!known) group.push_back(p);
      if (group.size() > 200) return group;  // generators that span no finite group
    }
  return group;
}

// The generators of each axial group about z, with the two-fold axes and planes through x, and
// of Td with a three-fold axis along z, sigma(xz) and a second three-fold axis in the xz plane at
// arccos(1/3) from z.
inline std::vector<Mat3> generatorsOf(const std::string& code, int n) {
  const double pi = std::acos(-1.0);
  const Mat3 cn = turnZ(2 * pi / n);
  const Mat3 c2x = diagonal(1, -1, -1);
  const Mat3 sxz = diagonal(1, -1, 1);
  const Mat3 sh = diagonal(1, 1, -1);
  const Mat3 s2n = product(sh, turnZ(pi / n));
  if (code == "CS ") return {sxz};
  if (code == "CI ") return {diagonal(-1, -1, -1)};
  if (code == "CN ") return {cn};
  if (code == "CNV") return {cn, sxz};
  if (code == "CNH") return {cn, sh};
  if (code == "DN ") return {cn, c2x};
  if (code == "DNH") return {cn, c2x, sh};
  if (code == "DND") return {s2n, c2x};
  if (code == "S2N") return {s2n};
  if (code == "TD ") {
    const Mat3 c3 = turnZ(2 * pi / 3);
    const Mat3 k = turnY(std::acos(1.0 / 3.0));
    return {c3, sxz, product(product(k, c3), transpose(k))};
  }
  return {};
}

struct Molecule {
  std::vector<double> xyz;
  std::vector<int> types;
  int count() const { return static_cast<int>(types.size()); }
};

// A molecule of the group: the orbit of a point on no symmetry element, or a linear molecule
// along z for the linear groups.
inline Molecule moleculeOf(const std::string& code, int n) {
  Molecule mol;
  if (code == "CIV") {
    mol.xyz = {0, 0, -0.56, 0, 0, 0.56};
    mol.types = {6, 8};
    return mol;
  }
  if (code == "DIH") {
    mol.xyz = {0, 0, -1.16, 0, 0, 0, 0, 0, 1.16};
    mol.types = {8, 6, 8};
    return mol;
  }
  const double p[3] = {0.8317, 0.3191, 0.4733};
  for (const Mat3& g : closure(generatorsOf(code, n))) {
    for (int i = 1; i <= 3; ++i) mol.xyz.push_back(at(g, i, 1) * p[0] + at(g, i, 2) * p[1] + at(g, i, 3) * p[2]);
    mol.types.push_back(6);
  }
  return mol;
}

// The operation list of the builder for the molecule of the group (atom permutation columns
// with a 0 would mean the molecule lacks the symmetry; the caller checks that through the count).
inline std::vector<Mat3> operationList(const std::string& code, int n, bool* complete = nullptr) {
  Molecule mol = moleculeOf(code, n);
  const int atoms = mol.count();
  std::vector<int> atmperm(48 * static_cast<std::size_t>(atoms > 0 ? atoms : 1));
  std::vector<double> symops(9 * 48);
  double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int nop = 0;
  const double tol = 1e-6;
  genops_(code.c_str(), &n, &atoms, mol.types.data(), mol.xyz.data(), r, &nop, atmperm.data(), symops.data(),
          &tol, 3);
  std::vector<Mat3> ops;
  bool full = true;
  for (int k = 0; k < nop; ++k) {
    Mat3 m;
    for (int e = 0; e < 9; ++e) m[e] = symops[9 * k + e];
    ops.push_back(m);
    for (int i = 0; i < atoms; ++i) full = full && atmperm[k + 48 * i] != 0;
  }
  if (complete) *complete = full;
  return ops;
}

}  // namespace corvin::derive
