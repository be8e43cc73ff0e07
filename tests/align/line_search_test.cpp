#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "align/line_search.h"

namespace corvin {
namespace {

using Vec6 = std::array<double, 6>;

// f(x) = 1/2 sum a_i x_i^2 - b . x, minimised at x_i = b_i / a_i (exact in these numbers).
constexpr Vec6 kA{1, 2, 4, 0.5, 1, 2};
constexpr Vec6 kB{1, 2, 4, 1, -3, 1};
constexpr Vec6 kMinimiser{1, 1, 1, 2, -3, 0.5};

int gQuadraticCalls = 0;

void quadratic(const int* n, const double* x, double* result, double* grad, double*, void*, void*, const int* request,
               void*, const SuperRProblem*) {
  ++gQuadraticCalls;
  EXPECT_TRUE(*request == 1 || *request == 33);
  double f = 0.0;
  for (int i = 0; i < *n; ++i) {
    f += 0.5 * kA[i] * x[i] * x[i] - kB[i] * x[i];
    grad[i] = kA[i] * x[i] - kB[i];
  }
  result[0] = f;
  result[1] = 0.0;
}

// A function that only rises along +x0 while its gradient claims descent there.
void misleading(const int*, const double* x, double* result, double* grad, double*, void*, void*, const int*, void*,
                const SuperRProblem*) {
  result[0] = 5.0 + x[0];
  for (int i = 0; i < 6; ++i) grad[i] = i == 0 ? -1.0 : 0.0;
}

struct Search {
  Vec6 x{}, g{}, s{}, wa{};
  double f = 0.0, stp = 1.0;
  int info = 12345, nfev = -1;

