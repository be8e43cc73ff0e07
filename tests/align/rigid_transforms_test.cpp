#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "align/rigid_transforms.h"
#include "corvin/pharm.h"
#include "support/random_points.h"
#include "support/same_bits.h"

namespace corvin {
namespace {

using Vec3 = std::array<double, 3>;
constexpr double kPi = 3.14159265358979323846;

// A point [x y z 1] times m, written out independently of the library.
Vec3 applyRowVector(const RotxMatrix& m, const Vec3& p) {
  Vec3 out{};
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + m.m[12 + c];
  return out;
}

Vec3 sub(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

double triple(const Vec3& a, const Vec3& b, const Vec3& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double dist(const double* a, const double* b) {
  const Vec3 d = sub(a, b);
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

void expectNear(const Vec3& got, const Vec3& want, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

TEST(Trans4x3, AppliesRotationThenTranslationAndAllowsInPlace) {
  TransMatrix shift{{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}};
  double out[3] = {9, 9, 9};
  const double origin[3] = {0, 0, 0};
  Trans4x3(&shift, origin, out);
  expectNear({out[0], out[1], out[2]}, {1, 2, 3}, 0);

  // A quarter turn about z (x -> y) followed by (1, 2, 3), applied in place: every output
  // component needs all three inputs, so a component written early would spoil the later ones.
  TransMatrix turn{{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3}};
  double p[3] = {4, 5, 6};
  Trans4x3(&turn, p, p);
  expectNear({p[0], p[1], p[2]}, {1 - 5, 2 + 4, 3 + 6}, 0);

  Trans4x3(nullptr, p, p);  // nothing to apply: the point stays
  expectNear({p[0], p[1], p[2]}, {-4, 6, 9}, 0);
}

TEST(RotMat4, TurnsByPlusAngleAboutEachAxisAndIsIdentityOtherwise) {
  struct Case {
    int axis;
    Vec3 from, to;  // a quarter turn by the right-hand rule
  };
  const Case cases[] = {
      {'x', {0, 1, 0}, {0, 0, 1}}, {'x', {0, 0, 1}, {0, -1, 0}}, {'y', {0, 0, 1}, {1, 0, 0}},
      {'y', {1, 0, 0}, {0, 0, -1}}, {'z', {1, 0, 0}, {0, 1, 0}}, {'z', {0, 1, 0}, {-1, 0, 0}},
      {'w', {1, 2, 3}, {1, 2, 3}},  {'X', {0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    RotxMatrix m;
    for (double& e : m.m) e = 7.0;  // every element must be written
    rotMat4(m, kPi / 2, c.axis);
    SCOPED_TRACE(static_cast<char>(c.axis));
    expectNear(applyRowVector(m, c.from), c.to, 1e-15);
    EXPECT_EQ(m.m[3], 0.0);
    EXPECT_EQ(m.m[7], 0.0);
    EXPECT_EQ(m.m[11], 0.0);
    EXPECT_EQ(m.m[12], 0.0);
    EXPECT_EQ(m.m[13], 0.0);
    EXPECT_EQ(m.m[14], 0.0);
    EXPECT_EQ(m.m[15], 1.0);
  }
}

TEST(Mat4Builders, TranslationAndProductComposeInTheirStatedOrder) {
  RotxMatrix m;
  rotMat4(m, 0.0, 'w');
  translateMat4(m, 1, 2, 3);
  EXPECT_EQ(m.m[12], 1.0);
  EXPECT_EQ(m.m[13], 2.0);
  EXPECT_EQ(m.m[14], 3.0);

  // translateMat4 puts the translation in front: a quarter turn about z with (1, 0, 0) prepended
  // sends the origin to (1, 0, 0) and then to (0, 1, 0).
  RotxMatrix turn;
  rotMat4(turn, kPi / 2, 'z');
  translateMat4(turn, 1, 0, 0);
  expectNear(applyRowVector(turn, {0, 0, 0}), {0, 1, 0}, 1e-15);

  // mulMat4(A, B) makes B A: B (the turn) acts first, then A (the shift).
  RotxMatrix a;
  rotMat4(a, 0.0, 0);
  translateMat4(a, 1, 0, 0);
  RotxMatrix b;
  rotMat4(b, kPi / 2, 'z');
  mulMat4(a, b);
  expectNear(applyRowVector(a, {1, 0, 0}), {1, 1, 0}, 1e-15);

  // The product is formed in scratch: squaring in place is a half turn.
  RotxMatrix q;
  rotMat4(q, kPi / 2, 'x');
  mulMat4(q, q);
  expectNear(applyRowVector(q, {0, 1, 2}), {0, -1, -2}, 1e-15);
}

// The turn about an axis with cosine c and sine s in the RotxMatrix layout, written out here.
std::array<double, 16> turnMatrix(double c, double s, int axis) {
  std::array<double, 16> e{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int i = axis == 'x' ? 1 : 0, j = axis == 'z' ? 1 : 2;  // the plane the turn acts in
  if (axis != 'x' && axis != 'y' && axis != 'z') return e;
  const bool aboutY = axis == 'y';  // about y the sine sits the other way round
  e[5 * i] = c, e[5 * j] = c;
  e[4 * i + j] = aboutY ? -s : s;
  e[4 * j + i] = aboutY ? s : -s;
  return e;
}

// b a with every product and sum of the full 4 x 4 product, in the stated order.
std::array<double, 16> fullProduct(const std::array<double, 16>& a, const std::array<double, 16>& b) {
  std::array<double, 16> p{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      p[4 * r + c] = b[4 * r] * a[c] + b[4 * r + 1] * a[4 + c] + b[4 * r + 2] * a[8 + c] + b[4 * r + 3] * a[12 + c];
  return p;
}

// turnFirst skips what the turn's exact ones allow and nothing else: every element equals the full
// product with the turn matrix bit for bit, on matrices holding signed zeros, subnormals, infinities
// and NaNs, and with cosines and sines that are zeros of either sign or not finite. rotMat4 and mulMat4
// keep their own bits on the same inputs.
TEST(TurnFirst, EveryElementAsTheFullProductWithTheTurn) {
  test::Draws draws(4242);
  for (int trial = 0; trial < 3000; ++trial) {
    RotxMatrix m;
    const double special = trial % 3 == 0 ? 1.0 : 0.15;
    for (double& e : m.m) e = test::mixedValue(draws, special, 3.0);
    const double angle = test::mixedValue(draws, 0.2, 7.0);
    double c = std::cos(angle), s = std::sin(angle);
    if (trial % 4 == 1) c = test::mixedValue(draws, 1.0, 1.0), s = test::mixedValue(draws, 1.0, 1.0);
    std::array<double, 16> a;
    std::copy(std::begin(m.m), std::end(m.m), a.begin());
    for (int axis : {'x', 'y', 'z', 'q'}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " axis " << static_cast<char>(axis) << " c " << c
                                      << " s " << s);
      const std::array<double, 16> turn = turnMatrix(c, s, axis);
      const std::array<double, 16> want = fullProduct(a, turn);
      RotxMatrix got = m;
      turnFirst(got, c, s, axis);
      ASSERT_TRUE(test::sameBits(got.m, want.data(), 16));

      RotxMatrix b;
      std::copy(turn.begin(), turn.end(), b.m);
      RotxMatrix product = m;
      mulMat4(product, b);
      ASSERT_TRUE(test::sameBits(product.m, want.data(), 16));
      RotxMatrix built;
      rotMat4(built, angle, axis);
      const std::array<double, 16> fromAngle = turnMatrix(std::cos(angle), std::sin(angle), axis);
      ASSERT_TRUE(test::sameBits(built.m, fromAngle.data(), 16));
    }
  }
}

TEST(Mat4Builders, TransMatrixFormMovesPointsLikeTheRowVectorForm) {
  RotxMatrix m;
  rotMat4(m, 0.3, 'z');
  RotxMatrix step;
  rotMat4(step, -1.1, 'x');
  mulMat4(m, step);
  rotMat4(step, 2.4, 'y');
  mulMat4(m, step);
  translateMat4(m, 0.5, -2.0, 1.5);
  const TransMatrix t = toTransMatrix(m);
  for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, -2, 3}, Vec3{-0.7, 4.2, 0.1}}) {
    double out[3];
    Trans4x3(&t, p.data(), out);
    expectNear({out[0], out[1], out[2]}, applyRowVector(m, p), 1e-14);
  }
}

TEST(OrientMol, PutsTheTextbookTripletIntoItsFrame) {
  std::vector<double> xyz{1, 1, 1, 1, 1, 3, 2, 1, 1};
  double frame[6];
  orientMol(xyz.data(), 3, 0, 1, 2, frame);
  expectNear({frame[0], frame[1], frame[2]}, {-1, -1, -1}, 0);
  EXPECT_NEAR(frame[4], kPi / 2, 1e-15);
  EXPECT_NEAR(frame[3], kPi / 2, 1e-15);
  const std::vector<Vec3> want{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) expectNear({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]}, want[i], 1e-15);
}

TEST(OrientMol, SmallAndDegenerateSets) {
  double one[3] = {2, -3, 4};
  double frame[6] = {9, 9, 9, 9, 9, 9};
  orientMol(one, 1, 0, 5, 6, frame);  // axis and plane are not read for a single point
  expectNear({one[0], one[1], one[2]}, {0, 0, 0}, 0);
  expectNear({frame[0], frame[1], frame[2]}, {-2, 3, -4}, 0);
  expectNear({frame[3], frame[4], frame[5]}, {0, 0, 0}, 0);

  double two[6] = {1, 1, 1, 1, 2, 2};
  orientMol(two, 2, 0, 1, 9, frame);  // nor the plane point for two
  EXPECT_EQ(frame[3], 0.0);
  expectNear({two[3], two[4], two[5]}, {std::sqrt(2.0), 0, 0}, 1e-15);

  double same[9] = {1, 2, 3, 1, 2, 3, 4, 2, 3};  // axis point on the origin point
  orientMol(same, 3, 0, 1, 2, frame);
  EXPECT_EQ(frame[4], 0.0);
  EXPECT_EQ(frame[5], 0.0);
  for (double v : same) EXPECT_FALSE(std::isnan(v));
  expectNear({same[6], same[7], same[8]}, {3, 0, 0}, 1e-15);
}

TEST(OrientMol, IndicesOutsideTheSetLeaveThePointsAlone) {
  struct Case {
    int n, origin, axis, plane;
  };
  const Case cases[] = {{3, 3, 1, 2}, {3, -1, 1, 2}, {3, 0, 3, 2}, {3, 0, 1, -2}, {2, 0, 2, 0}, {0, 0, 0, 0}, {-4, 0, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.origin << " " << c.axis << " " << c.plane);
    double xyz[9] = {1, 1, 1, 1, 1, 3, 2, 1, 1};
    const std::vector<double> before(xyz, xyz + 9);
    double frame[6] = {9, 9, 9, 9, 9, 9};
    orientMol(xyz, c.n, c.origin, c.axis, c.plane, frame);
    EXPECT_EQ(std::vector<double>(xyz, xyz + 9), before);
    for (double v : frame) EXPECT_EQ(v, 0.0);
  }
  double frame[6] = {9, 9, 9, 9, 9, 9};
  orientMol(nullptr, 3, 0, 1, 2, frame);
  for (double v : frame) EXPECT_EQ(v, 0.0);
}

TEST(OrientMol, RandomSetsLandInTheFrameRigidlyAndTheAnglesUndoTheMove) {
  std::mt19937 rng(20261226);
  std::uniform_real_distribution<double> coord(-5.0, 5.0);
  for (int trial = 0; trial < 50; ++trial) {
    const int n = 3 + trial % 6;
    std::vector<double> input(3 * n);
    for (double& v : input) v = coord(rng);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    const int o = order[0], a = order[1], b = order[2];
    std::vector<double> xyz = input;
    double frame[6];
    orientMol(xyz.data(), n, o, a, b, frame);
    SCOPED_TRACE(trial);

    const double tol = 1e-12;
    expectNear({xyz[3 * o], xyz[3 * o + 1], xyz[3 * o + 2]}, {0, 0, 0}, tol);
    EXPECT_GT(xyz[3 * a], 0.0);
    EXPECT_NEAR(xyz[3 * a + 1], 0.0, tol);
    EXPECT_NEAR(xyz[3 * a + 2], 0.0, tol);
    EXPECT_GE(xyz[3 * b + 1], -tol);
    EXPECT_NEAR(xyz[3 * b + 2], 0.0, tol);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < i; ++j) EXPECT_NEAR(dist(&xyz[3 * i], &xyz[3 * j]), dist(&input[3 * i], &input[3 * j]), tol);
    }
    // A proper rotation: the signed volume spanned from the origin point keeps its sign and size.
    const int k = order[n > 3 ? 3 : 2];
    const double vIn = triple(sub(&input[3 * a], &input[3 * o]), sub(&input[3 * b], &input[3 * o]), sub(&input[3 * k], &input[3 * o]));
    const double vOut = triple(sub(&xyz[3 * a], &xyz[3 * o]), sub(&xyz[3 * b], &xyz[3 * o]), sub(&xyz[3 * k], &xyz[3 * o]));
    EXPECT_NEAR(vOut, vIn, 1e-10);

    // Undo: about x by -psi, about y by -theta, about z by -phi, then subtract the shift.
    RotxMatrix undo;
    rotMat4(undo, 0.0, 0);
    translateMat4(undo, -frame[0], -frame[1], -frame[2]);
    RotxMatrix turn;
    rotMat4(turn, -frame[5], 'z');
    mulMat4(undo, turn);
    rotMat4(turn, -frame[4], 'y');
    mulMat4(undo, turn);
    rotMat4(turn, -frame[3], 'x');
    mulMat4(undo, turn);
    const TransMatrix back = toTransMatrix(undo);
    for (int i = 0; i < n; ++i) {
      double p[3];
      Trans4x3(&back, &xyz[3 * i], p);
      expectNear({p[0], p[1], p[2]}, {input[3 * i], input[3 * i + 1], input[3 * i + 2]}, tol);
    }
  }
}

}  // namespace
}  // namespace corvin
