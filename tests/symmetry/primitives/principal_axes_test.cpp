/*
 * Checks the eigenvalue solver jacobi_, the principal-axis frame and shape class from prinaxs_,
 * and the column exchange swpaxs_. The solver is tested on matrices with known spectra and on its
 * cut-offs, with NaN planted where it must neither read nor write. The frame is tested by
 * rebuilding the second-moment tensor here and confirming that each returned column is a unit
 * eigenvector of it. Matrices are column-major, element (i, j) at i + ld * j, and prinaxs_ runs
 * under a symtol set beforehand, on coordinates taken about the origin.
 */
#include "symmetry/primitives/principal_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/colmajor.h"
#include "support/molecules.h"
#include "support/symtol.h"

namespace corvin {
namespace {

using test::Molecule;
using test::colmajor::Mat3;
using test::colmajor::Vec3;
using test::colmajor::apply;
using test::colmajor::dot;
using test::colmajor::identity3;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// With equal diagonal entries the rotation uses c = s = 0.707106781, a rounded constant whose 2c^2
// is 0.999999999472364. The eigenvalues therefore come out as 2c^2 * (2 - 1) and 2c^2 * (2 + 1)
// instead of 1 and 3. A more exact constant would fail here, as the test pins these digits.
TEST(Jacobi, EqualDiagonalPairShowsTheStoredHalfSqrtTwo) {
  const int n = 3, ld = 3, mode = 0;
  std::array<double, 9> a{2, 1, 0, 1, 2, 0, 0, 0, 3};
  std::array<double, 3> eig{};
  std::array<double, 9> v{};
  jacobi_(&n, a.data(), eig.data(), v.data(), &ld, &ld, &mode);
  EXPECT_NEAR(eig[0], 0.999999999472364, 1e-15);
  EXPECT_NEAR(eig[1], 2.999999998417092, 1e-15);
  // The third row has no coupling to the others, so its value passes through exactly.
  EXPECT_EQ(eig[2], 3.0);
  const std::array<double, 9> expected{0.707106781, -0.707106781, 0, 0.707106781, 0.707106781, 0,
                                       0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(v[k], expected[k]) << k;
}

TEST(Jacobi, NothingToRotate) {
  struct Case {
    const char* what;
    int n;
    std::vector<double> a;
    std::vector<double> eig;
  };
  // Off-diagonal entries below 1e-10 are left alone, and the eigenvalues are then the diagonal in
  // its given order, unsorted. The cut-off is absolute: in the third case 1e-11 is skipped
  // although the diagonal is hardly larger.
  const Case cases[] = {
      {"diagonal, unsorted", 3, {3, 0, 0, 0, -1, 0, 0, 0, 2}, {3, -1, 2}},
      {"off-diagonal below 1e-10", 3, {5, 0, 0, 5e-11, 4, 0, -5e-11, 5e-11, 1}, {5, 4, 1}},
      {"all below 1e-10", 2, {5e-11, 0, 1e-11, 2e-11}, {5e-11, 2e-11}},
      {"one by one", 1, {-7.5}, {-7.5}},
  };
  for (const Case& c : cases) {
    for (int mode : {0, 1, 5}) {
      // NaN in eig and v shows that every entry is written even when no rotation happens,
      // including the identity in v.
      std::vector<double> a = c.a, eig(c.n, kNaN), v(c.n * c.n, kNaN);
      jacobi_(&c.n, a.data(), eig.data(), v.data(), &c.n, &c.n, &mode);
      EXPECT_EQ(eig, c.eig) << c.what;
      for (int i = 0; i < c.n; ++i)
        for (int j = 0; j < c.n; ++j) EXPECT_EQ(v[i + c.n * j], i == j ? 1.0 : 0.0) << c.what;
    }
  }
}

TEST(Jacobi, DiagonalisesFromTheUpperTriangleAlone) {
  // Random symmetric matrices of known spectrum, Q diag(lambda) Q^T, stored with leading
  // dimensions larger than n and NaN in the strict lower triangle, which must stay unread.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {2, 3, 4, 6}) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<double> lambda(n);
      for (double& l : lambda) l = 10 * u(rng);
      // Q from Gram-Schmidt on random columns.
      std::vector<double> q(n * n);
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) q[i + n * j] = u(rng);
        // Each projection is taken from the column as already reduced by the earlier ones, which
        // limits the loss of orthogonality from rounding.
        for (int k = 0; k < j; ++k) {
          double d = 0;
          for (int i = 0; i < n; ++i) d += q[i + n * j] * q[i + n * k];
          for (int i = 0; i < n; ++i) q[i + n * j] -= d * q[i + n * k];
        }
        double l = 0;
        for (int i = 0; i < n; ++i) l += q[i + n * j] * q[i + n * j];
        for (int i = 0; i < n; ++i) q[i + n * j] /= std::sqrt(l);
      }
      // The two leading dimensions differ from n and from each other, so a mixed-up stride lands
      // on wrong elements. For n = 3 they are 5 and 4.
      const int lda = n + 2, ldv = n + 1, mode = trial % 2;
      std::vector<double> full(n * n), a(lda * n, kNaN), v(ldv * n, -9), eig(n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          double s = 0;
          for (int k = 0; k < n; ++k) s += q[i + n * k] * lambda[k] * q[j + n * k];
          // full keeps both triangles as the reference for the residual below, while a receives
          // the upper one only and is handed to the solver to work on.
          full[i + n * j] = s;
          if (i <= j) a[i + lda * j] = s;
        }
      jacobi_(&n, a.data(), eig.data(), v.data(), &lda, &ldv, &mode);
      for (int i = 0; i < lda; ++i)
        for (int j = 0; j < n; ++j)
          if (i > j || i >= n) {
            EXPECT_TRUE(std::isnan(a[i + lda * j])) << "touched " << i << "," << j;
          }
      // The solver promises no order, so copies are sorted for comparison. eig itself must keep
      // its order, because eig[k] belongs to column k of v.
      std::vector<double> sortedEig = eig, sortedLambda = lambda;
      std::sort(sortedEig.begin(), sortedEig.end());
      std::sort(sortedLambda.begin(), sortedLambda.end());
      for (int k = 0; k < n; ++k) EXPECT_NEAR(sortedEig[k], sortedLambda[k], 1e-9);
      // A v_k = eig_k v_k with the original matrix, and V orthonormal.
      for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
          double av = 0;
          for (int j = 0; j < n; ++j) av += full[i + n * j] * v[j + ldv * k];
          EXPECT_NEAR(av, eig[k] * v[i + ldv * k], 1e-8);
        }
        for (int l = 0; l < n; ++l) {
          double d = 0;
          for (int i = 0; i < n; ++i) d += v[i + ldv * k] * v[i + ldv * l];
          // A rotation with the rounded 0.707106781 would leave a squared column length near
          // 0.9999999995 and miss this bound, so it relies on the random matrices not producing
          // equal diagonal pairs.
          EXPECT_NEAR(d, k == l ? 1.0 : 0.0, 1e-12);
        }
      }
    }
  }
}

