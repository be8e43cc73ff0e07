/*
 * Runs doSuperR on small sets of paired centres and checks both what it returns and the text it
 * prints. A Fit owns the arrays, and its problem() lends them to the solver as raw pointers. The
 * answer comes back in a SuperRResult, the trace in a CaptureOutput created before the call, and
 * iterationLines turns captured lines into records. Expected values come from hand-made shifts,
 * from a closed-form Kabsch fit or, for the trace, from rules that hold between successive
 * iterations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "align/minimiser_trace.h"
#include "corvin/pharm.h"
#include "support/capture.h"
#include "support/linalg.h"

namespace {

using corvin::test::CaptureOutput;
using corvin::test::IterationLine;
using corvin::test::iterationLines;
using corvin::test::Mat3;
using corvin::test::Vec3;

constexpr double kPi = 3.14159265358979323846;

// Element i of radii, weights, flags and types belongs to the pair whose coordinates start at 3 *
// i in fixed and moving, so pairs must go in through add() to keep the arrays in step. Mode 1 is
// the quadratic objective, mode 2 the saturating one.
struct Fit {
  std::vector<double> fixed, moving, radii, weights;
  std::vector<unsigned char> flags;
  std::vector<int> types;
  int mode = 2;

  void add(const Vec3& f, const Vec3& m, double radius = 1.0, double weight = 1.0, int type = 0) {
    fixed.insert(fixed.end(), f.begin(), f.end());
    moving.insert(moving.end(), m.begin(), m.end());
    radii.push_back(radius);
    weights.push_back(weight);
    flags.push_back(0);
    types.push_back(type);
  }
  // The returned record points into this object's vectors. It must be taken after the last add(),
  // since a push_back can reallocate them, and the Fit must outlive it. Weights and types are null
  // unless asked for.
  SuperRProblem problem(bool withWeights = false, bool withTypes = false) {
    SuperRProblem p{};
    p.nPoints = static_cast<int>(radii.size());
    p.fixedXyz = fixed.data();
    p.movingXyz = moving.data();
    p.flags = flags.data();
    p.types = withTypes ? types.data() : nullptr;
    p.objMode = mode;
    p.radii = radii.data();
    p.weights = withWeights ? weights.data() : nullptr;
    return p;
  }
};

// The four references of the pure-translation example, each moving centre shifted by (0.3, -0.2, 0.1).
Fit translatedFixture() {
  Fit fit;
  for (const Vec3& f : {Vec3{0, 0, 0}, Vec3{1.5, 0, 0}, Vec3{0, 1.2, 0.3}, Vec3{0.4, -0.7, 1.1}}) {
    fit.add(f, {f[0] + 0.3, f[1] - 0.2, f[2] + 0.1});
  }
  return fit;
}

TEST(DoSuperR, CoincidentSetsExitEarlyWithZeros) {
  Fit fit;
  for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-1, 0.5, 2}, Vec3{2, -1, 0}}) fit.add(p, p);
  SuperRProblem problem = fit.problem();
  SuperRResult result;
  // The nines make sure that the zeros checked below were written by doSuperR.
  for (double& v : result.angles) v = 9;
  for (double& v : result.shift) v = 9;
  result.value = result.gradNorm = result.lastStep = 9;
  CaptureOutput capture;
  doSuperR(&problem, &result, 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(result.angles[k], 0.0);
    EXPECT_EQ(result.shift[k], 0.0);
  }
  EXPECT_EQ(result.value, 0.0);
  EXPECT_EQ(result.gradNorm, 0.0);
  EXPECT_EQ(result.lastStep, 0.0);
  const std::string blanks30(30, ' ');
  EXPECT_EQ(capture.text(), "Start    : F0   =            0 (       0) " + blanks30 +
                                " [****]\nexiting early 0.000000 0.000000\n");
  // Each mark is a piece of its own.
  EXPECT_EQ(capture.pieces().size(), 1u + 4u + 1u + 1u);

  // A value-initialised problem has no points and null arrays. It still gets the start line, with
  // no marks between the brackets, and the early exit. With points present, null coordinates are
  // refused instead, as MissingArraysAreHandled shows.
  SuperRProblem empty{};
  empty.objMode = 2;
  capture.clear();
  doSuperR(&empty, &result, 1);
  EXPECT_EQ(capture.text(), "Start    : F0   =            0 (       0) " + blanks30 + " []\nexiting early 0.000000 0.000000\n");
  EXPECT_EQ(result.value, 0.0);
}

TEST(DoSuperR, PureTranslationConvergesInTwoIterations) {
  Fit fit = translatedFixture();
  SuperRProblem problem = fit.problem();
  SuperRResult result{};
  CaptureOutput capture;
  doSuperR(&problem, &result, 1);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(result.angles[k], 0.0, 1e-12);
  // The moving centres sit at the fixed ones plus (0.3, -0.2, 0.1), so the shift that brings them
  // back has the opposite signs.
  EXPECT_NEAR(result.shift[0], -0.3, 1e-12);
  EXPECT_NEAR(result.shift[1], 0.2, 1e-12);
  EXPECT_NEAR(result.shift[2], -0.1, 1e-12);
  EXPECT_NEAR(result.value, 0.0, 1e-20);

  const std::vector<std::string> lines = capture.lines();
  const std::vector<IterationLine> iterations = iterationLines(lines);
  ASSERT_EQ(iterations.size(), 2u);
  EXPECT_EQ(iterations[1].tests, "12345");
  EXPECT_EQ(iterations[1].mark, "9");
  EXPECT_EQ(iterations[0].kind, ' ');
  EXPECT_EQ(iterations[1].marks, "****");
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[1], "Iteration: Fxxx =        Score ( S2)      delx     gnorm [tests]   < L>  [matches...]");
  // The closing block is the last seven lines; the size check above keeps this range and lines[1]
  // inside the vector.
  const std::vector<std::string> closing(lines.end() - 7, lines.end());
  EXPECT_EQ(closing[0], "****");
  EXPECT_EQ(closing[1], "-------- 4");
  EXPECT_EQ(closing[2], "Tran. #1 :           0           0           0");
  EXPECT_EQ(closing[3], "Rot.  #1 :           0           0           0");
  EXPECT_EQ(closing[5], "Tran. #2 :        -0.3         0.2        -0.1");
  EXPECT_EQ(closing[6].rfind("Score(RMS) ", 0), 0u);
  // One start line, one header, two iterations and the seven closing lines make 11. Without the
  // closing block 4 remain, the count expected below for verbosity -1.
  EXPECT_EQ(lines.size(), 1u + 1u + 2u + 7u);

  // verbose -1: the start and iteration lines only; verbose 0: nothing; the result is the same.
  for (int verbose : {-1, 0}) {
    capture.clear();
    SuperRResult again{};
    doSuperR(&problem, &again, verbose);
    EXPECT_EQ(capture.lines().size(), verbose == 0 ? 0u : 4u) << verbose;
    EXPECT_EQ(again.shift[0], result.shift[0]);
    EXPECT_EQ(again.lastStep, result.lastStep);
  }
}

TEST(DoSuperR, ClosingBlockShowsTheAnchorFrameInDegrees) {
  Fit fit = translatedFixture();
  SuperRProblem problem = fit.problem();
  SuperRResult result{};
  // The frame is input that the caller places in the result record before the run. It is printed
  // in the lines numbered #1, while the fitted shift goes to those numbered #2. Here -0.5 rad
  // prints as -0.5 * 57.29582790879778 = -28.64791.
  result.frameShift[0] = -1.5, result.frameShift[1] = 2.0, result.frameShift[2] = 0.25;
  result.frameAngles[0] = 1.0, result.frameAngles[2] = -0.5;  // reported with 57.29582790879778 per radian
  CaptureOutput capture;
  doSuperR(&problem, &result, 2);
  const std::vector<std::string> lines = capture.lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[lines.size() - 5], "Tran. #1 :        -1.5           2        0.25");
  EXPECT_EQ(lines[lines.size() - 4], "Rot.  #1 :    57.29583           0   -28.64791");
  EXPECT_EQ(result.frameAngles[0], 1.0);  // the frame is only read
}

// Scaling three independent normal deviates to length 1 spreads the directions evenly over the
// sphere, which scaled uniform coordinates would not do. The braces evaluate the draws from left
// to right, so x, y and z take them in that order.
Vec3 randomUnit(std::mt19937& rng) {
  std::normal_distribution<double> n(0.0, 1.0);
  Vec3 v{n(rng), n(rng), n(rng)};
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / len, v[1] / len, v[2] / len};
}

TEST(DoSuperR, AgreesWithWeightedKabsch) {
  struct Case {
    const char* name;
    int mode;
    double noise;
    bool varied;  // varied radii and weights
    double tol;   // the run stops on relative tests of 5e-4, so flat saturating ends land less close
  };
  // Kabsch minimises a weighted sum of squares, so it is a reference for the quadratic mode even
  // with noise. For the saturating mode it holds because exact data let both objectives reach zero
  // deviation at the same fit; a noisy saturating row would need another reference.
  const Case cases[] = {{"quadratic exact", 1, 0.0, true, 1e-6},
                        {"quadratic noisy", 1, 0.15, true, 1e-6},
                        {"saturating exact", 2, 0.0, false, 1e-4}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> box(-3.0, 3.0), unit(0.0, 1.0), noise(-1.0, 1.0);
  for (const Case& c : cases) {
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE(testing::Message() << c.name << " trial " << trial);
      const Mat3 R = corvin::test::axisRotation(randomUnit(rng), (1.0 + 29.0 * unit(rng)) * kPi / 180.0);
      const Vec3 t{noise(rng) * 2, noise(rng) * 2, noise(rng) * 2};
      Fit fit;
      fit.mode = c.mode;
      std::vector<Vec3> fixed, moving;
      std::vector<double> kabschWeights;
      const int n = 4 + trial % 5;
      for (int i = 0; i < n; ++i) {
        const Vec3 m{box(rng), box(rng), box(rng)};
        Vec3 f = corvin::test::apply(R, m);
        for (int k = 0; k < 3; ++k) f[k] += t[k] + c.noise * noise(rng);
        const double radius = c.varied ? 0.8 + unit(rng) : 2.5;
        const double weight = c.varied ? 0.5 + 2.0 * unit(rng) : 1.0;
        fit.add(f, m, radius, weight);
        fixed.push_back(f);
        moving.push_back(m);
        // The quadratic objective weighs each squared deviation by w / (0.6 r)^2.
        kabschWeights.push_back(weight / ((0.6 * radius) * (0.6 * radius)));
      }
      SuperRProblem problem = fit.problem(c.varied);
      SuperRResult result{};
      doSuperR(&problem, &result, 0);
      const corvin::test::RigidFit want = corvin::test::weightedKabsch(fixed, moving, kabschWeights);
      // The angles are compared through the matrix they build, since different angle triples can
      // describe the same rotation.
      const Mat3 got = corvin::test::rotationXYZ(result.angles[0], result.angles[1], result.angles[2]);
      for (int k = 0; k < 9; ++k) EXPECT_NEAR(got[k], want.rotation[k], c.tol) << k;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(result.shift[k], want.translation[k], c.tol) << k;
      // Without noise the fixed set is an exact image of the moving one, so the planted rotation
      // itself must come back and no pair may be flagged as unmatched.
      if (c.noise == 0.0) {
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(got[k], R[k], c.tol) << k;
        for (unsigned char flag : fit.flags) EXPECT_EQ(flag, 0);
      }
    }
  }
}

TEST(DoSuperR, IterationKindsAndTheMustMatchRule) {
  // Random, badly overlapping sets in the saturating mode: slow runs with every kind of step. The
  // first centre must be matched.
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> box(-3.0, 3.0);
  int mustMatchStops = 0, steepestSteps = 0, runs = 0;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    Fit fit;
    const int n = 3 + trial % 4;
    // The last argument gives centre 0 type 1 and the others type 0. The solver sees these types
    // because the problem below is built with withTypes set.
    for (int i = 0; i < n; ++i) fit.add({box(rng), box(rng), box(rng)}, {box(rng), box(rng), box(rng)}, 1.0, 1.0, i == 0);
    SuperRProblem problem = fit.problem(false, true);
    SuperRResult result{};
    CaptureOutput capture;
    doSuperR(&problem, &result, -1);
    const std::vector<std::string> lines = capture.lines();
    const std::vector<IterationLine> it = iterationLines(lines);
    if (it.empty()) continue;  // an early exit
    ++runs;
    int headers = 0;
    for (const std::string& line : lines) headers += line.rfind("Iteration: Fxxx", 0) == 0;
    EXPECT_EQ(headers, 1);
    EXPECT_LE(it.size(), 100u);

    // A steepest-descent step comes after exactly four accepted Newton steps in a row.
    int newtonRun = 0;
    for (const IterationLine& line : it) {
      // A blank kind is a Newton step, G a steepest-descent step and M a block step. Either of the
      // last two ends a run of Newton steps, so the counter goes back to 0.
      if (line.kind == ' ') {
        ++newtonRun;
        EXPECT_LE(newtonRun, 4);
      } else {
        if (line.kind == 'G') {
          EXPECT_EQ(newtonRun, 4);
          ++steepestSteps;
        } else {
          EXPECT_EQ(line.kind, 'M');
        }
        newtonRun = 0;
      }
    }

    const IterationLine& last = it.back();
    // The last mark tells how the run ended: X for the must-match rule, a digit for other stops,
    // such as 9 in the pure translation, unless the cap of 100 iterations came first.
    if (it.size() < 100 && last.mark == "X") {
      // Stopped by the must-match rule: four eligible block steps in a row with centre 0 unmatched.
      ++mustMatchStops;
      ASSERT_GE(it.size(), 15u);
      const std::vector<std::string> want{".", "x", "X", "X"};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(it[it.size() - 4 + k].mark, want[k]);
        EXPECT_EQ(it[it.size() - 4 + k].kind, 'M');
      }
      // Read before the second run, whose problem points at the same flags array. A nonzero flag
      // means unmatched and goes with a blank mark in the trace.
      EXPECT_NE(fit.flags[0], 0);
      EXPECT_EQ(last.marks[0], ' ');
      // Without the must-match marks the same run goes on.
      SuperRProblem free = fit.problem(false, false);
      capture.clear();
      SuperRResult other{};
      doSuperR(&free, &other, -1);
      EXPECT_GT(iterationLines(capture.lines()).size(), it.size());
    } else {
      // The cast is needed because std::isdigit is undefined for a negative char.
      EXPECT_TRUE(it.size() == 100u || std::isdigit(static_cast<unsigned char>(last.mark[0]))) << last.mark;
    }
  }
  // The random runs must really have reached the must-match stop and the steepest-descent step;
  // otherwise the checks in those branches would pass without being run.
  EXPECT_GT(runs, 30);
  EXPECT_GT(mustMatchStops, 0);
  EXPECT_GT(steepestSteps, 0);
}

TEST(DoSuperR, MissingArraysAreHandled) {
  Fit fit = translatedFixture();
  // No flag array with a trace: the marks are blank and the fit is the same.
  SuperRProblem noFlags = fit.problem(false, true);
  noFlags.flags = nullptr;
  SuperRResult result{};
  CaptureOutput capture;
  doSuperR(&noFlags, &result, 1);
  EXPECT_NE(capture.text().find("[    ]"), std::string::npos);
  EXPECT_EQ(capture.text().find('*'), std::string::npos);
  EXPECT_NEAR(result.shift[0], -0.3, 1e-12);

  // No problem, no result or no coordinates: nothing is written and nothing printed.
  capture.clear();
  SuperRResult untouched{};
  // The 42 is a marker: a call below that wrote to this record would overwrite it.
  untouched.value = 42.0;
  SuperRProblem broken = fit.problem();
  broken.movingXyz = nullptr;
  doSuperR(&broken, &untouched, 1);
  // The problem is rebuilt so that this call lacks just the radii.
  broken = fit.problem();
  broken.radii = nullptr;
  doSuperR(&broken, &untouched, 1);
  doSuperR(nullptr, &untouched, 1);
  SuperRProblem fine = fit.problem();
  doSuperR(&fine, nullptr, 1);
  EXPECT_EQ(untouched.value, 42.0);
  EXPECT_TRUE(capture.text().empty());
}

}  // namespace
