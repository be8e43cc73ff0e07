// Test support: point-group operations built from geometry (rotations, reflections, closure of
// generators), molecules generated as orbits of seed atoms, and the permutation table found by
// matching positions. Independent of the library's own symmetry routines.
#pragma once

#include <array>
#include <vector>

#include "support/colmajor.h"

namespace corvin::test::groupkit {

// 3 x 3 matrices column-major, acting on column vectors: x' = A x.
using colmajor::apply;
using colmajor::identity3;
using colmajor::Mat3;
using colmajor::multiply;
using colmajor::Vec3;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// Turn by angle about axis (any length); reflection through the plane normal to normal (any length).
Mat3 rotation(Vec3 axis, double angle);
Mat3 reflection(Vec3 normal);
Mat3 inversion();
Mat3 improper(Vec3 axis, double angle);

// Every product of the generators, the identity first, then in order of discovery.
std::vector<Mat3> closure(const std::vector<Mat3>& generators);

struct Atom {
  int type;
  Vec3 position;
};

// The distinct images of every seed under every operation, seed by seed.
struct Molecule {
  std::vector<double> xyz;  // 3 x N column-major
  std::vector<int> types;
  std::vector<int> orbitStarts;  // 0-based first atom of each seed's orbit
  int size() const { return static_cast<int>(types.size()); }
};
Molecule orbitMolecule(const std::vector<Mat3>& ops, const std::vector<Atom>& seeds);

// atmperm (48 x N, 1-based, 0 for no partner within tol) and symops (3 x 3 x 48 in the library's
// convention: the stored matrix is A^T, so that x' = M^T x).
std::vector<int> permutationTable(const std::vector<Mat3>& ops, const Molecule& m, double tol = 1e-6);
std::vector<double> symopsArray(const std::vector<Mat3>& ops);

}  // namespace corvin::test::groupkit
