// doSuperR: the six-parameter rigid superposition minimiser. Newton steps on the analytic Hessian,
// a steepest-descent step in place of every fifth one, and a block of six partial line searches
// whenever the Newton system is refused or the previous search needed many evaluations. A run
// that stops moving never passes for converged: a block search after one that ended back at its
// start begins again from 1.0, and an unmoved iteration with a large gradient never counts.
#include "align/superposition.h"

#include <cmath>

#include "align/line_search.h"
#include "align/run_objective.h"
#include "align/superposition_objective.h"
#include "corvin/pharm.h"
#include "export.h"
#include "fortran/blas.h"
#include "output/channel.h"

namespace corvin {
namespace {

constexpr int kParams = 6;
constexpr int kMaxIterations = 100;
constexpr double kEarlyExitGradient = 5.0000000000000004e-08;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegrees = 57.29582790879778;  // the trace's radian-to-degree factor
// The count runs 0 to 3 through four Newton steps; the fifth iteration finds it at 4, takes
// steepest descent and sets it back to 0.
constexpr int kNewtonRun = 4;       // Newton steps before a steepest-descent step
constexpr int kQuickSearch = 4;     // evaluations a search may take without forcing a block step
constexpr double kTolerance = 0.0005;
constexpr double kAbsoluteTolerance = 0.005;
constexpr double kTightFactorF = 0.01;
constexpr double kTightFactorX = 0.05;
constexpr double kTightFactorG = 0.05;
constexpr double kTightAbsolute = 0.00025;
constexpr int kConvergedFast = 9;
// The loop ends once conv exceeds 2: two iterations in a row that pass four tests (2 + 2), or one
// of those followed by a three-test pass (2 + 1), are enough.
constexpr int kConvergedAbove = 2;
constexpr int kMustMatchFromIndex = 11;
constexpr double kMustMatchGradient = 1.0;
constexpr int kMustMatchLimit = 4;
constexpr int kMustMatchType = 1;
constexpr int kLineSearchFlag = 1;

// BLAS and LAPACK take every argument by reference, so even the stride of 1 needs an address.
const int kOne = 1;

double norm6(const double* v) { return dnrm2_(&kParams, v, &kOne); }

// One piece per centre: "*" for a matched centre, " " otherwise (also when no flags are kept).
void printMarks(const SuperRProblem& problem) {
  for (int i = 0; i < problem.nPoints; ++i) {
    const bool matched = problem.flags != nullptr && problem.flags[i] == kCentreMatched;
    alignOutput("%s", matched ? "*" : " ");
  }
}

struct Minimiser {
  Minimiser(const SuperRProblem& p, StallRule r, const EvaluationPath& e, RunObjective* fast)
      : problem(p), rule(r), path(e), run(fast), objective(fast != nullptr ? runObjective : e.objective) {}

  const SuperRProblem& problem;
  StallRule rule;
  EvaluationPath path;
  RunObjective* run;  // the run's evaluator, when it evaluates
  SuperRObjectiveFn objective;
  double x[kParams] = {0, 0, 0, 0, 0, 0};
  double g[kParams] = {};
  double hess[36] = {};
  double objResult[2] = {};
  double wa[kParams] = {};
  double F = 0.0;
  double alpha = 1.0;
  int info = 0;
  StallCounts stalls;

  // hess belongs to x while no search and no wrap has moved x since the evaluation that wrote it;
  // the solve overwrites it.
  bool hessAtX = false;

  void evaluate(int request) {
    objective(&kParams, x, objResult, g, hess, nullptr, nullptr, &request, nullptr, &problem);
    F = objResult[0];
    hessAtX = (request & 7) >= kRequestHessian;
  }

  // The value, gradient and Hessian at x: the line search's latest evaluation completed when it was
  // at x, else a new evaluation.
  void evaluateWithHessian() {
    if (run != nullptr && run->hessianAtLatest(x, objResult, g, hess)) {
      F = objResult[0];
      hessAtX = true;
      return;
    }
    evaluate(kRequestGradient | kRequestHessian);
  }

  // One line search from x along s with the current alpha; returns its evaluation count.
  int search(double* s) {
    int nfev = 0;
    superRLineSearch(&kParams, x, &F, g, s, &alpha, &info, wa, &nfev, &kLineSearchFlag, &problem, objective,
                     superRTrialPoint, superRDot);
    if (nfev > 0) hessAtX = false;
    return nfev;
  }

