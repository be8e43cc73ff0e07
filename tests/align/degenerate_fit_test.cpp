// Fits whose Newton systems are singular in all but name: a pivot that is subnormal solves without a
// LAPACK error but gives a step out of range (1e288 or NaN depending on the LAPACK).
#include <gtest/gtest.h>

#include <cmath>

#include "corvin/pharm.h"

namespace {

TEST(DegenerateFit, SubnormalCoordinateGivesAFiniteRotation) {
  // Seven centres coincide at the origin in both sets; the eighth sits off it in the reference and
  // a subnormal distance from it in the moving set, so one Hessian pivot is subnormal.
  AlignCenter c[8] = {};
  c[0].ian = 76;
  c[0].xyz1[0] = -0.2297210693359375;
  c[0].xyz1[2] = -0.98046875;
  c[0].xyz2[0] = 0x0.000ffffffffffp-1022;
  double score = 0.0, score2 = 0.0, rot[16];
  int nMatched = 0;
  ASSERT_EQ(alignCoords4(8, c, 0, -5, &score, &score2, rot, &nMatched, 0), 0);
  EXPECT_TRUE(std::isfinite(score));
  EXPECT_TRUE(std::isfinite(score2));
  // The rotation block is orthonormal: rows of unit length, mutually perpendicular.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) dot += rot[4 * a + k] * rot[4 * b + k];
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12) << a << "," << b;
    }
  for (int k = 12; k < 15; ++k) EXPECT_TRUE(std::isfinite(rot[k]));
}

}  // namespace