TEST(Jacobi, ModeOneLeavesNearlyDegenerateSmallPairsAlone) {
  const int n = 2, mode0 = 0, mode1 = 1;
  for (int mode : {mode0, mode1}) {
    // The coupling 5e-6 is far above the 1e-10 cut-off, so only the mode decides whether it is
    // rotated away. The exact eigenvalues are 1 - 5e-6 and 1 + 5e-6.
    std::array<double, 4> a{1, kNaN, 5e-6, 1};
    std::array<double, 2> eig{};
    std::array<double, 4> v{};
    jacobi_(&n, a.data(), eig.data(), v.data(), &n, &n, &mode);
    if (mode == 1) {
      EXPECT_EQ(eig, (std::array<double, 2>{1, 1}));
      EXPECT_EQ(v, (std::array<double, 4>{1, 0, 0, 1}));
    } else {
      // The stored c = s = 0.707106781 is short of 1/sqrt(2) by about 1.9e-10.
      EXPECT_NEAR(eig[0], 1 - 5e-6, 1e-9);
      // Since 2c^2 falls short of 1 by about 5.3e-10, both eigenvalues come out low by that much,
      // which 1e-9 allows.
      EXPECT_NEAR(eig[1], 1 + 5e-6, 1e-9);
    }
  }
}

