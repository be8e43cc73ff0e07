// The operation list of each point group, member by member in the group's fixed order. Angles are
// running sums of a per-block step, so the k-th member carries exactly the rounding of k additions.
#include <cmath>

#include "symmetry/conventions.h"
#include "symmetry/operation_list.h"
#include "symmetry/operation_matrices.h"
#include "symmetry/operations.h"

namespace corvin {
namespace {

using namespace opmat;

constexpr Vec3 kAxisX = {1, 0, 0};
constexpr Vec3 kAxisZ = {0, 0, 1};
constexpr std::array<Vec3, 4> kBodyDiagonals = {{{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}}};

// R_z(t) m R_z(-t): m turned about z by t.
Mat3 turnedAboutZ(double t, const Mat3& m) { return product(rotation(t, kAxisZ), m, rotation(-t, kAxisZ)); }

// E plus the first of the planes xz, yz, xy that gives every atom a partner; xy stays regardless.
void addFirstMirror(const OperationList& list) {
  list.add(kSigmaXZ);
  if (list.lastIsComplete()) return;
  list.dropLast();
  list.add(kSigmaYZ);
  if (list.lastIsComplete()) return;
  list.dropLast();
  list.add(kSigmaXY);
}

// Rotations about z by k 2pi/n for k = 1..n-1; for the dihedral codes then the n half turns about
// (cos k pi/n, sin k pi/n, 0).
void addAxialRotations(const OperationList& list, int n, bool dihedral) {
  const double order = n;
  if (n > 1) {
    const double step = kTwoPi / order;
    double t = 0;
    for (int k = 1; k <= n - 1; ++k) {
      t += step;
      list.add(rotation(t, kAxisZ));
    }
  }
  if (dihedral && n > 0) {
    const double step = kPi / order;
    double t = 0;
    for (int k = 1; k <= n; ++k) {
      t += step;
      list.add(rotation(kPi, {std::cos(t), std::sin(t), 0}));
    }
  }
}

// The n planes through z: sigma(xz) turned by k pi/n, k = 1..n.
void addVerticalPlanes(const OperationList& list, int n) {
  if (n < 1) return;
  const double step = kPi / static_cast<double>(n);
  double t = 0;
  for (int k = 1; k <= n; ++k) {
    t += step;
    list.add(turnedAboutZ(t, kSigmaXZ));
  }
}

// sigma(xy), then sigma(xy) R_z(k 2pi/n) for k = 1..n-1.
void addHorizontalPlane(const OperationList& list, int n) {
  list.add(kSigmaXY);
  if (n < 2) return;
  const double step = kTwoPi / static_cast<double>(n);
  double t = 0;
  for (int k = 1; k <= n - 1; ++k) {
    t += step;
    list.add(product(kSigmaXY, rotation(t, kAxisZ)));
  }
}

// The n diagonal planes: sigma(yz) turned by t0 + (k-1) pi/n, t0 = pi/(2n) for even n, else 0.
void addDiagonalPlanes(const OperationList& list, int n) {
  if (n < 1) return;
  const double step = kPi / static_cast<double>(n);
  double t = n % 2 == 0 ? step * 0.5 : 0.0;
  for (int k = 1; k <= n; ++k) {
    list.add(turnedAboutZ(t, kSigmaYZ));
    t += step;
  }
}

// The improper rotations sigma(xy) R_z((2k-1) pi/n), k = 1..n, each kept only when new.
void addOddImproperRotations(const OperationList& list, int n) {
  if (n < 1) return;
  const double step = kTwoPi / static_cast<double>(n);
  double t = step * -0.5;
  for (int k = 1; k <= n; ++k) {
    t += step;
    list.addUnique(product(kSigmaXY, rotation(t, kAxisZ)));
  }
}

// Per body diagonal u: the two three-fold rotations by 2pi/3 and 4pi/3 and, with improper, the
// six-fold improper rotations R_u(pi/3) G_u and R_u(5pi/3) G_u, G_u the plane perpendicular to u.
void addBodyDiagonals(const OperationList& list, bool improper) {
  for (const Vec3& diagonal : kBodyDiagonals) {
    Vec3 u = diagonal;
    int ok = 0;
    unitvec_(u.data(), &ok);
    if (ok < 0) continue;
    Vec3 w{};
    ucross_(w.data(), kAxisX.data(), u.data());
    const Mat3 plane = product(rotation(kDiagonalAngle, w), kSigmaYZ, rotation(-kDiagonalAngle, w));
    double t = 0;
    for (int l = 1; l <= 5; ++l) {
      t += kThirdPi;
      if (l == 2 || l == 4) {
        list.add(rotation(t, u));
      } else if ((l == 1 || l == 5) && improper) {
        list.add(product(rotation(t, u), plane));
      }
    }
  }
}

void addTetrahedralWithInversion(const OperationList& list) {
  list.add(kInversion);
  for (int axis = 0; axis < 3; ++axis) {
    list.add(rotation(kPi, kAxes[axis]));
    list.add(axisReflection(axis));
  }
  addBodyDiagonals(list, true);
}

// "O  " and "OH ": per coordinate axis the turns by k 2pi/n with their products with the axis
// plane, the two face-diagonal half turns and (full group) the axis plane and the two diagonal
// planes through the axis; then the body diagonals.
void addOctahedral(const OperationList& list, int n, bool full) {
  if (full) list.add(kInversion);
  for (int axis = 0; axis < 3; ++axis) {
    const Vec3& e = kAxes[axis];
    const Mat3 plane = axisReflection(axis);
    if (n > 1) {
      const double step = kTwoPi / static_cast<double>(n);
      double t = 0;
      for (int k = 1; k <= n - 1; ++k) {
        t += step;
        const Mat3 turn = rotation(t, e);
        list.add(turn);
        // In the full group the plane times the half turn would repeat the inversion.
        if (!(full && k == 2)) list.addUnique(product(plane, turn));
      }
    }
    if (full) list.add(plane);

    Vec3 v = {1, 1, 1};
    v[axis] = 0;
    int ok = 0;
    unitvec_(v.data(), &ok);
    list.add(rotation(kPi, v));
    const int other = axis == 0 ? 1 : 0;  // first component that is not the axis
    v[other] = -v[other];
    list.add(rotation(kPi, v));

    if (full) {
      const Mat3 nextPlane = axisReflection((axis + 1) % 3);
      Mat3 a = rotation(kQuarterPi, e);
      list.add(product(transposed(a), nextPlane, a));
      a = rotation(-kQuarterPi, e);
      list.add(product(transposed(a), nextPlane, a));
    }
  }
  addBodyDiagonals(list, full);
}

}  // namespace

bool genops_(const char* grp, const int* n, const int* natoms, const int* types, double* xyz, double* R,
             int* nop, int* atmperm, double* symops, const double* tol, int /*grp_len*/,
             PermutationMemory* memory, BrokenColumnStop* stop) {
  symtol = *tol;
  *nop = 1;
  for (int i = 0; i < 9; ++i) symops[i] = opmat::kIdentity[static_cast<std::size_t>(i)];
  for (int i = 0; i < *natoms; ++i) atmperm[kMaxOps * i] = i + 1;
  if (!operationListFits(grp, *n)) return false;

  const OperationList list(nop, natoms, types, xyz, atmperm, symops, memory, stop);
  const auto is = [grp](const char* code) { return sameGroup(grp, code); };
  const bool axial = (grp[0] == 'C' || grp[0] == 'D') && grp[1] == 'N';  // "CN*" and "DN*"
  const bool dihedral = grp[0] == 'D' && grp[1] == 'N';
  const int order = *n;

  if (is(group::CS)) addFirstMirror(list);
  if (is(group::CI)) list.add(kInversion);
  if (axial || is(group::S2N)) addAxialRotations(list, order, dihedral);
  if (is(group::CNV) || is(group::DNH)) addVerticalPlanes(list, order);
  if (is(group::CNH) || is(group::DNH)) addHorizontalPlane(list, order);
  if (is(group::DND)) addDiagonalPlanes(list, order);
  if (is(group::DND) || is(group::S2N)) addOddImproperRotations(list, order);
  if (is(group::CIV)) {
    list.add(rotation(0.0, kAxisZ));
    list.add(rotation(kHalfPi, kAxisZ));
    list.add(kSigmaYZ);
    list.add(kSigmaXZ);
  }
  if (is(group::DIH)) {
    list.add(kSigmaYZ);
    list.add(kSigmaXZ);
    list.add(kInversion);
    list.add(kSigmaXY);
  }
  if (is(group::KH)) *nop = 1;
  if (is(group::TD)) tetra_(natoms, types, xyz, R, nop, atmperm, symops, &symtol);
  if (is(group::TH)) addTetrahedralWithInversion(list);
  if (grp[0] == 'O') addOctahedral(list, order, grp[1] == 'H');  // "O  " and "OH "
  return true;
}

}  // namespace corvin
