/*
 * Searches along a direction for a step that lowers the objective enough and flattens its slope,
 * in the manner of Moré and Thuente. The search loop sets a trial point, evaluates the objective
 * there and tests the result, then lets the step routine narrow or extend the interval and propose
 * the next step. Settings, search state and workspace offsets are held per thread, so the routine
 * that writes the defaults must run on a thread before that thread searches. Functions that check
 * options and workspace sizes and measure the arithmetic's precision complete the set.
 */
#include "align/line_search.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "fortran/blas.h"

namespace corvin {

namespace {

// Fixed values of the search.
constexpr double kStepMin = 1e-20;
constexpr double kStepMax = 1e20;
constexpr double kIntervalTolerance = 1e-17;  // relative width at which a bracket counts as closed
constexpr double kExtrapolation = 4.0;
constexpr double kInitialWidth = 1e20;
constexpr double kInitialPreviousWidth = 2e20;
constexpr double kBisectionTest = 0.66;
constexpr double kMidpoint = 0.5;
constexpr double kGoodDecrease = 0.8999999761581421;  // 0.9 held in single precision
// The step's safeguard factor, held in single precision.
constexpr double kStepSafeguard = 0.6600000262260437;
constexpr double kCubicThree = 3.0;
constexpr double kHalf = 0.5;

// Settings written by superRDefaults.
constexpr double kDefaultFtol = 1e-10;
constexpr double kDefaultGtol = 0.9;
constexpr int kDefaultMaxfev = 16;

// Objective requests: both ask for the value and the gradient.
constexpr int kRequestFlagZero = 33;
constexpr int kRequestOtherwise = 1;

constexpr int kTrue = -1;  // logical flags: the lowest bit is the value
constexpr int kFalse = 0;
bool isTrue(int logical) { return (logical & 1) != 0; }

// The settings superRDefaults wrote (zero before its first call, which makes every search refuse).
struct SuperRLineOpts {
  double ftol;  // sufficient-decrease factor
  double gtol;  // curvature factor
  int maxfev;   // evaluation limit per search
};
// Thread-local, so defaults written on one thread do not reach another, where maxfev would still
// be 0.
thread_local SuperRLineOpts gOpts{};
thread_local double gEpsilon = 0.0;  // recorded for the option check

// The working state of the current search, with the scratch the objective writes.
struct SearchState {
  double stx, fx, dgx, sty, fy, dgy, stmin, stmax, width, width1;
  int brackt, stage1, infoc;
  double finit, dginit, dgtest;
  double stbest, fbest, fgood;
  int repair;  // 0 none, 1 the direction was bent towards -g, 2 it was replaced by -g
  double objResult[2];
  double hessSlot[36];
  int request;
};
// The search works on this object by reference, so an objective must not start another search on
// the same thread: it would overwrite the interval of the one in progress.
thread_local SearchState gState{};

// Start positions (1-based) of the parts of the real and integer workspaces.
struct WorkspaceParts {
  long long real[7];
  long long integer[5];
};
thread_local WorkspaceParts gWorkspace{};

// Clips at the top only. With n = 30,000,000 the product 100 * n is 3,000,000,000, which becomes
// 2147483647.
int saturate(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

}  // namespace

// Computes each trial from the saved start rather than from the previous trial, so rounding does
// not build up over the steps.
void superRTrialPoint(const int* n, double* x, const double* base, const double* a, const double* d,
                      const SuperRProblem* /*problem*/) {
  for (int i = 0; i < *n; ++i) x[i] = base[i] + *a * d[i];
}

double superRDot(const int* n, const double* u, const double* v, const double* /*wa*/, const double* /*x*/,
                 const SuperRProblem* /*problem*/) {
  double sum = 0.0;
  for (int i = 0; i < *n; ++i) sum += u[i] * v[i];
  return sum;
}

// Takes one interval step. stx is the end with the lowest value so far, sty the other end and stp
// the trial just evaluated; all three are updated in place, and stp leaves as the next trial. info
// names the case used, 1 to 4, or stays 0 when the input is refused.
void superRStep(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy, double* stp,
                const double* fp, const double* dp, int* bracketed, const double* stpmin,
                const double* stpmax, int* info) {
  *info = 0;
  const bool brackt = isTrue(*bracketed);
  // Refuses a trial on or outside the bracket, a slope at stx that does not descend towards the
  // trial, or reversed limits. Nothing but info has changed then, and the search answers a 0 by
  // going back to its best step.
  if ((brackt && (*stp <= std::min(*stx, *sty) || *stp >= std::max(*stx, *sty))) || *dx * (*stp - *stx) >= 0.0 ||
      *stpmax < *stpmin) {
    return;
  }
  // The division is defined because a zero dx makes the product tested above zero, which has
  // already returned.
  const double sgnd = *dp * (*dx / std::fabs(*dx));
  bool bound = false;
  double stpf = 0.0;

  if (*fp > *fx) {
    // Higher value: a minimiser is bracketed. Cubic or the mean of cubic and quadratic.
    *info = 1;
    bound = true;
    const double theta = kCubicThree * (*fx - *fp) / (*stp - *stx) + *dx + *dp;
    const double s = std::max({std::fabs(theta), std::fabs(*dx), std::fabs(*dp)});
    // Dividing by the largest magnitude before squaring keeps large slopes from overflowing.
    double gamma = s * std::sqrt((theta / s) * (theta / s) - (*dx / s) * (*dp / s));
    if (*stp < *stx) gamma = -gamma;
    const double p = (gamma - *dx) + theta;
    const double q = ((gamma - *dx) + gamma) + *dp;
    const double r = p / q;
    const double stpc = *stx + r * (*stp - *stx);
    // With stx = 0, fx = 1, dx = -1 and stp = 1, fp = 2, the factor is -1 / (-1 - 1) * 0.5, so the
    // quadratic's minimiser is 0.25. With dp = 3 the cubic gives 0.25 as well.
    const double stpq = *stx + ((*dx / ((*fx - *fp) / (*stp - *stx) + *dx)) * kHalf) * (*stp - *stx);
    stpf = std::fabs(stpc - *stx) < std::fabs(stpq - *stx) ? stpc : stpc + (stpq - stpc) * kHalf;
    *bracketed = kTrue;
  } else if (sgnd < 0.0) {
    // Derivatives of opposite sign: bracketed. Cubic or secant, whichever lies farther.
    *info = 2;
    const double theta = kCubicThree * (*fx - *fp) / (*stp - *stx) + *dx + *dp;
    const double s = std::max({std::fabs(theta), std::fabs(*dx), std::fabs(*dp)});
    // dx and dp differ in sign here, so the value under the root cannot be negative.
    double gamma = s * std::sqrt((theta / s) * (theta / s) - (*dx / s) * (*dp / s));
    if (*stp > *stx) gamma = -gamma;
    const double p = (gamma - *dp) + theta;
    const double q = ((gamma - *dp) + gamma) + *dx;
    const double r = p / q;
    const double stpc = *stp + r * (*stx - *stp);
    // Zero of the line through both slopes: dx = -2 at 0 and dp = 1 at 1 give 1 + (1/3) * (0 - 1)
    // = 2/3.
    const double stpq = *stp + (*dp / (*dp - *dx)) * (*stx - *stp);
    stpf = std::fabs(stpc - *stp) > std::fabs(stpq - *stp) ? stpc : stpq;
    *bracketed = kTrue;
  } else if (std::fabs(*dp) < std::fabs(*dx)) {
    // Same sign, shrinking derivative.
    *info = 3;
    bound = true;
    const double theta = kCubicThree * (*fx - *fp) / (*stp - *stx) + *dx + *dp;
    const double s = std::max({std::fabs(theta), std::fabs(*dx), std::fabs(*dp)});
    // Slopes of equal sign can make the radicand negative, when the cubic has no minimiser; the
    // clamp to 0 avoids a NaN.
    double gamma = s * std::sqrt(std::max(0.0, (theta / s) * (theta / s) - (*dx / s) * (*dp / s)));
    if (*stp > *stx) gamma = -gamma;
    const double p = (gamma - *dp) + theta;
    const double q = (gamma + (*dx - *dp)) + gamma;
    const double r = p / q;
    double stpc;
    // A negative r places the cubic's minimiser beyond the trial, seen from stx. Otherwise the
    // cubic gives no usable step that way, and the limit in the direction of travel stands in for
    // it.
    if (r < 0.0 && gamma != 0.0) {
      stpc = *stp + r * (*stx - *stp);
    } else if (*stp > *stx) {
      stpc = *stpmax;
    } else {
      stpc = *stpmin;
    }
    const double stpq = *stp + (*dp / (*dp - *dx)) * (*stx - *stp);
    // Inside a bracket the candidate nearer the trial is the cautious choice; without one the
    // farther candidate is taken, to reach a minimiser sooner.
    if (brackt) {
      stpf = std::fabs(*stp - stpc) < std::fabs(*stp - stpq) ? stpc : stpq;
    } else {
      stpf = std::fabs(*stp - stpc) > std::fabs(*stp - stpq) ? stpc : stpq;
    }
  } else {
    // Same sign, derivative not shrinking.
    *info = 4;
    // With a bracket the cubic is fitted between the trial and sty, not stx. Without one the step
    // jumps to a limit: from stx = 0 and stp = 1 the search allows up to 5.
    if (brackt) {
      const double theta = kCubicThree * (*fp - *fy) / (*sty - *stp) + *dy + *dp;
      const double s = std::max({std::fabs(theta), std::fabs(*dy), std::fabs(*dp)});
      double gamma = s * std::sqrt((theta / s) * (theta / s) - (*dy / s) * (*dp / s));
      if (*stp > *sty) gamma = -gamma;
      const double p = (gamma - *dp) + theta;
      const double q = ((gamma - *dp) + gamma) + *dy;
      const double r = p / q;
      stpf = *stp + r * (*sty - *stp);
    } else if (*stp > *stx) {
      stpf = *stpmax;
    } else {
      stpf = *stpmin;
    }
  }

  // The interval follows the data alone.
  if (*fp > *fx) {
    *sty = *stp, *fy = *fp, *dy = *dp;
  } else {
    // A change of sign puts the minimiser between the old stx and the trial, so the old stx must
    // be saved in sty before the trial replaces it.
    if (sgnd < 0.0) *sty = *stx, *fy = *fx, *dy = *dx;
    *stx = *stp, *fx = *fp, *dx = *dp;
  }

  stpf = std::min(*stpmax, stpf);
  stpf = std::max(*stpmin, stpf);
  *stp = stpf;
  if (isTrue(*bracketed) && bound) {
    // Uses the ends just updated, so it must follow the interval update. With stx = 0 and sty = 1
    // the next trial is at most about 0.66, which forces the bracket to shrink.
    const double limit = *stx + kStepSafeguard * (*sty - *stx);
    *stp = *sty > *stx ? std::min(limit, *stp) : std::max(limit, *stp);
  }
}

// On entry x, f and g describe the start, which is saved in wa; s may be rewritten if it does not
// descend. After at least one evaluation x, f and g belong to the returned stp. Negative info
// marks a failed search.
void superRLineSearch(const int* n, double* x, double* f, double* g, double* s, double* stp, int* info,
                      double* wa, int* nfev, const int* flag, const SuperRProblem* problem,
                      SuperRObjectiveFn objective, SuperRTrialPointFn trialPoint, SuperRDotFn dotProduct) {
  SearchState& st = gState;
  const SuperRLineOpts opt = gOpts;
  const int one = 1;
  *nfev = 0;
  st.infoc = 1;
  // A refused call returns with *nfev at 0 and *info as the caller left it.
  if (*n <= 0 || *stp <= 0.0 || opt.ftol < 0.0 || opt.gtol < 0.0 || opt.maxfev <= 0) return;

  double dginit = ddot_(n, g, &one, s, &one);
  dcopy_(n, x, &one, wa, &one);

  // A direction that does not descend is bent towards -g component by component; if that does not
  // help, -g itself is taken. A zero gradient cannot scale the bend and has no descent at all.
  st.repair = 0;
  if (dginit >= 0.0) {
    st.repair = 1;
    if (ddot_(n, g, &one, g, &one) != 0.0) {
      for (int j = 0; j < *n; ++j) {
        // Measured again for every component, since s changes as it is bent. For g = s = (1, 0)
        // the first pass gives s = (0, 0), the slope is 0, and the fallback below takes s = (-1,
        // 0).
        const double ss = ddot_(n, s, &one, s, &one);
        const double gg = ddot_(n, g, &one, g, &one);
        s[j] = s[j] - std::sqrt(ss / gg) * g[j];
      }
      dginit = ddot_(n, g, &one, s, &one);
    }
    if (dginit >= 0.0) {
      st.repair = 2;
      for (int j = 0; j < *n; ++j) s[j] = -g[j];
      dginit = ddot_(n, g, &one, s, &one);
    }
    if (dginit >= 0.0) {
      *info = 7;
      return;
    }
  }

  st.brackt = kFalse;
  st.stage1 = kTrue;
  st.finit = *f;
  st.dginit = dginit;
  st.dgtest = opt.ftol * dginit;
  st.width = kInitialWidth;
  st.width1 = kInitialPreviousWidth;
  st.stx = 0.0, st.fx = st.finit, st.dgx = dginit;
  st.sty = 0.0, st.fy = st.finit, st.dgy = dginit;
  st.stbest = 0.0;
  st.fbest = st.finit;
  // The drop asked for does not scale with the step: finit = 10 and dginit = -2 give about 8.2.
  st.fgood = st.finit + kGoodDecrease * dginit;
  st.request = *flag == 0 ? kRequestFlagZero : kRequestOtherwise;

  // A zero step means that no trial improved on the start, and is marked by a further -10: code 3
  // becomes -3 or -13.
  const auto fail = [&](int code) { *info = *stp != 0.0 ? -code : -code - 10; };
  for (;;) {
    const bool brackt = isTrue(st.brackt);
    if (brackt) {
      st.stmin = std::min(st.stx, st.sty);
      st.stmax = std::max(st.stx, st.sty);
    } else {
      st.stmin = st.stx;
      // With stx = 1 and stp = 5 the next trial may go up to 21.
      st.stmax = *stp + kExtrapolation * (*stp - st.stx);
    }
    *stp = std::max(*stp, kStepMin);
    *stp = std::min(*stp, kStepMax);
    // Neighbouring doubles differ by about 1e-16 relative to their size, so in effect this holds
    // only once both ends coincide.
    const bool closed = brackt && st.stmax - st.stmin <= kIntervalTolerance * st.stmax;
    // Near an unusual end the trial falls back to the best point seen so far.
    if ((brackt && (*stp <= st.stmin || *stp >= st.stmax)) || *nfev >= opt.maxfev - 1 || st.infoc == 0 || closed) {
      *stp = st.stbest;
    }

    // The step is settled before this evaluation, so a fallback is evaluated too. With a limit of
    // 16 the sixteenth evaluation goes to the best step, and x, f and g match it on return.
    trialPoint(n, x, wa, stp, s, problem);
    objective(n, x, st.objResult, g, st.hessSlot, nullptr, nullptr, &st.request, nullptr, problem);
    *f = st.objResult[0];
    *info = 0;
    ++*nfev;
    const double dg = dotProduct(n, g, s, wa, x, problem);
    const double ftest1 = st.finit + *stp * st.dgtest;

    // Later tests overwrite earlier ones, so the evaluation limit (3) takes precedence over the
    // step bounds (4, 5) and over 6.
    if ((brackt && (*stp <= st.stmin || *stp >= st.stmax)) || st.infoc == 0) *info = 6;
    if (*stp == kStepMax && *f <= ftest1 && dg <= st.dgtest) *info = 5;
    if (*stp == kStepMin && (*f > ftest1 || dg >= st.dgtest)) *info = 4;
    if (*nfev >= opt.maxfev) *info = 3;

    // Sufficient decrease together with a flattened slope: for dginit = -2 and gtol = 0.9, |dg|
    // may be at most 1.8.
    const bool wolfe = *f <= ftest1 && std::fabs(dg) <= opt.gtol * (-dginit);
    bool satisfied = false;
    if (!closed) {
      // Tested before info, so a point that meets both conditions is accepted even on the last
      // evaluation.
      if (wolfe) {
        satisfied = true;
      } else if (*info != 0) {
        fail(*info);
        return;
      }
    } else {
      if (!wolfe) {
        fail(2);
        return;
      }
      satisfied = true;
    }
    if (satisfied) {
      // Both conditions hold; the search still extrapolates while the function falls steeply.
      if (dginit * dg <= 0.0 || *nfev >= opt.maxfev / 2 || brackt || *f > st.fgood) {
        int c = st.infoc;
        // Cases 3 and 4 without a bracket are reported as 5 and 6. A first-trial success is 7 or 8
        // instead, and 10 is added when -g replaced the direction, so an unbracketed case 4 then
        // gives 16.
        if ((c == 3 || c == 4) && !brackt) c += 2;
        if (*nfev == 1) c = dginit * dg < 0.0 ? 7 : 8;
        *info = st.repair == 2 ? c + 10 : c;
        return;
      }
      *info = 0;
    }

    if (isTrue(st.stage1) && *f <= ftest1 && dg >= std::min(opt.ftol, opt.gtol) * dginit) st.stage1 = kFalse;
    if (*f < st.fbest) {
      st.fbest = *f;
      st.stbest = *stp;
    }

    if (isTrue(st.stage1) && *f <= st.fx && *f > ftest1 && !brackt) {
      // The modified function f - stp * dgtest, before a minimiser is bracketed only.
      double fm = *f - *stp * st.dgtest;
      double fxm = st.fx - st.stx * st.dgtest;
      double fym = st.fy - st.sty * st.dgtest;
      double dgm = dg - st.dgtest;
      double dgxm = st.dgx - st.dgtest;
      double dgym = st.dgy - st.dgtest;
      superRStep(&st.stx, &fxm, &dgxm, &st.sty, &fym, &dgym, stp, &fm, &dgm, &st.brackt, &st.stmin, &st.stmax,
                 &st.infoc);
      // The step may have moved both ends, so the line is added back at the new stx and sty, not
      // at the old ones.
      st.fx = fxm + st.stx * st.dgtest;
      st.fy = fym + st.sty * st.dgtest;
      st.dgx = dgxm + st.dgtest;
      st.dgy = dgym + st.dgtest;
    } else {
      superRStep(&st.stx, &st.fx, &st.dgx, &st.sty, &st.fy, &st.dgy, stp, f, &dg, &st.brackt, &st.stmin,
                 &st.stmax, &st.infoc);
    }

    if (isTrue(st.brackt)) {
      // width1 is the width from two updates back. Brackets of 4, 3.5 and 3 bisect at the third,
      // as 3 >= 0.66 * 4; the huge starting widths keep the first two from doing so.
      if (std::fabs(st.sty - st.stx) >= kBisectionTest * st.width1) *stp = st.stx + kMidpoint * (st.sty - st.stx);
      st.width1 = st.width;
      st.width = std::fabs(st.sty - st.stx);
    }
  }
}

void superRDefaults(const int* n, int* iopt, double* ropt, int* status) {
  if (*n <= 0) return;
  const long long nn = *n;
  *status = -10;
  const int ints[18] = {0, 0, 0, saturate(100 * nn), *n, saturate(100 * nn), 0, 0, 0, 1, 6, 1, 0, 20, 0, 1, 0, 0};
  std::copy(ints, ints + 18, iopt);
  // The same on every call; measured once (each measurement is a loop of some fifty steps).
  static const double epsilon = [] {
    const int epsilonKind = 1;
    return machinePrecision(&epsilonKind);
  }();
  const double reals[8] = {1e-8, std::sqrt(epsilon), 0.5, 0.5, 1e-10, 1e-4, 0.9, 1e-7};
  std::copy(reals, reals + 8, ropt);
  // The search reads these constants, not iopt or ropt, so editing the arrays does not change its
  // tolerances or limit.
  gOpts = {kDefaultFtol, kDefaultGtol, kDefaultMaxfev};
  gEpsilon = epsilon;
}

// Replaces most out-of-range entries silently and writes *status only on an error, so the caller's
// earlier value survives a successful check.
void superROptionCheck(const int* n, int* iopt, double* ropt, int* status) {
  if (*n <= 0) {
    *status = -1;
    return;
  }
  if (iopt[0] != 0 && iopt[0] != 1) iopt[0] = 0;
  if (iopt[1] < 0) iopt[1] = 0;
  if (iopt[2] < 0) iopt[2] = 0;
  if (iopt[3] <= 0 || iopt[4] <= 0 || iopt[5] <= 0) {
    *status = -4;
    return;
  }
  if (iopt[0] == 1) {
    if (iopt[6] != 0 && iopt[6] != 1) iopt[6] = 0;
    // Entries 7 and 8 may be nonzero only while entry 6 is 1.
    if (iopt[6] == 0 && (iopt[7] != 0 || iopt[8] != 0)) iopt[7] = 0, iopt[8] = 0;
  } else {
    iopt[6] = 0, iopt[7] = 0, iopt[8] = 0;
  }
  if (iopt[9] != 0 && iopt[9] != 1) iopt[9] = 1;
  if (iopt[10] <= 0) {
    *status = -11;
    return;
  }
  if (iopt[11] < 0 || iopt[11] > 5) iopt[11] = 1;
  if (iopt[12] != 0 && iopt[12] != 1) iopt[12] = 0;
  if (iopt[13] < 1 || iopt[13] > 40) iopt[13] = 20;

  // Zero until superRDefaults has run on this thread; the floors below then catch negative entries
  // only.
  const double eps = gEpsilon;
  if (ropt[0] < eps) ropt[0] = 100.0 * eps;
  if (ropt[1] < eps) ropt[1] = 10.0 * std::sqrt(eps);
  // Only the ratio selected by iopt[12] is checked; the other is left as it is.
  double& ratio = iopt[12] == 0 ? ropt[2] : ropt[3];
  if (ratio < 0.0 || ratio > 1.0) ratio = 0.5;
  if (ropt[4] < eps) ropt[4] = 0.1 * std::sqrt(eps);
  const bool inUnit = ropt[5] >= 0.0 && ropt[5] <= 1.0 && ropt[6] >= 0.0 && ropt[6] <= 1.0;
  // The two are reset as a pair, as their order matters too: 0.5 and 0.3 both lie in range but
  // become 1e-4 and 0.9.
  if (!(inUnit && ropt[5] < ropt[6])) ropt[5] = 1e-4, ropt[6] = 0.9;
}

void superRWorkspace(const int* n, const int* m, const int* realLength, const int* intLength, int* status) {
  const long long nn = *n, mm = *m;
  // For n = 10 and m = 4, q is 70, so 134 reals and 115 integers are needed.
  const long long q = 3 * nn + 4 * std::max(nn, mm);
  if (nn <= 0 || mm < 0 || *realLength < mm + 6 * nn + q || *intLength < mm + 4 * nn + q + 1) {
    *status = -1;
    return;
  }
  // With those sizes the last real part starts at 65 and the last integer part at 46; 70 entries
  // from there end exactly at 134 and 115.
  gWorkspace = {{1, nn + 1, 2 * nn + 1, 3 * nn + 1, 4 * nn + 1, 5 * nn + 1, 6 * nn + mm + 1},
                {1, nn + 1, 2 * nn + 1, 3 * nn + 2, 4 * nn + mm + 2}};
}

double machinePrecision(const int* k) {
  switch (*k) {
    case 1: {
      // volatile makes each sum be stored as a double, so wider registers or constant folding
      // cannot alter the result. The loop ends at r = 2^-53, and 2^-52 is returned.
      volatile double r = 1.0;
      volatile double sum = 1.0 + r;
      while (sum > 1.0) {
        r = r * 0.5;
        sum = 1.0 + r;
      }
      return 2.0 * r;
    }
    case 2:
    case 3: {
      const int epsilonKind = 1;
      const double epsilon = machinePrecision(&epsilonKind);
      volatile double t = 1.0;
      for (;;) {
        volatile double next = t * 0.0625;
        if (next == 0.0) break;
        t = next;
      }
      // t is the last power of 1/16 above zero. Dividing by epsilon lifts it out of the subnormal
      // range, so the reciprocal returned for 3 stays finite.
      const double v = t / epsilon * 100.0;
      return *k == 2 ? v : 1.0 / v;
    }
    default:
      return 0.0;
  }
}

}  // namespace corvin
