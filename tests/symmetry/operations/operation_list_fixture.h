// Runs the operation builder on a molecule and exposes the list it built, with arrays sized exactly
// to the 48 places so that the sanitizer build catches any write past them; plus the few matrix
// helpers the operation tests need beyond the shared group kit.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "support/group_kit.h"
#include "support/linalg.h"
#include "symmetry/operations/group_operations.h"
#include "symmetry/operations/operations.h"
#include "symmetry/operations/orientation_tiebreak.h"

namespace corvin::test::oplist {

namespace gk = corvin::test::groupkit;
using gk::Mat3;
using gk::Vec3;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr Vec3 kX = {1, 0, 0}, kY = {0, 1, 0}, kZ = {0, 0, 1};

inline double trace(const Mat3& a) { return a[0] + a[4] + a[8]; }

inline bool same(const Mat3& a, const Mat3& b, double eps = 1e-9) {
  for (std::size_t i = 0; i < 9; ++i)
    if (std::fabs(a[i] - b[i]) > eps) return false;
  return true;
}

// 0-based place of m in list, -1 when absent.
inline int indexOf(const std::vector<Mat3>& list, const Mat3& m) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (same(list[i], m)) return static_cast<int>(i);
  return -1;
}

// Reflection in the vertical plane through z and the direction at azimuth `angle`.
inline Mat3 verticalMirror(double angle) { return gk::reflection({-std::sin(angle), std::cos(angle), 0}); }

// Unit bonds of a methane-like tetrahedron: one along +z, one in the xz plane at negative x.
inline std::vector<Vec3> methaneBonds() {
  const double r = std::sqrt(8.0) / 3, s = std::sqrt(2.0) / 3, t = std::sqrt(2.0 / 3.0);
  return {{0, 0, 1}, {-r, 0, -1.0 / 3}, {s, t, -1.0 / 3}, {s, -t, -1.0 / 3}};
}

// Td of that tetrahedron: the three-fold turn about z, the xz mirror, the turn about the second bond.
inline std::vector<Mat3> tetrahedralGenerators() {
  return {gk::rotation(kZ, 2 * kPi / 3), gk::reflection(kY), gk::rotation(methaneBonds()[1], 2 * kPi / 3)};
}

using Molecule = gk::Molecule;

// Two orbits of general points (types 6 and 1) under the group: every operation moves every atom,
// so the group acts faithfully and no two operations permute the atoms alike.
inline Molecule orbitMolecule(const std::vector<Mat3>& group) {
  return gk::orbitMolecule(group, {{6, {1.31, 0.47, 0.29}}, {1, {0.38, -1.12, 0.71}}});
}

inline Molecule molecule(std::vector<int> types, std::vector<double> xyz) {
  Molecule m;
  m.types = std::move(types);
  m.xyz = std::move(xyz);
  return m;
}

inline Vec3 position(const Molecule& m, int atom) {  // atom from 1
  const std::size_t i = static_cast<std::size_t>(3 * (atom - 1));
  return {m.xyz[i], m.xyz[i + 1], m.xyz[i + 2]};
}

struct BuiltList {
  bool fits = false;
  int nop = 0;
  std::vector<double> symops;
  std::vector<int> atmperm;
  Molecule molecule;  // as genops_ left it
  Mat3 R = gk::identity3();

  // Operation k (from 1) as stored, and as it acts on positions (x' = M^T x).
  Mat3 stored(int k) const {
    Mat3 m{};
    for (std::size_t i = 0; i < 9; ++i) m[i] = symops[static_cast<std::size_t>(9 * (k - 1)) + i];
    return m;
  }
  Mat3 action(int k) const { return transpose(stored(k)); }
  // Image (from 1, 0 for none) of atom a (from 1) under operation k.
  int image(int k, int a) const { return atmperm[static_cast<std::size_t>((k - 1) + kMaxOps * (a - 1))]; }
  bool complete(int k) const {
    for (int a = 1; a <= molecule.size(); ++a)
      if (image(k, a) == 0) return false;
    return true;
  }
};

inline BuiltList build(const char* code, int n, Molecule m, double tol = 1e-6) {
  BuiltList b;
  b.molecule = std::move(m);
  b.symops.assign(9 * kMaxOps, -7.0);
  b.atmperm.assign(static_cast<std::size_t>(kMaxOps * b.molecule.size()), -7);
  const int natoms = b.molecule.size();
  b.fits = genops_(code, &n, &natoms, b.molecule.types.data(), b.molecule.xyz.data(), b.R.data(), &b.nop,
                   b.atmperm.data(), b.symops.data(), &tol, 3);
  return b;
}

// Sets the process-wide comparison tolerance the way a search does: through the list builder.
inline void buildTolerance(double tol) { build("C1 ", 1, molecule({1}, {0, 0, 0}), tol); }

}  // namespace corvin::test::oplist
