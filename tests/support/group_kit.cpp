/*
 * Generates a finite symmetry group from a few matrices, spreads seed atoms into a molecule with
 * that symmetry, and tabulates the operations and the atom permutations they cause. The operation
 * list from closure feeds the other functions, and both tables index operations by their place in
 * it, so they match only when built from the same list.
 */
#include "support/group_kit.h"

#include <cmath>

namespace corvin::test::groupkit {
namespace {

bool close(const Mat3& a, const Mat3& b) {
  for (int i = 0; i < 9; ++i) {
    if (std::fabs(a[i] - b[i]) > 1e-9) return false;
  }
  return true;
}

}  // namespace

Mat3 rotation(Vec3 axis, double angle) { return colmajor::rodrigues(angle, colmajor::normalized(axis)); }

Mat3 reflection(Vec3 normal) { return colmajor::reflection(colmajor::normalized(normal)); }

Mat3 inversion() { return {-1, 0, 0, 0, -1, 0, 0, 0, -1}; }

// Rotates first, then reflects through the plane perpendicular to the axis; an angle of pi gives
// the inversion.
Mat3 improper(Vec3 axis, double angle) { return multiply(reflection(axis), rotation(axis, angle)); }

std::vector<Mat3> closure(const std::vector<Mat3>& generators) {
  std::vector<Mat3> group{identity3()};
  // The group grows during this loop, so its size is read again each pass. It ends only if the
  // generators span a finite group: one quarter turn gives four elements, the fourth product being
  // the identity again.
  for (std::size_t i = 0; i < group.size(); ++i) {
    for (const Mat3& g : generators) {
      const Mat3 p = multiply(g, group[i]);
      bool known = false;
      for (const Mat3& h : group) known = known || close(h, p);
      if (!known) group.push_back(p);
    }
  }
  return group;
}

Molecule orbitMolecule(const std::vector<Mat3>& ops, const std::vector<Atom>& seeds) {
  Molecule m;
  for (const Atom& seed : seeds) {
    const std::size_t first = m.types.size();
    m.orbitStarts.push_back(static_cast<int>(first));
    for (const Mat3& op : ops) {
      const Vec3 p = apply(op, seed.position);
      bool known = false;
      // Searching from first merges duplicates within one orbit only. A seed lying on a symmetry
      // element therefore adds fewer atoms than there are operations.
      for (std::size_t i = first; i < m.types.size() && !known; ++i) {
        known = std::fabs(m.xyz[3 * i] - p[0]) + std::fabs(m.xyz[3 * i + 1] - p[1]) +
                    std::fabs(m.xyz[3 * i + 2] - p[2]) < 1e-9;
      }
      if (known) continue;
      m.xyz.insert(m.xyz.end(), p.begin(), p.end());
      m.types.push_back(seed.type);
    }
  }
  return m;
}

std::vector<int> permutationTable(const std::vector<Mat3>& ops, const Molecule& m, double tol) {
  const int n = m.size();
  // Each atom owns 48 consecutive slots, so ops may hold at most 48 entries. Operation 1 on atom
  // 2, both 0-based, is at 97; values are 1-based, and 0 means no atom of the same type was within
  // tol.
  std::vector<int> perm(static_cast<std::size_t>(48 * n), 0);
  for (std::size_t k = 0; k < ops.size(); ++k) {
    for (int i = 0; i < n; ++i) {
      const Vec3 p = apply(ops[k], {m.xyz[3 * i], m.xyz[3 * i + 1], m.xyz[3 * i + 2]});
      for (int j = 0; j < n; ++j) {
        const double d = std::fabs(m.xyz[3 * j] - p[0]) + std::fabs(m.xyz[3 * j + 1] - p[1]) +
                         std::fabs(m.xyz[3 * j + 2] - p[2]);
        if (d < tol && m.types[j] == m.types[i]) {
          perm[k + 48 * static_cast<std::size_t>(i)] = j + 1;
          break;
        }
      }
    }
  }
  return perm;
}

std::vector<double> symopsArray(const std::vector<Mat3>& ops) {
  std::vector<double> out(9 * 48, 0.0);
  for (std::size_t k = 0; k < ops.size(); ++k) {
    for (int r = 0; r < 3; ++r) {
      // For k = 1, r = 0, c = 1 this sets out[12] from ops[1][1].
      for (int c = 0; c < 3; ++c) out[9 * k + r + 3 * c] = ops[k][c + 3 * r];  // transposed
    }
  }
  return out;
}

}  // namespace corvin::test::groupkit
