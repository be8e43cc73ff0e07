// Runs of the superposition minimiser whose line searches end back at their start. Within a block
// step the next search starts from 1.0 again, and an iteration that did not move while its gradient
// is not small adds nothing to the convergence counter. The earlier rule (every later search of the
// block starting from 0, unmoved iterations counting) is run beside the current one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "align/alignment_fixtures.h"
#include "align/minimiser_trace.h"
#include "align/superposition.h"
#include "corvin/pharm.h"
#include "support/capture.h"
#include "support/linalg.h"
#include "support/random_points.h"

namespace corvin {
namespace {

using test::Draws;
using test::IterationLine;
using test::Mat3;
using test::Vec3;

constexpr double kGradientSmall = 0.005;  // the minimiser's absolute gradient test

struct Problem {
  std::vector<Vec3> fixed, moving;
  std::vector<double> radii, weights;
  std::vector<int> types;
  int objMode = 1;

  // The arrays of the record handed to the minimiser.
  struct Arrays {
    std::vector<double> fixed, moving;
    std::vector<unsigned char> flags;
  };

  SuperRProblem view(Arrays& a) const {
    a.fixed = test::flat(fixed);
    a.moving = test::flat(moving);
    a.flags.assign(radii.size(), 9);
    SuperRProblem p{};
    p.nPoints = static_cast<int>(radii.size());
    p.fixedXyz = a.fixed.data();
    p.movingXyz = a.moving.data();
    p.flags = a.flags.data();
    p.types = types.empty() ? nullptr : types.data();
    p.objMode = objMode;
    p.radii = radii.data();
    p.weights = weights.data();
    return p;
  }
};

struct Outcome {
  SuperRResult result{};
  StallCounts counts;
  std::string trace;
  std::vector<IterationLine> lines;