  // Six searches along parts of the gradient: translation, translation, angles, translation, the
  // steepest single angle, angles. Each starts from the step length the previous one returned; after
  // one that ended back at its start (length 0) the next starts from 1.0, since from 0 it would
  // return at once and leave the rest of the block unmoved. Returns the total evaluation count.
  int blockStep() {
    alpha = 1.0;
    int nfev = 0;
    for (int part = 0; part < 6; ++part) {
      if (part > 0 && alpha == 0.0) {
        ++stalls.zeroStarts;
        if (rule == StallRule::kRestart) alpha = 1.0;
      }
      double s[kParams] = {0, 0, 0, 0, 0, 0};
      switch (part) {
        case 0:
        case 1:
        case 3:
          for (int k = 3; k < 6; ++k) s[k] = -g[k];
          break;
        case 2:
        case 5:
          for (int k = 0; k < 3; ++k) s[k] = -g[k];
          break;
        default: {
          const double g0 = g[0] * g[0], g1 = g[1] * g[1], g2 = g[2] * g[2];
          const int k = g1 >= g0 ? (g2 >= g1 ? 2 : 1) : (g2 >= g0 ? 2 : 0);
          s[k] = -g[k];
          break;
        }
      }
      nfev += search(s);
    }
    return nfev;
  }
};

}  // namespace

namespace {

// The run itself; fast is the run's evaluator, or NULL when the path's objective evaluates.
StallCounts minimise(const SuperRProblem& problem, SuperRResult& result, int verbose, StallRule rule,
                     const EvaluationPath& path, RunObjective* fast) {
  const bool trace = verbose != 0;

  int iopt[18];
  double ropt[8];
  int status = 0;
  superRDefaults(&kParams, iopt, ropt, &status);

  Minimiser run(problem, rule, path, fast);
  run.evaluate(kRequestHessian);
  double unmatched = run.objResult[1];

  if (trace) {
    alignOutput("Start    : F%-3d = %12.8g (%8.3g) %30s [", 0, run.F, unmatched, " ");
    printMarks(problem);
    alignOutput("]\n");
  }

  double gnorm = norm6(run.g);
  if (gnorm < (std::fabs(run.F) + 1.0) * kEarlyExitGradient && gnorm < kEarlyExitGradient) {
    if (trace) alignOutput("exiting early %f %f\n", norm6(run.x), gnorm);
    for (int k = 0; k < 3; ++k) result.angles[k] = 0.0, result.shift[k] = 0.0;
    result.value = run.F;
    result.gradNorm = gnorm;
    result.lastStep = 0.0;
    return run.stalls;
  }

  double* x = run.x;
  double Fprev = run.F;
  double delx = 0.0;
  int conv = 0, umc = 0, eligible = 0, newtonCount = 0, blockFlag = 0;
  for (int index = 0; index < kMaxIterations; ++index) {
    for (int k = 0; k < 3; ++k) {
      const double before = x[k];
      if (x[k] > kPi) x[k] -= kTwoPi;
      if (x[k] < -kPi) x[k] += kTwoPi;
      if (x[k] != before) run.hessAtX = false;
    }

    char kind = 'M';
    int nfev = 0;
    double xnorm = 0.0;
    bool block = blockFlag != 0;
    if (!block) {
      // The evaluation at the start gave this point's value, gradient, flags and Hessian already;
      // evaluating again would give the same bits.
      if (!run.hessAtX || !path.reuseStart) run.evaluateWithHessian();
      run.hessAtX = false;
      unmatched = run.objResult[1];
      Fprev = run.F;
      double d[kParams];
      dcopy_(&kParams, run.g, &kOne, d, &kOne);
      int pivots[kParams];
      int lapackInfo = 0;
      dgesv_(&kParams, &kOne, run.hess, &kParams, pivots, d, &kParams, &lapackInfo);
      // A solve that runs out of range (a tiny or subnormal pivot) is refused like a singular one.
      bool solved = lapackInfo == 0;
      for (double v : d) solved = solved && std::isfinite(v);
      if (!solved || ddot_(&kParams, run.g, &kOne, d, &kOne) < 0.0) {
        block = true;
      } else {
        double s[kParams];
        if (newtonCount < kNewtonRun) {
          run.alpha = 1.0;
          ++newtonCount;
          kind = ' ';
          for (int k = 0; k < kParams; ++k) s[k] = -d[k];
        } else {
          newtonCount = 0;
          kind = 'G';
          for (int k = 0; k < kParams; ++k) s[k] = -run.g[k];
        }
        nfev = run.search(s);
        xnorm = norm6(x);
        delx = run.alpha * norm6(s);
        gnorm = norm6(run.g);
        blockFlag = nfev <= kQuickSearch ? 0 : blockFlag + 1;
      }
    }
    if (block) {
      kind = 'M';
      double x0[kParams];
      dcopy_(&kParams, x, &kOne, x0, &kOne);
      nfev = run.blockStep();
      xnorm = norm6(x);
      gnorm = norm6(run.g);
      double step[kParams];
      for (int k = 0; k < kParams; ++k) step[k] = x[k] - x0[k];
      delx = norm6(step);
      blockFlag = 0;
      newtonCount = 0;
    }

    const double F = run.F;
    const double tolF = (1.0 + F) * kTolerance;
    const double tolX = (1.0 + xnorm) * kTolerance;
    const double decrease = Fprev - F;
    const bool t[5] = {decrease >= 0.0 && decrease < tolF, delx < tolX, gnorm < tolF, gnorm < kAbsoluteTolerance,
                       delx < kAbsoluteTolerance};
    const int passed = t[0] + t[1] + t[2] + t[3] + t[4];
    // A step that did not move proves nothing while the gradient is not small: the searches merely
    // failed, so the iteration leaves the counter as it stands.
    const bool stalled = delx == 0.0 && !(t[2] && t[3]);
    if (stalled) ++run.stalls.unmoved;
    if (rule == StallRule::kCarry || !stalled) {
      if (passed < 4) {
        conv = (passed == 3 && t[0]) ? conv + 1 : 0;
      } else {
        conv += 2;
        if (passed == 5 && decrease < kTightFactorF * tolF && delx < kTightFactorX * tolX &&
            gnorm < kTightFactorG * tolF && gnorm < kTightAbsolute && delx < kTightAbsolute) {
          conv = kConvergedFast;
        }
      }
    }

    if (index >= kMustMatchFromIndex && kind == 'M' && gnorm < kMustMatchGradient) {
      ++eligible;
      bool missing = false;
      // Without flags no class is known, so no centre counts as missing.
      if (problem.types != nullptr && problem.flags != nullptr) {
        for (int i = 0; i < problem.nPoints; ++i) {
          if (problem.types[i] == kMustMatchType && problem.flags[i] != kCentreMatched) missing = true;
        }
      }
      umc = missing ? umc + 1 : 0;
    } else {
      eligible = 0;
      umc = 0;
    }

    if (trace) {
      if (index == 0) {
        alignOutput("Iteration: F%-3s = %12s (%3s) %9s %9s [%5s]   <%2s>  [%s]\n", "xxx", "Score", "S2", "delx",
                    "gnorm", "tests", "L", "matches...");
      }
      alignOutput("Iteration: F%-3d = %12.7g (%3g) %9.3g %9.3g [%c%c%c%c%c]", index + 1, F, unmatched, delx, gnorm,
                  t[0] ? '1' : ' ', t[1] ? '2' : ' ', t[2] ? '3' : ' ', t[3] ? '4' : ' ', t[4] ? '5' : ' ');
      if (conv > 0) {
        alignOutput(" %d", conv);
      } else {
        alignOutput(" %s", umc == 0 ? " " : umc == 1 ? "." : umc == 2 ? "x" : "X");
      }
      alignOutput(" <%2d>%c [", nfev, kind);
      printMarks(problem);
      alignOutput("]");
      alignOutput(" {%8.3f %8.3f %8.3f,  %9.4f %9.4f %9.4f}", x[0] * kDegrees, x[1] * kDegrees, x[2] * kDegrees,
                  x[3], x[4], x[5]);
      alignOutput("\n");
    }

    if (conv > kConvergedAbove || (eligible != 0 && umc >= kMustMatchLimit)) break;
  }

  for (int k = 0; k < 3; ++k) result.angles[k] = x[k], result.shift[k] = x[3 + k];
  result.value = run.F;
  result.gradNorm = gnorm;
  result.lastStep = delx;

  if (verbose > 0) {
    printMarks(problem);
    alignOutput("\n");
    alignOutput("-------- %d\n", problem.nPoints);
    const double* shift1 = result.frameShift;
    const double* rot1 = result.frameAngles;
    const double* rot2 = result.angles;
    const double* shift2 = result.shift;
    alignOutput("Tran. #1 : %11.7g %11.7g %11.7g\n", shift1[0], shift1[1], shift1[2]);
    alignOutput("Rot.  #1 : %11.7g %11.7g %11.7g\n", rot1[0] * kDegrees, rot1[1] * kDegrees, rot1[2] * kDegrees);
    alignOutput("Rot.  #2 : %11.7g %11.7g %11.7g\n", rot2[0] * kDegrees, rot2[1] * kDegrees, rot2[2] * kDegrees);
    alignOutput("Tran. #2 : %11.7g %11.7g %11.7g\n", shift2[0], shift2[1], shift2[2]);
    alignOutput("Score(RMS) %11.7g\n", result.value);
  }
  return run.stalls;
}

}  // namespace

StallCounts minimiseSuperposition(const SuperRProblem& problem, SuperRResult& result, int verbose, StallRule rule,
                                  const EvaluationPath& path) {
  if (path.runEvaluator && path.objective == superRObjective && RunObjective::holds(problem)) {
    RunObjective fast(problem);
    ActiveRunObjective active(fast);
    return minimise(problem, result, verbose, rule, path, &fast);
  }
  return minimise(problem, result, verbose, rule, path, nullptr);
}

StallCounts minimiseSuperposition(const SuperRProblem& problem, SuperRResult& result, int verbose, StallRule rule,
                                  RunObjective& run) {
  ActiveRunObjective active(run);
  return minimise(problem, result, verbose, rule, EvaluationPath{}, &run);
}

}  // namespace corvin

CORVIN_EXPORT void doSuperR(const SuperRProblem* problem, SuperRResult* result, int verbose) {
  if (problem == nullptr || result == nullptr) return;
  if (problem->nPoints > 0 &&
      (problem->fixedXyz == nullptr || problem->movingXyz == nullptr || problem->radii == nullptr)) {
    return;
  }
  corvin::minimiseSuperposition(*problem, *result, verbose, corvin::StallRule::kRestart);
}
