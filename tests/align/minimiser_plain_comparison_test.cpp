// doSuperR takes shortcuts: the objective shares products between derivative rows and drops exact
// zeros, the first Newton attempt takes the start evaluation instead of repeating it, and the run's
// evaluator keeps each centre's constants and adds the Hessian to the line search's latest
// evaluation. A run must leave every output bit, every flag and every trace character as a run that
// evaluates term by term and afresh at every Newton attempt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "align/run_objective.h"
#include "align/superposition.h"
#include "corvin/pharm.h"
#include "align/lane_widths.h"
#include "support/capture.h"
#include "support/linalg.h"
#include "support/plain_objective.h"
#include "support/random_points.h"

namespace corvin {
namespace {

using test::Draws;
using test::Mat3;
using test::Vec3;

struct Problem {
  std::vector<double> fixed, moving, radii, weights;
  std::vector<int> types;
  int objMode = 1;
  bool weighted = true;
};

struct Run {
  SuperRResult result{};
  std::vector<unsigned char> flags;
  std::string trace;
};

// Equal bits, or both NaN (which NaN survives a sum of two follows the compiler's operand order).
bool sameBits(const double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::memcmp(a + i, b + i, sizeof(double)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
  return true;
}

Run minimise(const Problem& p, int verbose, bool plain) {
  Run run;
  run.flags.assign(p.radii.size(), 9);
  for (int k = 0; k < 3; ++k) run.result.frameShift[k] = 0.25, run.result.frameAngles[k] = -0.5;  // read by the trace
  SuperRProblem sp{};
  sp.nPoints = static_cast<int>(p.radii.size());
  sp.fixedXyz = p.fixed.data();
  sp.movingXyz = p.moving.data();
  sp.flags = run.flags.data();
  sp.types = p.types.empty() ? nullptr : p.types.data();
  sp.objMode = p.objMode;
  sp.radii = p.radii.data();
  sp.weights = p.weighted ? p.weights.data() : nullptr;
  test::CaptureOutput capture;
  if (plain) {
    minimiseSuperposition(sp, run.result, verbose, StallRule::kRestart,
                          EvaluationPath{test::plainSuperRObjective, false, false});
  } else {
    doSuperR(&sp, &run.result, verbose);
  }
  // A NaN prints with its sign, which, like its payload, is not fixed.
  run.trace = capture.text();
  for (std::size_t at = run.trace.find("-nan"); at != std::string::npos; at = run.trace.find("-nan", at))
    run.trace[at] = ' ';
  return run;
}

// A set turned and shifted, with noise, partly scrambled so that some centres stay unmatched; some
// coordinates exact zeros or copies, so that differences and derivative components vanish.
Problem randomProblem(Draws& d, int trial) {
  Problem p;
  // 64 centres still fit the run's evaluator; more are evaluated afresh at each call.
  const int n = trial % 23 == 0 ? RunObjective::kCentres : trial % 37 == 0 ? 65 + d.index(6) : 1 + d.index(9);
  p.objMode = 1 + d.index(2);
  p.weighted = d.uniform(0, 1) < 0.7;
  const Mat3 R = test::axisRotation(d.direction(), d.uniform(0.0, 180.0) * M_PI / 180.0);
  const Vec3 t = d.point(2.0);
  const double noise = d.uniform(0.0, 0.6);
  const double scramble = d.uniform(0.0, 0.4);
  for (int i = 0; i < n; ++i) {
    Vec3 m = d.point(4.0);
    if (d.uniform(0, 1) < 0.1) m[d.index(3)] = 0.0;
    Vec3 f = d.uniform(0, 1) < scramble ? d.point(4.0) : test::apply(R, m);
    for (int k = 0; k < 3; ++k) f[k] += t[k] + noise * d.uniform(-1.0, 1.0);
    if (d.uniform(0, 1) < 0.05) f = m;
    p.moving.insert(p.moving.end(), m.begin(), m.end());
    p.fixed.insert(p.fixed.end(), f.begin(), f.end());
    p.radii.push_back(d.uniform(0.5, 2.0));
    const double w = d.uniform(0, 1);
    p.weights.push_back(w < 0.05 ? 0.0 : w < 0.1 ? 0.5 : d.uniform(0.2, 2.5));
    p.types.push_back(d.uniform(0, 1) < 0.3 ? 1 : 0);
  }
  if (d.uniform(0, 1) < 0.5) p.types.clear();
  return p;
}

void expectSame(const Problem& p, const std::string& what) {
  for (int verbose : {0, -1, 1}) {
    const Run fast = minimise(p, verbose, false);
    const Run plain = minimise(p, verbose, true);
    const double* a = reinterpret_cast<const double*>(&fast.result);
    const double* b = reinterpret_cast<const double*>(&plain.result);
    EXPECT_TRUE(sameBits(a, b, 15)) << what << " verbose " << verbose;
    EXPECT_EQ(fast.flags, plain.flags) << what << " verbose " << verbose;
    EXPECT_EQ(fast.trace, plain.trace) << what << " verbose " << verbose;
  }
}

using MinimiserShortcuts = test::LaneWidths;

TEST_P(MinimiserShortcuts, EveryBitAsTheTermByTermRun) {
  Draws d(7301);
  for (int trial = 0; trial < 600; ++trial) expectSame(randomProblem(d, trial), "trial " + std::to_string(trial));
}

TEST_P(MinimiserShortcuts, EdgeInputsAsTheTermByTermRun) {
  Problem base;
  base.moving = {0, 0, 0, 1.5, 0, 0, 0, 1.2, 0.3, 0.4, -0.7, 1.1};
  base.fixed = {0.3, -0.2, 0.1, 1.8, -0.2, 0.1, 0.3, 1.0, 0.4, 0.7, -0.9, 1.2};
  base.radii = {1, 1, 1, 1};
  base.weights = {1, 1, 1, 1};

  struct Case {
    const char* name;
    void (*change)(Problem&);
  };
  const Case cases[] = {
      {"shifted copy", [](Problem&) {}},
      {"saturating", [](Problem& p) { p.objMode = 2; }},
      {"coincident sets exit early", [](Problem& p) { p.fixed = p.moving; }},
      {"no centres", [](Problem& p) { p.fixed.clear(), p.moving.clear(), p.radii.clear(), p.weights.clear(); }},
      {"one centre", [](Problem& p) { p.fixed.resize(3), p.moving.resize(3), p.radii.resize(1), p.weights.resize(1); }},
      {"zero weights", [](Problem& p) { p.weights = {0, 0, 0, 0}; }},
      {"huge coordinate", [](Problem& p) { p.moving[4] = 1e200; }},
      {"infinite coordinate", [](Problem& p) { p.moving[4] = std::numeric_limits<double>::infinity(); }},
      {"NaN coordinate", [](Problem& p) { p.fixed[7] = std::numeric_limits<double>::quiet_NaN(); }},
      {"zero radius", [](Problem& p) { p.radii[2] = 0.0; }},
      {"must match far", [](Problem& p) { p.objMode = 2, p.types = {1, 0, 0, 0}, p.fixed[0] = 9.0; }},
  };
  for (const Case& c : cases) {
    Problem p = base;
    c.change(p);
    expectSame(p, c.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Lanes, MinimiserShortcuts, ::testing::Bool(), test::laneWidthName);

}  // namespace
}  // namespace corvin
