/*
 * Checks the small numeric helpers against hand-worked tables with exact or near-exact answers:
 * tolerant equality, three-character group codes, centring, normalising, unit cross products and
 * matrix products. Most helpers take scalars by pointer and write into the caller's arrays, so
 * outputs are often prefilled with values that a correct call must replace. fuzeqt_ gets its
 * tolerance as an argument, while fuzeq_ reads the current symtol, which ScopedSymtol sets for a
 * block. Matrices are column-major.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "support/symtol.h"
#include "symmetry/primitives/conventions.h"
#include "symmetry/primitives/vector3.h"

namespace corvin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TolerantEquality, BoundaryScalesWithMagnitude) {
  struct Case {
    double a, b, tol;
    int agree;
  };
  // The rows fit a bound of tol / 2 * (1 + |a| + |b|). For 1.0 and 1.0002 it is about 1.5e-4, less
  // than the gap of 2e-4, so they differ. The 1 keeps the bound from vanishing near zero. A NaN
  // operand or tolerance must give 0, so the comparison has to fail, not pass, when it is
  // unordered.
  const Case cases[] = {
      {1.0, 1.0001, 1e-4, 1},    // bound 0.5e-4 * 3.0001
      {1.0, 1.0002, 1e-4, 0},
      {1.0001, 1.0, 1e-4, 1},
      {0.0, 0.00004, 1e-4, 1},   // bound about 0.00005 near zero
      {0.0, 0.00006, 1e-4, 0},
      {-0.00004, 0.0, 1e-4, 1},
      {1000.0, 1000.09, 1e-4, 1},  // relative for large values: bound about 0.1
      {1000.0, 1000.11, 1e-4, 0},
      {2.5, 2.5, 0.0, 1},        // tolerance 0: exact equality only
      {2.5, std::nextafter(2.5, 3.0), 0.0, 0},
      {kNaN, kNaN, 1e-4, 0},
      {kNaN, 1.0, 1e-4, 0},
      {1.0, kNaN, 1e-4, 0},
      {1.0, 1.0, kNaN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fuzeqt_(&c.a, &c.b, &c.tol), c.agree) << c.a << " vs " << c.b << " tol " << c.tol;
    test::ScopedSymtol tolerance(c.tol);
    EXPECT_EQ(fuzeq_(&c.a, &c.b), c.agree) << c.a << " vs " << c.b << " symtol " << c.tol;
  }
}

// The same operands change from unequal to equal between the two scopes, so fuzeq_ must read
// symtol at each call and not keep the first value.
TEST(TolerantEquality, FollowsTheCurrentSymtol) {
  const double a = 1.0, b = 1.0001;
  {
    test::ScopedSymtol tolerance(0.0);
    EXPECT_EQ(fuzeq_(&a, &b), 0);
  }
  {
    test::ScopedSymtol tolerance(1e-4);
    EXPECT_EQ(fuzeq_(&a, &b), 1);
  }
}

// Codes compare as three characters exactly: no case folding, no trimming, nothing past the third.
TEST(GroupCodes, CompareAsExactlyThreeCharacters) {
  EXPECT_FALSE(sameGroup("cnv", group::CNV));
  // The third character here is NUL, which must not pass for the character that group::C1 holds
  // there.
  EXPECT_FALSE(sameGroup("C1\0", group::C1));
  EXPECT_FALSE(sameGroup("TDa", group::TD));
  EXPECT_TRUE(sameGroup("O  xyz", group::O));
  // No room for a terminator: setGroup may write, and sameGroup may read, three characters and no
  // more.
  char grp[3] = {'x', 'x', 'x'};
  setGroup(grp, group::DNH);
  EXPECT_TRUE(sameGroup(grp, "DNH"));
}

TEST(Center, RemovesTheUnweightedCentroid) {
  const int n = 2;
  // Weighted by type, the x centroid would be 2/9 and not 1.
  const std::array<int, 2> types{8, 1};  // unequal weights play no part
  std::array<double, 6> xyz{0, 0, 0, 2, 4, 6};
  std::array<double, 3> cm{9, 9, 9};
  center_(&n, types.data(), xyz.data(), cm.data());
  EXPECT_EQ(cm, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(xyz, (std::array<double, 6>{-1, -2, -3, 1, 2, 3}));
}

TEST(Center, NoAtomsLeavesCoordinatesAloneAndGivesAZeroCentroid) {
  for (int n : {0, -1, -7}) {
    std::array<double, 3> xyz{1, 2, 3};
    // The NaN shows that cm is assigned, since scaling or adding to it would leave NaN. The null
    // types pointer must not be read when the count is zero or negative.
    std::array<double, 3> cm{kNaN, 5, 5};
    center_(&n, nullptr, xyz.data(), cm.data());
    EXPECT_EQ(xyz, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(cm, (std::array<double, 3>{0, 0, 0}));
  }
}

TEST(UnitVector, ScalesOrReportsAVanishingVector) {
  struct Case {
    std::array<double, 3> v;
    int flag;
    std::array<double, 3> out;
  };
  // The cut-off for a vanishing length lies between 1e-15 and 1e-13. Below it the vector stays as
  // it was and the flag is -1.
  const Case cases[] = {
      {{3, 0, 4}, 1, {0.6, 0, 0.8}},
      {{0, -2, 0}, 1, {0, -1, 0}},
      {{0, 0, 1e-15}, -1, {0, 0, 1e-15}},
      {{0, 0, 0}, -1, {0, 0, 0}},
      {{1e-13, 0, 0}, 1, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    std::array<double, 3> v = c.v;
    int flag = 0;
    unitvec_(v.data(), &flag);
    EXPECT_EQ(flag, c.flag);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.out[k], 1e-15);
  }
  // A NaN length counts as vanishing, and the untouched 1.0 shows that no division took place.
  std::array<double, 3> nan{kNaN, 1, 0};
  int flag = 0;
  unitvec_(nan.data(), &flag);
  EXPECT_EQ(flag, -1);
  EXPECT_TRUE(std::isnan(nan[0]));
  EXPECT_EQ(nan[1], 1.0);
}

TEST(UnitCross, RightHandedUnitNormalAndZeroForParallelVectors) {
  struct Case {
    std::array<double, 3> a, b, out;
  };
  const double r = 1.0 / std::sqrt(2.0);
  const Case cases[] = {
      {{2, 0, 0}, {0, 3, 0}, {0, 0, 1}},
      {{0, 0, 5}, {0, 1, 0}, {-1, 0, 0}},
      {{1, 1, 0}, {0, 0, 1}, {r, -r, 0}},
      {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},  // parallel: no direction
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::array<double, 3> out{};
    ucross_(out.data(), c.a.data(), c.b.data());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.out[k], 1e-15) << k;
  }
}

TEST(MatrixProduct, ComposesInOrder) {
  // Quarter turns about z and x (column-major); their product in this order is the cyclic
  // permutation matrix with rows (0 0 1), (1 0 0), (0 1 0), in the other order a different one.
  const std::array<double, 9> rz{0, 1, 0, -1, 0, 0, 0, 0, 1};
  const std::array<double, 9> rx{1, 0, 0, 0, 0, 1, 0, -1, 0};
  const std::array<double, 9> zx{0, 1, 0, 0, 0, 1, 1, 0, 0};
  const std::array<double, 9> xz{0, 0, 1, -1, 0, 0, 0, -1, 0};
  std::array<double, 9> p{};
  mxmul3_(rz.data(), rx.data(), p.data());
  EXPECT_EQ(p, zx);
  mxmul3_(rx.data(), rz.data(), p.data());
  EXPECT_EQ(p, xz);
  const int three = 3;
  // The sevens would show up in the result if mxmul_ added to its output. Note that mxmul_ takes
  // the product before the factors, mxmul3_ after them.
  p.fill(7);
  mxmul_(&three, p.data(), rz.data(), rx.data());
  EXPECT_EQ(p, zx);

  // [[1 2] [3 4]] [[5 6] [7 8]] = [[19 22] [43 50]]
  const int two = 2;
  // Stored by columns, so 1, 3 is the first column of [[1 2] [3 4]].
  const std::array<double, 4> a{1, 3, 2, 4};
  const std::array<double, 4> b{5, 7, 6, 8};
  std::array<double, 4> ab{};
  mxmul_(&two, ab.data(), a.data(), b.data());
  EXPECT_EQ(ab, (std::array<double, 4>{19, 43, 22, 50}));
}

}  // namespace
}  // namespace corvin