  bool converged() const { return !lines.empty() && lines.back().conv() > 2; }
};

Outcome minimise(const Problem& problem, StallRule rule) {
  Problem::Arrays arrays;
  const SuperRProblem p = problem.view(arrays);
  Outcome run;
  test::CaptureOutput capture;
  run.counts = minimiseSuperposition(p, run.result, -1, rule);
  run.trace = capture.text();
  run.lines = test::iterationLines(capture.lines());
  return run;
}

// A centred set turned by 150 degrees about its own centroid: the translation part of the gradient
// is zero but for rounding, the Newton system at the start is refused, and the first search of the
// block step runs along that rounding and ends back at its start.
Problem centredHalfTurn() {
  Problem p;
  const std::vector<Vec3> pts = {{1.2, 0.3, -0.4}, {-0.9, 1.1, 0.2}, {0.1, -1.3, 0.9}, {-0.4, -0.1, -0.7}};
  Mat3 R = test::axisRotation({0.0, 0.6, 0.8}, 150.0 * M_PI / 180.0);
  for (const Vec3& m : pts) {
    p.moving.push_back(m);
    p.fixed.push_back(test::apply(R, m));
    p.radii.push_back(1.0);
    p.weights.push_back(1.0);
  }
  return p;
}

bool sameResult(const SuperRResult& a, const SuperRResult& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(StalledRuns, ACentredHalfTurnIsFoundInsteadOfEndingAtItsFirstStall) {
  const Problem p = centredHalfTurn();
  const Outcome before = minimise(p, StallRule::kCarry);
  const Outcome now = minimise(p, StallRule::kRestart);

  // Before: after the first block step every search started from 0, nothing moved and three
  // iterations of tests 1, 2 and 5 ended the run as converged with the gradient still large.
  EXPECT_TRUE(before.converged());
  EXPECT_GT(before.result.value, 10.0);
  EXPECT_GT(before.result.gradNorm, 1.0);
  EXPECT_GT(before.counts.zeroStarts, 0);

  // Now the blocks go on moving and the run reaches the motion that made the set (value 0).
  ASSERT_TRUE(now.converged());
  EXPECT_GT(now.counts.zeroStarts, 0);
  EXPECT_LT(now.result.value, 1e-12);
  EXPECT_LT(now.result.gradNorm, kGradientSmall);
  const Mat3 got = test::rotationXYZ(now.result.angles[0], now.result.angles[1], now.result.angles[2]);
  const Mat3 want = test::axisRotation({0.0, 0.6, 0.8}, 150.0 * M_PI / 180.0);
  for (int e = 0; e < 9; ++e) EXPECT_NEAR(got[e], want[e], 1e-7) << e;
  for (double t : now.result.shift) EXPECT_NEAR(t, 0.0, 1e-7);
}

// Quadratic problems with a large starting turn (90 to 180 degrees), exact or noisy.
Problem largeTurn(Draws& d, int trial) {
  Problem p;
  const int n = 4 + trial % 5;
  const Mat3 R = test::axisRotation(d.direction(), d.uniform(90.0, 180.0) * M_PI / 180.0);
  const Vec3 t = d.point(1.0);
  const double noise = 0.2 * (trial % 3);
  for (int i = 0; i < n; ++i) {
    const Vec3 m = d.point(3.0);
    Vec3 f = test::apply(R, m);
    for (int k = 0; k < 3; ++k) f[k] += t[k] + noise * d.uniform(-1.0, 1.0);
    p.moving.push_back(m);
    p.fixed.push_back(f);
    p.radii.push_back(d.uniform(0.8, 1.8));
    p.weights.push_back(d.uniform(0.5, 2.5));
  }
  return p;
}

// Saturating problems on unrelated sets whose first centre must be matched.
Problem mustMatchUnrelated(Draws& d, int trial) {
  Problem p;
  p.objMode = 2;
  const int n = 3 + trial % 4;
  for (int i = 0; i < n; ++i) {
    p.moving.push_back(d.point(3.0));
    p.fixed.push_back(d.point(3.0));
    p.radii.push_back(1.0);
    p.weights.push_back(1.0);
    p.types.push_back(i == 0 ? 1 : 0);
  }
  return p;
}

struct Family {
  const char* name;
  Problem (*make)(Draws&, int);
  int count;
  std::vector<int> changed;   // the problems whose results the current rule changes
  int steepBefore, steepNow;  // runs ending as converged with the gradient above 0.005
};

// Runs that never met a search starting from 0 or an unmoved iteration with a large gradient give
// the same results and traces as before, bit for bit; the others are listed. Under the current
// rule an unmoved iteration never raises the counter.
TEST(StalledRuns, OnlyRunsThatMetAStallChange) {
  Family families[] = {
      // 73 of 225 ended as converged on a stall, most far from the optimum; all 82 runs that met a
      // stall change, 73 of them to a lower value. The two steep ends left
      // pass the tests on slow moves: three iterations of tests 1, 2 and 5 near the middle angle's
      // 90 degrees, and one whose gradient meets the relative test 3 at F = 91.
      {"large turn",
       largeTurn,
       225,
       {0,   2,   10,  15,  20,  22,  23,  24,  26,  29,  30,  31,  45,  46,  48,  53,  55,  57,  59,  61, 62,
        64,  65,  67,  70,  72,  73,  78,  81,  82,  87,  89,  95,  103, 105, 106, 109, 112, 115, 118, 119, 120,
        122, 125, 128, 131, 133, 135, 138, 142, 143, 146, 153, 154, 157, 158, 160, 161, 162, 164, 166, 167, 168,
        170, 178, 179, 181, 184, 185, 188, 191, 193, 196, 200, 201, 205, 207, 209, 212, 214, 215, 220},
       73,
       2},
      // No saturating run here meets a stall; 43 of them end on the must-match rule.
      {"must match", mustMatchUnrelated, 100, {}, 0, 0},
  };
  Draws d(20261229);
  for (Family& family : families) {
    std::vector<int> changed;
    int steepBefore = 0, steepNow = 0;
    for (int trial = 0; trial < family.count; ++trial) {
      SCOPED_TRACE(testing::Message() << family.name << " " << trial);
      const Problem p = family.make(d, trial);
      const Outcome before = minimise(p, StallRule::kCarry);
      const Outcome now = minimise(p, StallRule::kRestart);
      if (before.counts.zeroStarts == 0 && before.counts.unmoved == 0) {
        EXPECT_TRUE(sameResult(before.result, now.result));
        EXPECT_EQ(before.trace, now.trace);
        EXPECT_EQ(now.counts.zeroStarts, 0);
        EXPECT_EQ(now.counts.unmoved, 0);
      }
      if (!sameResult(before.result, now.result)) changed.push_back(trial);

      int conv = 0;
      for (const IterationLine& line : now.lines) {
        if (line.delx == 0.0 && !(line.passed(3) && line.passed(4))) {
          EXPECT_EQ(line.conv(), conv);
        }
        conv = line.conv();
      }
      steepBefore += before.converged() && before.result.gradNorm >= kGradientSmall;
      steepNow += now.converged() && now.result.gradNorm >= kGradientSmall;
    }
    EXPECT_EQ(changed, family.changed) << family.name;
    EXPECT_EQ(steepBefore, family.steepBefore) << family.name;
    EXPECT_EQ(steepNow, family.steepNow) << family.name;
  }
}

}  // namespace
}  // namespace corvin
