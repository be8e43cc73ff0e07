// The operations of the tetrahedral group Td, generated from the C3v subgroup about z by turning
// it onto the other three three-fold axes, then the half turns with their S4 about the bisectors.
#include <array>
#include <cmath>
#include <utility>

#include "export.h"
#include "symmetry/operations/operation_list.h"
#include "symmetry/operations/operation_matrices.h"
#include "symmetry/operations/operation_table.h"
#include "symmetry/operations/operations.h"
#include "symmetry/partners/partner_checker.h"

namespace {

using namespace corvin::opmat;
using corvin::Mat3;
using corvin::Vec3;

constexpr Vec3 kAxisX = {1, 0, 0};
constexpr Vec3 kAxisY = {0, 1, 0};
constexpr Vec3 kAxisZ = {0, 0, 1};

// k m k^-1
Mat3 conjugate(const Mat3& k, const Mat3& m, const Mat3& kInverse) { return product(k, m, kInverse); }

void flipX(int natoms, double* xyz, double* R) {
  for (int a = 0; a < natoms; ++a) xyz[3 * a] = -xyz[3 * a];
  for (int c = 0; c < 3; ++c) R[3 * c] = -R[3 * c];
}

// Flips the molecule so that an atom on the z axis lies at positive z and an atom of the xz plane
// below the xy plane lies at negative x; R follows every flip. Later hits flip again.
void flipByAtoms(int natoms, double* xyz, double* R, double tol) {
  for (int i = 0; i < natoms; ++i) {
    const double x = xyz[3 * i];
    const double y = xyz[3 * i + 1];
    const double* z = &xyz[3 * i + 2];
    if (std::fabs(x) < tol && std::fabs(y) < tol && *z < 0 && std::fabs(*z) > tol) {
      for (int a = 0; a < natoms; ++a) xyz[3 * a + 2] = -xyz[3 * a + 2];
      for (int c = 0; c < 3; ++c) R[2 + 3 * c] = -R[2 + 3 * c];
    }
    if (x > 0 && std::fabs(x) > tol && std::fabs(y) < tol && *z < 0 && std::fabs(*z) > tol) flipX(natoms, xyz, R);
  }
}

// Whether registering m would give every atom a partner, with the x of every atom negated first
// when mirrored (the images compared exactly as registration compares them, under symtol).
bool everyAtomHasPartner(corvin::PartnerChecker& checker, int natoms, const int* types, const double* xyz,
                         const Mat3& m, bool mirrored) {
  const double sign = mirrored ? -1.0 : 1.0;
  return checker.everyImageHasPartner(natoms, types, xyz, corvin::symtol, [&](const double* v) {
    const double x[3] = {sign * v[0], v[1], v[2]};
    Vec3 to;
    corvin::applyTransposed(m.data(), x, to.data());
    to[0] *= sign;
    return to;
  });
}

// The frame of the generated operations: a three-fold axis along z, the xz plane a mirror and the
// second three-fold axis in the xz plane tilted from z towards +x by the tetrahedral angle. The
// flips by atoms give a molecule with its first two properties either that frame or its mirror
// image in the yz plane, depending on the order of its atoms (the last atom that calls for a flip
// decides). Where the tilted axis fails and would hold after negating x, x is negated: then the
// operations found are the same whatever the order of the atoms.
void normaliseSigns(int natoms, const int* types, double* xyz, double* R, double tol, const Mat3& tiltedTurn) {
  flipByAtoms(natoms, xyz, R, tol);
  corvin::SearchScope search;
  if (!everyAtomHasPartner(search.checker(), natoms, types, xyz, tiltedTurn, false) &&
      everyAtomHasPartner(search.checker(), natoms, types, xyz, tiltedTurn, true)) {
    flipX(natoms, xyz, R);
  }
}

}  // namespace

CORVIN_EXPORT void tetra_(const int* natoms, const int* types, double* xyz, double* R, int* nop, int* atmperm,
                          double* symops, const double* tol) {
  using corvin::kMaxOps;
  using corvin::kTetrahedralCandidates;
  if (*nop < 0 || *nop > kMaxOps - kTetrahedralCandidates) return;
  // C3v about z: the two turns and the three planes through z.
  const Mat3 turn = rotation(kTwoThirdsPi, kAxisZ);
  const Mat3 turnBack = rotation(-kTwoThirdsPi, kAxisZ);
  // z tilted by the tetrahedral angle towards x: the second three-fold axis.
  const Mat3 tilt = rotation(kTetrahedralAngle, kAxisY);
  const Mat3 untilt = rotation(-kTetrahedralAngle, kAxisY);
  normaliseSigns(*natoms, types, xyz, R, *tol, conjugate(tilt, turn, untilt));
  const corvin::OperationList list(nop, natoms, types, xyz, atmperm, symops);

  const std::array<Mat3, 5> axial = {turn, turnBack, kSigmaXZ, product(turn, kSigmaXZ, turnBack),
                                     product(turnBack, kSigmaXZ, turn)};
  // Half turn about x and its two S4.
  const std::array<Mat3, 3> halfTurns = {rotation(kPi, kAxisX), product(rotation(kHalfPi, kAxisX), kSigmaYZ),
                                         product(rotation(-kHalfPi, kAxisX), kSigmaYZ)};

  for (int k = 0; k < 5; ++k) {
    if (k < 3)
      list.add(axial[k]);
    else
      list.addUnique(axial[k]);
  }

  // The C3v about each of the other three-fold axes: the tilted z, then turned about z by -2pi/3
  // and +2pi/3. Its turns are new, its planes may repeat.
  const std::array<std::pair<Mat3, Mat3>, 3> tilts = {{
      {tilt, untilt},
      {product(turnBack, tilt), product(untilt, turn)},
      {product(turn, tilt), product(untilt, turnBack)},
  }};
  for (const auto& [k, kInverse] : tilts) {
    for (int m = 0; m < 5; ++m) {
      const Mat3 candidate = conjugate(k, axial[m], kInverse);
      if (m < 2)
        list.add(candidate);
      else
        list.addUnique(candidate);
    }
  }

  // The half turns with their S4 about the three two-fold axes, which bisect pairs of three-fold axes.
  const Mat3 halfTilt = rotation(kHalfTetrahedralAngle, kAxisY);
  const Mat3 halfUntilt = rotation(-kHalfTetrahedralAngle, kAxisY);
  const std::array<std::pair<Mat3, Mat3>, 3> bisectors = {{
      {halfTilt, halfUntilt},
      {product(turnBack, halfTilt), product(halfUntilt, turn)},
      {product(turn, halfTilt), product(halfUntilt, turnBack)},
  }};
  for (const auto& [w, wInverse] : bisectors)
    for (const Mat3& y : halfTurns) list.add(conjugate(w, y, wInverse));
}
