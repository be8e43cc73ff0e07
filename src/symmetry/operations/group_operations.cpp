// The operation list of each point group, member by member in the group's fixed order, and the
// number of places each list takes. Angles are running sums of a per-block step, so the k-th member
// carries exactly the rounding of k additions.
#include "symmetry/operations/group_operations.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "symmetry/primitives/conventions.h"
#include "symmetry/operations/operation_list.h"
#include "symmetry/operations/operation_matrices.h"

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

// The blocks of members the lists are made of.
enum class Block {
  FirstMirror,
  Inversion,
  AxialRotations,
  VerticalPlanes,
  HorizontalPlane,
  DiagonalPlanes,
  OddImproperRotations,
  LinearAxis,    // "CIV"
  LinearCentre,  // "DIH"
  Tetrahedral,
  TetrahedralWithInversion,
  Octahedral,
};

// The blocks of the list of code grp, in the order genops_ registers them. "KH " has none: its list
// is the identity alone.
template <class Visit>
void forEachBlock(const char* grp, Visit visit) {
  const auto is = [grp](const char* code) { return sameGroup(grp, code); };
  if (is(group::CS)) visit(Block::FirstMirror);
  if (is(group::CI)) visit(Block::Inversion);
  if (isAxialFamily(grp) || is(group::S2N)) visit(Block::AxialRotations);
  if (is(group::CNV) || is(group::DNH)) visit(Block::VerticalPlanes);
  if (is(group::CNH) || is(group::DNH)) visit(Block::HorizontalPlane);
  if (is(group::DND)) visit(Block::DiagonalPlanes);
  if (is(group::DND) || is(group::S2N)) visit(Block::OddImproperRotations);
  if (is(group::CIV)) visit(Block::LinearAxis);
  if (is(group::DIH)) visit(Block::LinearCentre);
  if (is(group::TD)) visit(Block::Tetrahedral);
  if (is(group::TH)) visit(Block::TetrahedralWithInversion);
  if (isOctahedralFamily(grp)) visit(Block::Octahedral);
}

// The members a block registers for principal order n, counting those that a duplicate test (or
// the choice of the first mirror) drops again.
long long blockSize(Block block, const char* grp, int n) {
  const long long turns = std::max(n - 1, 0);  // members k = 1..n-1
  const long long members = std::max(n, 0);    // members k = 1..n
  switch (block) {
    case Block::FirstMirror:
    case Block::Inversion:
      return 1;
    case Block::AxialRotations:
      return turns + (isDihedralFamily(grp) ? members : 0);
    case Block::VerticalPlanes:
    case Block::DiagonalPlanes:
    case Block::OddImproperRotations:
      return members;
    case Block::HorizontalPlane:
      return 1 + turns;
    case Block::LinearAxis:
    case Block::LinearCentre:
      return 4;
    case Block::Tetrahedral:
      return kTetrahedralCandidates;
    case Block::TetrahedralWithInversion:
      // The inversion, per axis its half turn and plane, per body diagonal two turns and two S6.
      return 1 + 3 * 2 + 4 * 4;
    case Block::Octahedral: {
      const bool full = grp[1] == 'H';
      // Per axis: the turns, their products with the axis plane, two face-diagonal half turns; the
      // full group skips the product with the half turn and adds the plane and two diagonal planes.
      long long perAxis = 2 * turns + 2;
      if (full) perAxis += (turns >= 2 ? -1 : 0) + 1 + 2;
      return (full ? 1 : 0) + 3 * perAxis + 4 * (full ? 4 : 2);
    }
  }
  return 0;
}

}  // namespace

int operationListBound(const char* grp, int n) {
  long long count = 1;  // the identity
  forEachBlock(grp, [&](Block block) { count += blockSize(block, grp, n); });
  return count < INT_MAX ? static_cast<int>(count) : INT_MAX;
}

bool genops_(const char* grp, const int* n, const int* natoms, const int* types, double* xyz, double* R,
             int* nop, int* atmperm, double* symops, const double* tol, int /*grp_len*/,
             BrokenColumnStop* stop) {
  symtol = *tol;
  *nop = 1;
  for (int i = 0; i < 9; ++i) symops[i] = opmat::kIdentity[static_cast<std::size_t>(i)];
  for (int i = 0; i < *natoms; ++i) atmperm[kMaxOps * i] = i + 1;
  if (!operationListFits(grp, *n)) return false;

  const OperationList list(nop, natoms, types, xyz, atmperm, symops, stop);
  const int order = *n;
  forEachBlock(grp, [&](Block block) {
    switch (block) {
      case Block::FirstMirror:
        addFirstMirror(list);
        break;
      case Block::Inversion:
        list.add(kInversion);
        break;
      case Block::AxialRotations:
        addAxialRotations(list, order, isDihedralFamily(grp));
        break;
      case Block::VerticalPlanes:
        addVerticalPlanes(list, order);
        break;
      case Block::HorizontalPlane:
        addHorizontalPlane(list, order);
        break;
      case Block::DiagonalPlanes:
        addDiagonalPlanes(list, order);
        break;
      case Block::OddImproperRotations:
        addOddImproperRotations(list, order);
        break;
      case Block::LinearAxis:
        list.add(rotation(0.0, kAxisZ));
        list.add(rotation(kHalfPi, kAxisZ));
        list.add(kSigmaYZ);
        list.add(kSigmaXZ);
        break;
      case Block::LinearCentre:
        list.add(kSigmaYZ);
        list.add(kSigmaXZ);
        list.add(kInversion);
        list.add(kSigmaXY);
        break;
      case Block::Tetrahedral:
        tetra_(natoms, types, xyz, R, nop, atmperm, symops, &symtol);
        break;
      case Block::TetrahedralWithInversion:
        addTetrahedralWithInversion(list);
        break;
      case Block::Octahedral:
        addOctahedral(list, order, grp[1] == 'H');  // "OH " is the full group
        break;
    }
  });
  return true;
}

}  // namespace corvin