// Type-weighted second-moment tensor, computed here independently.
Mat3 secondMoments(const Molecule& m) {
  // Each atom adds type * x_a * x_b, with no centre subtracted. This is not the inertia tensor: a
  // moment is large along the direction in which the atoms spread, so a linear molecule has one
  // large moment and two zeros.
  Mat3 t{};
  for (int k = 0; k < m.atoms(); ++k)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) t[a + 3 * b] += m.types[k] * m.xyz[3 * k + a] * m.xyz[3 * k + b];
  return t;
}

// One molecule builder with the class expected of it, in its standard frame and turned alike.
struct ShapeCase {
  Molecule (*molecule)();
  int shape;
  bool uniqueAxisAlongZ;  // column 1 along the principal axis z of the standard frame
};

TEST(PrincipalAxes, ShapeClassesFollowTheMoleculesSymmetry) {
  // Cubic and icosahedral groups leave the second moment isotropic; an axis of order 3 or more
  // (or an S4) makes two moments equal; a linear molecule has two vanishing moments; a planar
  // one without such an axis a vanishing third.
  using namespace test;
  const ShapeCase cases[] = {
      {methane, kShapeSpherical, false},
      {sulfurHexafluoride, kShapeSpherical, false},
      {cubane, kShapeSpherical, false},
      {dodecaborate, kShapeSpherical, false},
      {ammonia, kShapeSymmetric, true},
      {benzene, kShapeSymmetric, true},          // oblate: the smallest moment moved first
      {boronTrifluoride, kShapeSymmetric, true}, // planar and oblate
      {ethaneStaggered, kShapeSymmetric, true},  // prolate
      {ethaneEclipsed, kShapeSymmetric, true},
      {allene, kShapeSymmetric, true},
      {orthocarbonicAcidS4, kShapeSymmetric, true},
      {ferroceneEclipsed, kShapeSymmetric, true},
      {ferroceneStaggered, kShapeSymmetric, true},
      {carbonDioxide, kShapeLinear, true},
      {hydrogenCyanide, kShapeLinear, true},
      {water, kShapePlanar, false},
      {ethylene, kShapePlanar, false},
      {dichloroethyleneTrans, kShapePlanar, false},
      {dichlorodifluoroethaneMeso, kShapeAsymmetric, false},
  };
  ScopedSymtol tolerance(1e-6);
  const Placement placement = generalPlacement();
  for (const ShapeCase& c : cases) {
    // The class must not depend on orientation, so each molecule is tried as built and after a
    // general rotation.
    for (bool turned : {false, true}) {
      const Molecule m0 = c.molecule();
      // Turned about the origin only: the tensor is built about the origin.
      const Molecule m = turned ? placed(m0, {placement.rotation, {0, 0, 0}}) : m0;
      SCOPED_TRACE(m.name);
      std::array<double, 9> axes{};
      int shape = 99;
      const int count = m.atoms();
      prinaxs_(&count, m.types.data(), m.coords(), axes.data(), &shape);
      EXPECT_EQ(shape, c.shape);
      const Mat3 t = secondMoments(m);
      std::array<double, 3> moment{};
      for (int k = 0; k < 3; ++k) {
        const Vec3 a{axes[3 * k], axes[3 * k + 1], axes[3 * k + 2]};
        EXPECT_NEAR(dot(a, a), 1.0, 1e-12);
        const Vec3 ta = apply(t, a);
        // For a unit eigenvector a, the product a . (T a) is its eigenvalue. Comparing T a with
        // moment * a then proves that a is an eigenvector and not just any direction.
        moment[k] = dot(a, ta);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(ta[i], moment[k] * a[i], 1e-9) << "eigenvector";
      }
      // Moments descend only in these classes. Symmetric and linear shapes put the unique axis
      // first instead, which for oblate benzene is the smallest moment. The slack lets equal
      // moments of a spherical shape differ by rounding.
      if (c.shape == kShapeAsymmetric || c.shape == kShapePlanar || c.shape == kShapeSpherical) {
        EXPECT_GE(moment[0], moment[1] - 1e-9);
        EXPECT_GE(moment[1], moment[2] - 1e-9);
      }
      if (c.uniqueAxisAlongZ) {
        // The expected axis turns with the molecule. Its sign is arbitrary, hence the absolute
        // value of the cosine.
        const Vec3 zAxis = apply(turned ? placement.rotation : identity3(), {0, 0, 1});
        EXPECT_NEAR(std::fabs(dot(zAxis, {axes[0], axes[1], axes[2]})), 1.0, 1e-9);
      }
    }
  }
}

