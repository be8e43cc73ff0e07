/*
 * Checks superRObjective, which scores a rigid pose of moving centres against fixed ones and
 * returns a gradient and Hessian over six parameters, three angles followed by three shifts.
 * Centres owns the arrays and hands out a SuperRProblem that points into them, and evaluate makes
 * the call and gathers the outputs. Expected results come from worked numbers, an independently
 * built rotation and central differences. Together they pin the value formula, the matched, near
 * and far classes, the request bits, and the handling of null or empty input.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "align/superposition_objective.h"
#include "support/linalg.h"

namespace corvin {
namespace {

using test::Vec3;

// Centre pairs with their radii and weights, and the problem record over them.
struct Centres {
  // fixed and moving hold three doubles per centre and the other arrays one element, so the
  // coordinates of centre i start at 3 * i.
  std::vector<double> fixed, moving, radii, weights;
  std::vector<unsigned char> flags;
  int mode = 1;
  bool useWeights = true;

  void add(const Vec3& f, const Vec3& m, double radius, double weight = 1.0) {
    fixed.insert(fixed.end(), f.begin(), f.end());
    moving.insert(moving.end(), m.begin(), m.end());
    radii.push_back(radius);
    weights.push_back(weight);
    // The 9 is a filler that the objective is expected to overwrite with a class code.
    flags.push_back(9);
  }
  // The record borrows this object's vectors. It must not outlive the object, and it has to be
  // taken again after an add, because growing a vector can move its storage.
  SuperRProblem problem() {
    SuperRProblem p{};
    p.nPoints = static_cast<int>(radii.size());
    p.fixedXyz = fixed.data();
    p.movingXyz = moving.data();
    p.flags = flags.data();
    p.objMode = mode;
    p.radii = radii.data();
    p.weights = useWeights ? weights.data() : nullptr;
    return p;
  }
};

struct Evaluation {
  double value, unmatched;
  std::array<double, 6> grad;
  // Element (k, l) sits at 6 * k + l, with indices 0 to 2 for the angles and 3 to 5 for the
  // shifts.
  std::array<double, 36> hess;
};

// A null p stands for the identity pose. The arrays start zeroed, so derivatives that the request
// leaves out read as 0.
Evaluation evaluate(const SuperRProblem& problem, const double* p, int request = kRequestHessian) {
  Evaluation e{};
  const int n = 6;
  // Starting at -1 keeps a value or count that was never written from passing as 0.
  double result[2] = {-1, -1};
  superRObjective(&n, p, result, e.grad.data(), e.hess.data(), nullptr, nullptr, &request, nullptr, &problem);
  e.value = result[0];
  e.unmatched = result[1];
  return e;
}

const std::array<double, 6> kPose{0.3, -0.2, 0.5, 0.1, 0.2, -0.1};

// A moving centre placed so that, at kPose, it lies at squared distance ratio * u from its
// reference: the reference is R m + t plus an offset of that length.
void addAtRatio(Centres& c, const Vec3& m, double radius, double ratio, const Vec3& direction, double weight) {
  const test::Mat3 R = test::rotationXYZ(kPose[0], kPose[1], kPose[2]);
  const Vec3 rm = test::apply(R, m);
  // u is the unit for the distance limits: a centre is matched up to D = 3u and near up to 12u.
  const double u = (0.6 * radius) * (0.6 * radius);
  // direction need not have unit length, since it is divided out here. With radius 1 and ratio 20,
  // D is 7.2 and the offset about 2.68 long.
  const double len = std::sqrt(ratio * u) / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                                      direction[2] * direction[2]);
  c.add({rm[0] + kPose[3] + len * direction[0], rm[1] + kPose[4] + len * direction[1],
         rm[2] + kPose[5] + len * direction[2]},
        m, radius, weight);
}

TEST(SuperRObjective, WorkedSingleCentreValues) {
  struct Case {
    int mode;
    // dtx and htxtx are the first and second derivatives by the x shift. In mode 1 the value is (1
    // - tx)^2 / 0.36, which gives 1 / 0.36, -2 / 0.36 and 2 / 0.36 at tx = 0. In mode 2 the second
    // derivative is negative: the curve is already flattening, although D = 1 is within 3u = 1.08
    // and the centre counts as matched.
    double value, dtx, htxtx;
  };
  // Reference (1, 0, 0), moving point at 0, radius 1: u = 0.36 and D = 1.
  const Case cases[] = {{1, 1.0 / 0.36, -2.0 / 0.36, 2.0 / 0.36}, {2, 0.6832, -0.5472, -1.296}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Centres centres;
    centres.mode = c.mode;
    centres.add({1, 0, 0}, {0, 0, 0}, 1.0);
    const SuperRProblem problem = centres.problem();
    const double zero[6] = {};
    const Evaluation e = evaluate(problem, zero);
    EXPECT_NEAR(e.value, c.value, 1e-14);
    EXPECT_EQ(e.unmatched, 0.0);
    EXPECT_EQ(centres.flags[0], kCentreMatched);
    // The angle entries are 0 because a rotation leaves a moving point at the origin in place, and
    // the y and z entries because those deviations are 0.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(e.grad[k], k == 3 ? c.dtx : 0.0, 1e-14) << k;
    EXPECT_NEAR(e.hess[6 * 3 + 3], c.htxtx, 1e-13);
  }
  EXPECT_EQ(1.0 / 0.36, 2.7777777777777777);
}

TEST(SuperRObjective, CentreClassesAndTheirBoundaries) {
  struct Case {
    Vec3 moving;
    unsigned char flag;
  };
  // Radius 2.5: u = 2.25, 3u = 6.75 and 12u = 27 are exact, and so are the squared distances below.
  const double above = std::nextafter(2.5, 3.0);
  const Case cases[] = {
      {{2.5, 0.5, 0.5}, kCentreMatched},  // D = 6.75 exactly
      {{above, 0.5, 0.5}, kCentreNear},
      {{5.0, 1.0, 1.0}, kCentreNear},  // D = 27 exactly
      {{std::nextafter(5.0, 6.0), 1.0, 1.0}, kCentreFar},
      {{0.0, 0.0, 0.0}, kCentreMatched},
  };
  for (int mode : {1, 2}) {
    Centres centres;
    centres.mode = mode;
    double expectedUnmatched = 0.0;
    for (const Case& c : cases) {
      centres.add({0, 0, 0}, c.moving, 2.5);
      // Near centres count as unmatched just as far ones do, so three of these five add to the
      // total.
      if (c.flag != kCentreMatched) expectedUnmatched += 1.0;
    }
    const SuperRProblem problem = centres.problem();
    const double zero[6] = {};
    for (const double* p : {zero, static_cast<const double*>(nullptr)}) {
      const Evaluation e = evaluate(problem, p, kRequestValue);
      EXPECT_EQ(e.unmatched, expectedUnmatched);
      for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(centres.flags[i], cases[i].flag) << i;
    }
  }
  // One unit along x from radius 1: D = 4 is near (1.08 < D <= 4.32), D = 4.84 far.
  Centres one;
  one.add({0, 0, 0}, {2.0, 0, 0}, 1.0);
  one.add({0, 0, 0}, {2.2, 0, 0}, 1.0);
  evaluate(one.problem(), nullptr, kRequestValue);
  EXPECT_EQ(one.flags[0], kCentreNear);
  EXPECT_EQ(one.flags[1], kCentreFar);
}

TEST(SuperRObjective, QuadraticValueIsTheWeightedSquaredDeviationUnderRxRyRz) {
  // The rotation built here independently (Rodrigues factors) fixes the convention: m' = R m + t.
  Centres c;
  c.add({1.0, 2.0, -0.5}, {0.3, -1.2, 2.0}, 1.7, 0.8);
  c.add({-2.0, 0.4, 1.1}, {1.5, 0.2, -0.7}, 0.9, 2.5);
  c.add({0.5, -0.3, 3.0}, {-0.4, 2.2, 0.6}, 1.2, 1.0);
  const SuperRProblem problem = c.problem();
  const test::Mat3 R = test::rotationXYZ(kPose[0], kPose[1], kPose[2]);
  double want = 0.0;
  for (int i = 0; i < 3; ++i) {
    const Vec3 rm = test::apply(R, {c.moving[3 * i], c.moving[3 * i + 1], c.moving[3 * i + 2]});
    double D = 0.0;
    for (int k = 0; k < 3; ++k) D += std::pow(c.fixed[3 * i + k] - rm[k] - kPose[3 + k], 2);
    // A centre adds w * D / u. For the first one u is 1.02^2 = 1.0404, so D is scaled by 0.8 /
    // 1.0404, about 0.769.
    want += c.weights[i] * D / std::pow(0.6 * c.radii[i], 2);
  }
  EXPECT_NEAR(evaluate(problem, kPose.data(), kRequestValue).value, want, 1e-12 * want);
}

// p is a copy, so the step does not reach the caller's pose. The evaluation does rewrite the flag
// array behind problem.
double valueAt(const SuperRProblem& problem, std::array<double, 6> p, int k, double h) {
  p[k] += h;
  return evaluate(problem, p.data(), kRequestValue).value;
}

std::array<double, 6> gradAt(const SuperRProblem& problem, std::array<double, 6> p, int k, double h) {
  p[k] += h;
  return evaluate(problem, p.data(), kRequestGradient).grad;
}

TEST(SuperRObjective, DerivativesMatchCentralDifferencesInEveryRegime) {
  struct Regime {
    const char* name;
    int mode;
    double ratio;  // D / u at the pose
  };
  // The ratios keep clear of the class limits 3 and 12, so both ends of a central difference with
  // h = 1e-5 stay in the same regime.
  const Regime regimes[] = {
      {"quadratic matched", 1, 0.5},   {"quadratic far", 1, 20.0},        {"saturating inner", 2, 0.5},
      {"saturating matched", 2, 2.0},  {"saturating near", 2, 6.0},       {"saturating far", 2, 20.0},
  };
  const Vec3 points[] = {{1.2, -0.4, 0.7}, {-0.8, 1.5, 0.2}, {0.3, 0.6, -1.9}};
  const Vec3 directions[] = {{1, 2, -1}, {-2, 0.5, 1}, {0.3, -1, 2}};
  const double h = 1e-5;
  for (const Regime& r : regimes) {
    SCOPED_TRACE(r.name);
    Centres c;
    c.mode = r.mode;
    // Radii of 0.8, 1.2 and 1.6 with weights of 0.5, 1.5 and 2.5 expose a derivative that loses a
    // centre's own scale or weight.
    for (int i = 0; i < 3; ++i) addAtRatio(c, points[i], 0.8 + 0.4 * i, r.ratio, directions[i], 0.5 + i);
    const SuperRProblem problem = c.problem();
    const Evaluation e = evaluate(problem, kPose.data());
    const double wantFlag = r.ratio <= 3 ? kCentreMatched : r.ratio <= 12 ? kCentreNear : kCentreFar;
    // Checked before the differences below, because their evaluations at shifted poses write to
    // the same flags.
    for (unsigned char flag : c.flags) EXPECT_EQ(flag, wantFlag);
    EXPECT_EQ(e.unmatched, r.ratio <= 3 ? 0.0 : 3.0);

    // The tolerance grows with the largest Hessian entry, and the floor of 1 keeps it from
    // vanishing when all entries are small.
    double scale = 1.0;
    for (double v : e.hess) scale = std::max(scale, std::fabs(v));
    for (int k = 0; k < 6; ++k) {
      const double fd = (valueAt(problem, kPose, k, h) - valueAt(problem, kPose, k, -h)) / (2 * h);
      EXPECT_NEAR(e.grad[k], fd, 1e-7 * scale) << "gradient " << k;
      const std::array<double, 6> up = gradAt(problem, kPose, k, h), down = gradAt(problem, kPose, k, -h);
      for (int l = 0; l < 6; ++l) {
        EXPECT_NEAR(e.hess[6 * k + l], (up[l] - down[l]) / (2 * h), 1e-7 * scale) << "hessian " << k << "," << l;
        // Symmetry is required exactly, so both triangles must hold the same number, not two
        // separately rounded ones.
        EXPECT_EQ(e.hess[6 * k + l], e.hess[6 * l + k]);
      }
    }
  }
}

TEST(SuperRObjective, RequestWordSelectsWhatIsWritten) {
  Centres c;
  c.add({1, 0, 0}, {0, 0.5, 0}, 1.0);
  const SuperRProblem problem = c.problem();
  struct Case {
    int request;
    bool grad, hess;
  };
  // Bit 1 brings the gradient, and bit 2 brings the Hessian together with the gradient. Bits 4, 8
  // and 32 change nothing here, so 8 acts like 0 and 33 like 1.
  const Case cases[] = {{0, false, false}, {8, false, false}, {1, true, false}, {33, true, false},
                        {9, true, false},  {2, true, true},   {3, true, true},   {7, true, true}, {15, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.request);
    std::array<double, 6> grad;
    std::array<double, 36> hess;
    grad.fill(7.0);
    hess.fill(7.0);
    double result[2];
    const int n = 6;
    superRObjective(&n, kPose.data(), result, grad.data(), hess.data(), nullptr, nullptr, &k.request, nullptr,
                    &problem);
    // One entry per array stands for the whole: if the x shift entry still holds the fill value
    // 7.0, the array counts as unwritten.
    EXPECT_EQ(grad[3] != 7.0, k.grad);
    EXPECT_EQ(hess[6 * 3 + 3] != 7.0, k.hess);
    if (!k.grad) {
      // NULL outputs that are not asked for are never touched.
      superRObjective(&n, kPose.data(), result, nullptr, nullptr, nullptr, nullptr, &k.request, nullptr, &problem);
    }
  }
}

TEST(SuperRObjective, ModesWeightsAndFlagsOptions) {
  Centres base;
  base.add({1, 0, 0}, {0, 0, 0}, 1.0, 1.0);
  base.add({0, 2.0, 0.5}, {0, 0, 0}, 1.3, 1.0);
  // Modes below 2 are quadratic and from 2 on saturating.
  for (int mode : {-3, 0, 1, 2, 3, 100}) {
    Centres c = base;
    c.mode = mode;
    Centres ref = base;
    ref.mode = mode < 2 ? 1 : 2;
    const Evaluation got = evaluate(c.problem(), kPose.data()), want = evaluate(ref.problem(), kPose.data());
    EXPECT_EQ(got.value, want.value) << mode;
    EXPECT_EQ(got.grad, want.grad) << mode;
    EXPECT_EQ(got.hess, want.hess) << mode;
  }
  for (int mode : {1, 2}) {
    Centres weighted = base, unweighted = base;
    weighted.mode = unweighted.mode = mode;
    unweighted.useWeights = false;  // NULL weights count 1 each
    const Evaluation a = evaluate(weighted.problem(), kPose.data()), b = evaluate(unweighted.problem(), kPose.data());
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.grad, b.grad);
    EXPECT_EQ(a.hess, b.hess);

    // Weights scale each centre's term, including zero and negative weights.
    Centres scaled = base;
    scaled.mode = mode;
    scaled.weights = {2.0, -0.5};
    Centres first = base, second = base;
    first.mode = second.mode = mode;
    // A zero weight isolates the other centre's term. The value is linear in the weights, so
    // weights {2, -0.5} must give 2 * v1 - 0.5 * v2.
    first.weights = {1.0, 0.0};
    second.weights = {0.0, 1.0};
    const double v1 = evaluate(first.problem(), kPose.data()).value, v2 = evaluate(second.problem(), kPose.data()).value;
    EXPECT_NEAR(evaluate(scaled.problem(), kPose.data()).value, 2.0 * v1 - 0.5 * v2, 1e-14);

    // Without a flag array the value and count are the same.
    SuperRProblem noFlags = weighted.problem();
    noFlags.flags = nullptr;
    const Evaluation nf = evaluate(noFlags, kPose.data());
    EXPECT_EQ(nf.value, a.value);
    EXPECT_EQ(nf.unmatched, a.unmatched);
  }
}

TEST(SuperRObjective, EmptyProblemAndIdentityPose) {
  // No points or arrays are supplied. The value and count must still be written, since evaluate
  // presets them to -1.
  SuperRProblem empty{};
  empty.objMode = 2;
  const Evaluation e = evaluate(empty, kPose.data());
  EXPECT_EQ(e.value, 0.0);
  EXPECT_EQ(e.unmatched, 0.0);
  for (double v : e.grad) EXPECT_EQ(v, 0.0);
  for (double v : e.hess) EXPECT_EQ(v, 0.0);

  // No parameters means the identity pose: the value and the translation derivatives equal those at
  // p = 0; the angle derivatives are left at 0.
  Centres c;
  c.mode = 2;
  c.add({1, 0.3, -0.2}, {0.2, 0.1, 0.4}, 1.0, 1.5);
  c.add({-0.5, 1.0, 0.0}, {0.0, 0.0, 0.0}, 0.7, 1.0);
  const double zero[6] = {};
  const Evaluation atZero = evaluate(c.problem(), zero), bare = evaluate(c.problem(), nullptr);
  EXPECT_EQ(bare.value, atZero.value);
  EXPECT_EQ(bare.unmatched, atZero.unmatched);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(bare.grad[k], k < 3 ? 0.0 : atZero.grad[k]) << k;
  for (int k = 3; k < 6; ++k)
    for (int l = 3; l < 6; ++l) EXPECT_EQ(bare.hess[6 * k + l], atZero.hess[6 * k + l]);
}

}  // namespace
}  // namespace corvin