  void startQuadratic(const Vec6& at) {
    x = at;
    f = 0.0;
    for (int i = 0; i < 6; ++i) {
      f += 0.5 * kA[i] * at[i] * at[i] - kB[i] * at[i];
      g[i] = kA[i] * at[i] - kB[i];
    }
  }
  void run(SuperRObjectiveFn objective = quadratic, int n = 6, int flag = 1) {
    superRLineSearch(&n, x.data(), &f, g.data(), s.data(), &stp, &info, wa.data(), &nfev, &flag, nullptr, objective,
                     superRTrialPoint, superRDot);
  }
};

class LineSearch : public testing::Test {
 protected:
  void SetUp() override {
    const int n = 6;
    int iopt[18], status;
    double ropt[8];
    superRDefaults(&n, iopt, ropt, &status);
  }
};

TEST_F(LineSearch, ExactStepOnAQuadraticEndsAfterOneEvaluation) {
  Search newton;
  newton.startQuadratic({0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 6; ++i) newton.s[i] = kMinimiser[i];  // the Newton step from 0
  newton.run();
  EXPECT_EQ(newton.nfev, 1);
  EXPECT_EQ(newton.info, 8);  // the gradient vanishes at the minimiser: dg = 0
  EXPECT_EQ(newton.x, kMinimiser);
  EXPECT_EQ(newton.stp, 1.0);
  EXPECT_EQ(newton.wa, (Vec6{}));

  Search overshoot;  // one and a half Newton steps: past the minimiser, dg > 0
  overshoot.startQuadratic({0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 6; ++i) overshoot.s[i] = 1.5 * kMinimiser[i];
  overshoot.run();
  EXPECT_EQ(overshoot.nfev, 1);
  EXPECT_EQ(overshoot.info, 7);
}

TEST_F(LineSearch, GoesOnExtrapolatingWhileTheFunctionStillFallsSteeply) {
  // Along s = minimiser / 10 the minimum lies at step 10. Step 3 already meets both conditions but
  // has fallen far below the good-decrease threshold, so the search keeps going.
  Search s;
  s.startQuadratic({0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 6; ++i) s.s[i] = kMinimiser[i] / 10.0;
  s.stp = 3.0;
  s.run();
  EXPECT_GT(s.nfev, 1);
  EXPECT_GT(s.info, 0);
  EXPECT_LT(std::fabs(s.stp - 10.0), 7.0 - 1e-9);
  double fmin = 0.0;
  for (int i = 0; i < 6; ++i) fmin -= 0.5 * kB[i] * kMinimiser[i];
  EXPECT_LT(s.f, 0.5 * fmin);
}

TEST_F(LineSearch, NonDescentDirectionsAreRepaired) {
  const Vec6 start{0.5, -1, 2, 0, 1, 0.25};
  struct Case {
    const char* name;
    double scale;  // s = scale * g
  };
  for (const Case& c : {Case{"ascent", 1.0}, Case{"zero", 0.0}}) {
    SCOPED_TRACE(c.name);
    Search s;
    s.startQuadratic(start);
    const Vec6 g0 = s.g;
    const double f0 = s.f;
    for (int i = 0; i < 6; ++i) s.s[i] = c.scale * s.g[i];
    s.run();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.s[i], -g0[i]) << i;  // replaced by steepest descent
    EXPECT_GT(s.info, 10);
    EXPECT_LE(s.info, 18);
    EXPECT_LT(s.f, f0);
    EXPECT_EQ(s.wa, start);
  }

  // A direction that the bend alone turns downhill keeps its bent form.
  Search bent;
  bent.startQuadratic(start);
  bent.s = {0, 0, 0, 0, 0, 0};
  bent.s[0] = 1e-3 * bent.g[0];  // slightly uphill, much shorter than g
  bent.run();
  EXPECT_NE(bent.s[0], -bent.wa[0]);
  EXPECT_GT(bent.info, 0);
  EXPECT_LT(bent.info, 10);
}

TEST_F(LineSearch, ZeroGradientAndRefusedInputsEvaluateNothing) {
  gQuadraticCalls = 0;
  Search flat;
  flat.startQuadratic(kMinimiser);  // g = 0 exactly
  flat.s = {1, -1, 2, 0, 0.5, 1};
  flat.run();
  EXPECT_EQ(flat.info, 7);
  EXPECT_EQ(flat.nfev, 0);
  for (double v : flat.s) {
    EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(v, 0.0);
  }
  EXPECT_EQ(flat.x, kMinimiser);

  struct Case {
    const char* name;
    int n;
    double stp;
  };
  for (const Case& c : {Case{"zero step", 6, 0.0}, Case{"negative step", 6, -1.0}, Case{"no parameters", 0, 1.0}}) {
    SCOPED_TRACE(c.name);
    Search s;
    s.startQuadratic({0, 0, 0, 0, 0, 0});
    s.s = kMinimiser;
    s.stp = c.stp;
    s.run(quadratic, c.n);
    EXPECT_EQ(s.nfev, 0);
    EXPECT_EQ(s.info, 12345);
    EXPECT_EQ(s.x, (Vec6{}));
  }
  EXPECT_EQ(gQuadraticCalls, 0);
}

TEST_F(LineSearch, NoBetterPointEndsBackAtTheStartAfterSixteenEvaluations) {
  Search s;
  s.x = {0, 0, 0, 0, 0, 0};
  s.f = 5.0;
  s.g = {-1, 0, 0, 0, 0, 0};
  s.s = {1, 0, 0, 0, 0, 0};
  s.run(misleading);
  EXPECT_EQ(s.nfev, 16);
  EXPECT_EQ(s.info, -13);
  EXPECT_EQ(s.stp, 0.0);
  EXPECT_EQ(s.x, (Vec6{}));
  EXPECT_EQ(s.f, 5.0);
  EXPECT_EQ(s.g[0], -1.0);
}

TEST_F(LineSearch, FlagChoosesTheRequestWord) {
  for (int flag : {0, 1, 5}) {
    Search s;
    s.startQuadratic({0, 0, 0, 0, 0, 0});
    s.s = kMinimiser;
    s.run(quadratic, 6, flag);  // the objective checks the request is 1 or 33
    EXPECT_EQ(s.info, 8);
  }
}

TEST(SuperRStep, SafeguardedStepsOnKnownCubics) {
  // f(t) = 2t^2 - t: f(0) = 0, f'(0) = -1, minimum at t = 0.25.
  struct Case {
    const char* name;
    double stp, fp, dp;
    int bracketedIn;
    int info;
    double newStp, stx, sty;
    int bracketedOut;
  };
  const Case cases[] = {
      // Higher value at 1 (f = 1, f' = 3): cubic and quadratic both give the minimum; bracketed.
      {"higher value", 1.0, 1.0, 3.0, 0, 1, 0.25, 0.0, 1.0, -1},
      // Slope changes sign at 0.5 (f = 0, f' = 1): the secant gives the minimum; bracketed.
      {"sign change", 0.5, 0.0, 1.0, 0, 2, 0.25, 0.5, 0.0, -1},
      // Still falling at 0.1 with a steeper slope (f = -0.05, f' = -1.5): jump to the upper bound.
      {"steeper", 0.1, -0.05, -1.5, 0, 4, 5.0, 0.1, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double stx = 0, fx = 0, dx = -1, sty = 0, fy = 0, dy = -1, stp = c.stp;
    int bracketed = c.bracketedIn, info = -9;
    const double stpmin = 0.0, stpmax = 5.0;
    superRStep(&stx, &fx, &dx, &sty, &fy, &dy, &stp, &c.fp, &c.dp, &bracketed, &stpmin, &stpmax, &info);
    EXPECT_EQ(info, c.info);
    EXPECT_NEAR(stp, c.newStp, 1e-15);
    EXPECT_EQ(stx, c.stx);
    EXPECT_EQ(sty, c.sty);
    EXPECT_EQ(bracketed, c.bracketedOut);
  }

  // An uphill trial from the best point is refused and nothing changes.
  double stx = 0, fx = 0, dx = 1, sty = 0, fy = 0, dy = 1, stp = 0.5;
  const double fp = 1, dp = 1, lo = 0, hi = 5;
  int bracketed = 0, info = -9;
  superRStep(&stx, &fx, &dx, &sty, &fy, &dy, &stp, &fp, &dp, &bracketed, &lo, &hi, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(stp, 0.5);
  EXPECT_EQ(stx, 0.0);
  EXPECT_EQ(bracketed, 0);
}

TEST(SuperRDefaults, FillsTheOptionBlocksAndSettings) {
  const int n = 6;
  int iopt[18];
  double ropt[8];
  int status = 0;
  superRDefaults(&n, iopt, ropt, &status);
  const int wantInts[18] = {0, 0, 0, 600, 6, 600, 0, 0, 0, 1, 6, 1, 0, 20, 0, 1, 0, 0};
  EXPECT_EQ(0, std::memcmp(iopt, wantInts, sizeof wantInts));
  EXPECT_EQ(status, -10);
  const double wantReals[8] = {1e-8, std::sqrt(std::ldexp(1.0, -52)), 0.5, 0.5, 1e-10, 1e-4, 0.9, 1e-7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ropt[i], wantReals[i]) << i;

  for (int bad : {0, -3}) {
    int blockI[18] = {};
    double blockR[8] = {};
    int st = 77;
    superRDefaults(&bad, blockI, blockR, &st);
    EXPECT_EQ(st, 77);
    EXPECT_EQ(blockI[3], 0);
    EXPECT_EQ(blockR[0], 0.0);
  }
}

TEST(SuperROptions, CheckAndWorkspaceRefuseWhatTheyCannotMend) {
  const int n = 6;
  int iopt[18];
  double ropt[8];
  int status = 0;
  superRDefaults(&n, iopt, ropt, &status);
  // Out-of-range entries are mended.
  iopt[0] = 3, iopt[1] = -2, iopt[9] = 4, iopt[11] = 9, iopt[13] = 0;
  ropt[0] = 0.0, ropt[2] = 1.5, ropt[5] = 0.95, ropt[6] = 0.9;
  superROptionCheck(&n, iopt, ropt, &status);
  EXPECT_EQ(iopt[0], 0);
  EXPECT_EQ(iopt[1], 0);
  EXPECT_EQ(iopt[9], 1);
  EXPECT_EQ(iopt[11], 1);
  EXPECT_EQ(iopt[13], 20);
  EXPECT_EQ(ropt[0], 100.0 * std::ldexp(1.0, -52));
  EXPECT_EQ(ropt[2], 0.5);
  EXPECT_EQ(ropt[5], 1e-4);
  EXPECT_EQ(ropt[6], 0.9);
  EXPECT_EQ(status, -10);

  struct Refusal {
    int n, entry, value, status;
  };
  for (const Refusal& r : {Refusal{0, 0, 0, -1}, Refusal{6, 4, 0, -4}, Refusal{6, 10, 0, -11}}) {
    superRDefaults(&n, iopt, ropt, &status);
    iopt[r.entry] = r.value;
    superROptionCheck(&r.n, iopt, ropt, &status);
    EXPECT_EQ(status, r.status) << r.entry;
  }

  // q = 3n + 4 max(n, m); real length m + 6n + q, integer length m + 4n + q + 1.
  const int m = 2;
  int ws = 0;
  const int realNeed = 2 + 36 + 42, intNeed = 2 + 24 + 42 + 1;
  superRWorkspace(&n, &m, &realNeed, &intNeed, &ws);
  EXPECT_EQ(ws, 0);
  const int realShort = realNeed - 1;
  superRWorkspace(&n, &m, &realShort, &intNeed, &ws);
  EXPECT_EQ(ws, -1);
}

TEST(MachinePrecision, DoubleArithmeticConstants) {
  const int one = 1, two = 2, three = 3, four = 4;
  EXPECT_EQ(machinePrecision(&one), 2.220446049250313e-16);
  EXPECT_EQ(machinePrecision(&two), std::ldexp(1.0, -1020) * 100.0);
  EXPECT_EQ(machinePrecision(&three), 1.0 / (std::ldexp(1.0, -1020) * 100.0));
  EXPECT_EQ(machinePrecision(&four), 0.0);
}

}  // namespace
}  // namespace corvin