TEST(PrincipalAxes, ScaleneTriangleAndAsymmetricTopFromScratch) {
  test::ScopedSymtol tolerance(1e-6);
  struct Case {
    const char* what;
    std::vector<double> xyz;
    int shape;
  };
  const Case cases[] = {
      {"scalene triangle in xy", {0, 0, 0, 2, 0, 0, 0.5, 1.3, 0}, kShapePlanar},
      {"three collinear atoms", {0, 0, -1.2, 0, 0, 0, 0, 0, 1.7}, kShapeLinear},
      {"irregular tetrahedron", {0, 0, 0, 1.1, 0, 0, 0.3, 1.7, 0, 0.2, 0.4, 2.3}, kShapeAsymmetric},
  };
  for (const Case& c : cases) {
    Molecule m;
    m.xyz = c.xyz;
    // One type throughout gives equal weights, so the plain and the weighted centroid coincide.
    m.types.assign(c.xyz.size() / 3, 6);
    const Vec3 cm = test::centroid(m);
    // Shifts the centroid to the origin, about which the tensor is built; i % 3 picks the
    // coordinate. A line or plane that missed the origin would gain an extra nonzero moment and
    // change class.
    for (std::size_t i = 0; i < m.xyz.size(); ++i) m.xyz[i] -= cm[i % 3];
    std::array<double, 9> axes{};
    int shape = 99;
    const int count = m.atoms();
    prinaxs_(&count, m.types.data(), m.coords(), axes.data(), &shape);
    EXPECT_EQ(shape, c.shape) << c.what;
  }
}

TEST(PrincipalAxes, NoAtomsOrOneAtomGiveTheIdentityFrameWithoutNaN) {
  test::ScopedSymtol tolerance(1e-6);
  // One atom at the origin contributes nothing whatever its type, so both counts give a zero
  // tensor with three equal moments, hence the spherical class.
  const std::vector<double> xyz{0, 0, 0};
  const std::vector<int> types{26};
  for (int count : {0, 1}) {
    std::array<double, 9> axes;
    // Any of the nine entries left unwritten, or computed by dividing by a zero length, would
    // remain NaN and fail the comparison.
    axes.fill(kNaN);
    int shape = 99;
    prinaxs_(&count, types.data(), xyz.data(), axes.data(), &shape);
    EXPECT_EQ(shape, kShapeSpherical);
    EXPECT_EQ(axes, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  }
}

TEST(SwapAxes, ExchangesColumnsAndOrdersTogether) {
  std::array<double, 9> axes{1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::array<int, 3> orders{2, 3, 4};
  // Axis numbers count from 1, so 1 and 3 name the first and last columns. The orders must move
  // along with their columns, or each axis would carry the order of another.
  const int one = 1, three = 3;
  swpaxs_(&one, &three, orders.data(), axes.data());
  EXPECT_EQ(axes, (std::array<double, 9>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(orders, (std::array<int, 3>{4, 3, 2}));
}

}  // namespace
}  // namespace corvin
