// The objective takes shortcuts through the derivatives of the translation (products with unit
// vectors), and a minimisation run's evaluator keeps constants and terms between evaluations; both
// must leave every output bit as the term-by-term computation has it, also where coordinates,
// sines or cosines are exact zeros and where terms are not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "align/run_objective.h"
#include "align/superposition_objective.h"
#include "align/lane_widths.h"
#include "support/plain_objective.h"

namespace corvin {
namespace {

struct Outputs {
  double result[2] = {-1, -1};
  double grad[6] = {-1, -1, -1, -1, -1, -1};
  double hess[36];
  std::vector<unsigned char> flags;
};

// Equal bits, or both NaN: when two different NaNs meet in a sum, which one passes on follows the
// operand order the compiler picks for the addition, in any build of the same formulas.
bool sameBits(const double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::memcmp(a + i, b + i, sizeof(double)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
  return true;
}

bool sameBits(const Outputs& a, const Outputs& b) {
  return sameBits(a.result, b.result, 2) && sameBits(a.grad, b.grad, 6) && sameBits(a.hess, b.hess, 36) &&
         a.flags == b.flags;
}

// A random problem with its storage: exact zeros and copies among the coordinates, zero and
// negative weights and radii, sometimes a coordinate that is not finite; and random parameters,
// some of them angles whose sines and cosines are exact zeros or ones.
struct RandomCase {
  std::vector<double> fixed, moving, radii, weights;
  SuperRProblem problem{};
  double p[6];

  RandomCase(std::mt19937& rng, int trial) {
    std::uniform_real_distribution<double> coord(-8.0, 8.0), unit(0.0, 1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {0.0, -0.0, 1.5707963267948966, 3.141592653589793, -1.5707963267948966};
    const int n = static_cast<int>(rng() % 9) + (trial % 50 == 0 ? 60 : 0);
    fixed.resize(3 * static_cast<std::size_t>(n));
    moving.resize(fixed.size());
    radii.resize(static_cast<std::size_t>(n));
    weights.resize(radii.size());
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      const double r = unit(rng);
      // Exact zeros and equal coordinates make zero differences and zero derivative components.
      fixed[i] = r < 0.15 ? 0.0 : r < 0.2 ? -0.0 : coord(rng);
      moving[i] = r < 0.3 ? fixed[i] : coord(rng);
    }
    for (std::size_t i = 0; i < radii.size(); ++i) {
      radii[i] = unit(rng) < 0.05 ? 0.0 : 0.3 + 3.0 * unit(rng);
      weights[i] = unit(rng) < 0.1 ? 0.0 : unit(rng) < 0.1 ? -1.0 : 2.0 * unit(rng);
    }
    if (trial % 7 == 0 && n > 0) {
      // Terms that are not finite: an infinite, a huge or a NaN coordinate.
      const double odd[] = {inf, -inf, 1e308, std::numeric_limits<double>::quiet_NaN()};
      moving[rng() % moving.size()] = odd[rng() % 4];
    }
    for (double& v : p) v = unit(rng) < 0.3 ? special[rng() % 5] : 4.0 * coord(rng) / 8.0;
    problem.nPoints = n;
    problem.fixedXyz = fixed.data();
    problem.movingXyz = moving.data();
    problem.objMode = 1 + static_cast<int>(rng() % 2);
    problem.radii = radii.data();
    problem.weights = unit(rng) < 0.3 ? nullptr : weights.data();
  }
  RandomCase(const RandomCase&) = delete;
  RandomCase& operator=(const RandomCase&) = delete;
};

Outputs freshOutputs(int n) {
  Outputs o;
  std::fill(o.hess, o.hess + 36, -1.0);
  o.flags.assign(static_cast<std::size_t>(n), 9);
  return o;
}

// The term-by-term computation at p (NULL: the centres as they stand) for the request.
Outputs plainAt(SuperRProblem& problem, const double* p, int request) {
  Outputs o = freshOutputs(problem.nPoints);
  problem.flags = o.flags.data();
  test::plainSuperRObjective(&problem.nPoints, p, o.result, o.grad, o.hess, nullptr, nullptr, &request, nullptr,
                             &problem);
  return o;
}

using SuperRObjectiveWidths = test::LaneWidths;

TEST_P(SuperRObjectiveWidths, EveryBitAsTheTermByTermComputation) {
  std::mt19937 rng(2024);
  int cases = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    RandomCase c(rng, trial);
    SuperRProblem& problem = c.problem;
    const int n = problem.nPoints;
    // Without parameters, at the start pose (all +0: the identity) or at the case's parameters.
    const double start[6] = {0, 0, 0, 0, 0, 0};
    const double* p = trial % 11 == 0 ? nullptr : trial % 5 == 0 ? start : c.p;
    for (int request : {0, 1, 2, 3, 33}) {
      Outputs fast = freshOutputs(n);
      problem.flags = fast.flags.data();
      superRObjective(&n, p, fast.result, fast.grad, fast.hess, nullptr, nullptr, &request, nullptr, &problem);
      const Outputs plain = plainAt(problem, p, request);
      ASSERT_TRUE(sameBits(fast, plain)) << "trial " << trial << " request " << request;
      ++cases;
    }
  }
  EXPECT_EQ(cases, 15000);
}

// A minimisation run's evaluator, the Hessian it adds to its latest evaluation and the value it
// gives from that evaluation's distances under the other objective, give the term-by-term bits at
// every point of a sequence of evaluations; both are given only at the point of the latest
// evaluation, and the Hessian only when that evaluation gave the gradient.
using RunObjectiveWidths = test::LaneWidths;

TEST_P(RunObjectiveWidths, EveryBitAsTheTermByTermComputation) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> step(-0.3, 0.3);
  int hessians = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    RandomCase c(rng, trial);
    SuperRProblem& problem = c.problem;
    const int n = problem.nPoints;
    if (!RunObjective::holds(problem)) continue;  // evaluated by superRObjective
    std::vector<unsigned char> runFlags(static_cast<std::size_t>(n), 9);
    problem.flags = runFlags.data();
    RunObjective run(problem);
    double p[6], q[6];
    const double start[6] = {0, 0, 0, 0, 0, 0};
    std::copy(c.p, c.p + 6, p);
    for (int k = 0; k < 6; ++k) q[k] = p[k] + step(rng);
    struct Step {
      const double* at;
      int request;
    };
    // Gradient, Hessian, value only and the line search's request, at two points in turn, after
    // the start pose (the identity) as a minimisation begins.
    const Step steps[] = {{start, 2}, {start, 1}, {p, 1}, {q, 3}, {q, 0}, {p, 33}, {q, 2}, {p, 1}};
    for (const Step& s : steps) {
      // Neither writes the arrays a request does not ask for: both keep their fill there.
      Outputs fast = freshOutputs(n);
      run.evaluate(s.at, fast.result, fast.grad, fast.hess, s.request);
      fast.flags = runFlags;
      const Outputs plain = plainAt(problem, s.at, s.request);
      problem.flags = runFlags.data();
      ASSERT_TRUE(sameBits(fast, plain)) << "trial " << trial << " request " << s.request;

      // The cosines and sines of the point's angles, at that point only.
      double turns[6];
      EXPECT_FALSE(run.turnsAtLatest(s.at == q ? p : q, turns)) << "trial " << trial;
      ASSERT_TRUE(run.turnsAtLatest(s.at, turns)) << "trial " << trial;
      for (int k = 0; k < 3; ++k) {
        const double want[2] = {std::cos(s.at[k]), std::sin(s.at[k])};
        ASSERT_TRUE(sameBits(turns + 2 * k, want, 2)) << "trial " << trial << " angle " << k;
      }

      // The value under the other objective from the distances just kept, at that point only.
      const int mode = problem.objMode;
      double pair[2] = {-1, -1};
      EXPECT_FALSE(run.valueAtLatest(s.at == q ? p : q, 3 - mode, pair)) << "trial " << trial;
      Outputs other = freshOutputs(n);
      problem.flags = other.flags.data();
      ASSERT_TRUE(run.valueAtLatest(s.at, 3 - mode, other.result)) << "trial " << trial;
      problem.objMode = 3 - mode;
      Outputs otherPlain = plainAt(problem, s.at, kRequestValue);
      problem.objMode = mode;
      problem.flags = runFlags.data();
      std::copy(other.grad, other.grad + 6, otherPlain.grad);
      std::copy(other.hess, other.hess + 36, otherPlain.hess);
      ASSERT_TRUE(sameBits(other, otherPlain)) << "trial " << trial << " other objective after request " << s.request;

      const bool gradient = (s.request & 7) >= kRequestGradient;
      Outputs added = freshOutputs(n);
      EXPECT_FALSE(run.hessianAtLatest(s.at == q ? p : q, added.result, added.grad, added.hess)) << "trial " << trial;
      ASSERT_EQ(run.hessianAtLatest(s.at, added.result, added.grad, added.hess), gradient) << "trial " << trial;
      if (!gradient) continue;
      added.flags = runFlags;
      const Outputs whole = plainAt(problem, s.at, kRequestGradient | kRequestHessian);
      problem.flags = runFlags.data();
      ASSERT_TRUE(sameBits(added, whole)) << "trial " << trial << " after request " << s.request;
      ++hessians;
    }
  }
  EXPECT_GT(hessians, 5000);
}

INSTANTIATE_TEST_SUITE_P(Lanes, SuperRObjectiveWidths, ::testing::Bool(), test::laneWidthName);
INSTANTIATE_TEST_SUITE_P(Lanes, RunObjectiveWidths, ::testing::Bool(), test::laneWidthName);

}  // namespace
}  // namespace corvin
