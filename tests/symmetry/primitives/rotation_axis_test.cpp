#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "corvin/symmetry.h"
#include "support/colmajor.h"
#include "symmetry/primitives/rotation_axis.h"

namespace {

using corvin::test::colmajor::Mat3;
using corvin::test::colmajor::multiply;
using corvin::test::colmajor::reflection;
using corvin::test::colmajor::rodrigues;
using corvin::test::colmajor::scaled;
using Mat = Mat3;
using Vec = corvin::test::colmajor::Vec3;

constexpr double kPi = 3.141592653589793;

void expectMatNear(const Mat& a, const Mat& b, double tol, const char* what) {
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " element " << k;
}

struct Decomposition {
  Vec axis{};
  double angle = 0, scale = 0;
};

Decomposition decompose(const Mat& r) {
  Decomposition d;
  Mat copy = r;
  rm2vec_(copy.data(), d.axis.data(), &d.angle, &d.scale);
  EXPECT_EQ(copy, r) << "rm2vec_ must not change its input";
  return d;
}

Vec randomAxis(std::mt19937& rng) {
  std::normal_distribution<double> g;
  Vec v{g(rng), g(rng), g(rng)};
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (double& x : v) x /= l;
  return v;
}

// The largest component of a reported axis is positive (x before y before z on ties).
void expectCanonical(const Vec& a) {
  int big = 0;
  for (int k = 1; k < 3; ++k)
    if (a[k] * a[k] > a[big] * a[big]) big = k;
  EXPECT_GT(a[big], 0.0);
}

TEST(RotationMatrix, MatchesRodriguesFormula) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> angle(-2 * kPi, 2 * kPi);
  for (int trial = 0; trial < 200; ++trial) {
    const Vec u = randomAxis(rng);
    const double t = angle(rng);
    Mat r{};
    grotmat_(r.data(), &t, u.data());
    expectMatNear(r, rodrigues(t, u), 1e-14, "grotmat_");
  }
  // A quarter turn about z takes x to y and y to -x.
  const double quarter = kPi / 2;
  const Vec z{0, 0, 1};
  Mat r{};
  grotmat_(r.data(), &quarter, z.data());
  expectMatNear(r, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-15, "quarter turn");
}

// The tabulated turns of the element tests must be grotmat_'s matrices to the last bit.
TEST(RotationMatrix, TurnsByOrderAreThoseOfGrotmat) {
  std::mt19937 rng(8);
  std::normal_distribution<double> g(0.0, 1.0);
  for (int trial = 0; trial < 50; ++trial) {
    double axis[3] = {g(rng), g(rng), g(rng)};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double& c : axis) c /= length;
    if (trial == 0) {  // the axis the table is read off
      axis[0] = 0.0;
      axis[1] = 0.0;
      axis[2] = 1.0;
    }
    for (int order = -1; order <= 24; ++order) {
      const double angle = 6.28318530717958 / order;
      double expected[9], got[9];
      grotmat_(expected, &angle, axis);
      corvin::turnByOrder(got, order, axis);
      for (int k = 0; k < 9; ++k) {
        ASSERT_EQ(std::memcmp(&expected[k], &got[k], sizeof(double)), 0) << "order " << order << " entry " << k;
      }
    }
  }
}

TEST(RotationAxis, RecoversAxisAndAngleOfProperAndScaledRotations) {
  // rm2vec_ reads r as an operation (x' = r^T x): r = scale * rodrigues(-angle, axis), with the
  // same sense whether the general or the near-pi method decides.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  std::uniform_real_distribution<double> nearPi(kPi - 0.12, kPi);
  for (int trial = 0; trial < 400; ++trial) {
    const Vec u = randomAxis(rng);
    const double t = trial % 4 == 3 ? nearPi(rng) * (trial % 8 == 3 ? 1 : -1) : angle(rng);
    const double k = trial % 3 == 0 ? 1.0 : 0.25 + trial / 40.0;
    Mat r{};
    grotmat_(r.data(), &t, u.data());
    const Decomposition d = decompose(scaled(r, k));
    EXPECT_NEAR(d.scale, k, 1e-12 * k);
    EXPECT_GT(d.angle, -kPi);
    EXPECT_LE(d.angle, kPi);
    EXPECT_NEAR(d.axis[0] * d.axis[0] + d.axis[1] * d.axis[1] + d.axis[2] * d.axis[2], 1.0, 1e-12);
    expectCanonical(d.axis);
    expectMatNear(rodrigues(-d.angle, d.axis), r, 1e-6, "reconstructed rotation");
    // The axis is u up to sign, and the angle's magnitude is |t| unless |t| is at pi.
    const double along = d.axis[0] * u[0] + d.axis[1] * u[1] + d.axis[2] * u[2];
    EXPECT_NEAR(std::fabs(along), 1.0, 1e-8);
    EXPECT_NEAR(d.angle, along > 0 ? -t : t, 1e-7);
  }
}

TEST(RotationAxis, RecoversImproperRotations) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> angle(-kPi + 1e-3, kPi);
  for (int trial = 0; trial < 300; ++trial) {
    const Vec u = randomAxis(rng);
    const double t = angle(rng);
    const double k = trial % 2 ? 1.0 : 3.5;
    // An improper matrix: the turn followed by the reflection perpendicular to its axis.
    const Mat r = scaled(multiply(reflection(u), rodrigues(t, u)), k);
    const Decomposition d = decompose(r);
    EXPECT_NEAR(d.scale, -k, 1e-12 * k);
    EXPECT_GT(d.angle, -kPi);
    EXPECT_LE(d.angle, kPi);
    expectCanonical(d.axis);
    expectMatNear(scaled(multiply(reflection(d.axis), rodrigues(-d.angle, d.axis)), k), r, 1e-6,
                  "reconstructed improper rotation");
  }
}

TEST(RotationAxis, SpecialMatrices) {
  struct Case {
    const char* what;
    Mat r;
    Vec axis;
    double angle, scale;
  };
  const double h3 = std::sqrt(3.0) / 2;
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1}, 0, 1},
      {"twice the identity", {2, 0, 0, 0, 2, 0, 0, 0, 2}, {0, 0, 1}, 0, 2},
      {"mirror z", {1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 1}, 0, -1},
      {"mirror x", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 0, -1},
      {"inversion", {-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}, 0, -1},
      {"quarter turn, column 1 (0,-1,0)", {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1}, kPi / 2, 1},
      {"half turn about y", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0}, kPi, 1},
      // S4 and S6 give a unit axis as if they were half and third turns; they are improper.
      {"S4 about z", {0, -1, 0, 1, 0, 0, 0, 0, -1}, {0, 0, 1}, kPi / 2, -1},
      {"S6 about z", {0.5, h3, 0, -h3, 0.5, 0, 0, 0, -1}, {0, 0, 1}, -kPi / 3, -1},
      {"S6 about x", {-1, 0, 0, 0, 0.5, h3, 0, -h3, 0.5}, {1, 0, 0}, -kPi / 3, -1},
  };
  for (const Case& c : cases) {
    const Decomposition d = decompose(c.r);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d.axis[k], c.axis[k], 1e-12) << c.what;
    EXPECT_NEAR(d.angle, c.angle, 1e-12) << c.what;
    EXPECT_NEAR(d.scale, c.scale, 1e-12) << c.what;
  }
}

TEST(RotationAxis, SenseIsTheSameOnBothSidesOfTheNearPiSwitch) {
  const Vec z{0, 0, 1};
  for (double t : {kPi - 0.15, kPi - 0.1001, kPi - 0.0999, kPi - 0.05}) {
    Mat r{};
    grotmat_(r.data(), &t, z.data());
    const Decomposition d = decompose(r);
    EXPECT_NEAR(d.axis[2], 1.0, 1e-12) << t;
    EXPECT_NEAR(d.angle, -t, 1e-7) << t;
  }
}

TEST(RotationAxis, DegenerateMatricesReportNoDecompositionWithoutNaN) {
  const Mat cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, -1, 0, 0, 0, -1},  // zero first row
      {0, 0, 0, 0, 1, 0, 0, 0, 1},
  };
  for (const Mat& r : cases) {
    const Decomposition d = decompose(r);
    EXPECT_EQ(d.scale, 0.0);
    EXPECT_TRUE(std::isfinite(d.angle));
    for (double a : d.axis) EXPECT_TRUE(std::isfinite(a));
  }
}

}  // namespace
