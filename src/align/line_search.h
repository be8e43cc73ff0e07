// The line search of the superposition minimiser: a Moré-Thuente search (safeguarded cubic and
// quadratic steps within an interval of uncertainty) that repairs non-descent directions, keeps the
// best point seen, may go on extrapolating while the function still falls steeply, and reports its
// own result codes. Its settings and working state are per thread: one search at a time in each.
#pragma once

#include "align/superposition_objective.h"
#include "corvin/pharm.h"

namespace corvin {

// Callbacks of the search: x = base + a * d, and the dot product of u and v.
using SuperRTrialPointFn = void (*)(const int* n, double* x, const double* base, const double* a,
                                    const double* d, const SuperRProblem* problem);
using SuperRDotFn = double (*)(const int* n, const double* u, const double* v, const double* wa,
                               const double* x, const SuperRProblem* problem);

// Searches from x along s starting with step stp (> 0). On return after any evaluation x, f and g
// belong to the last evaluated point, stp is its step and s the direction used; wa holds the start
// point and nfev counts the evaluations. info: 1-8 success (the latest step case, or 7/8 after one
// evaluation; plus 10 when s was replaced by -g), -2..-6 failure (-12..-16 when it ended back at the
// start), 7 when no descent direction could be made. Refused inputs (n <= 0, stp <= 0, invalid
// settings) return with nfev 0 and info untouched. flag 0 asks the objective with request 33,
// anything else with request 1.
void superRLineSearch(const int* n, double* x, double* f, double* g, double* s, double* stp, int* info,
                      double* wa, int* nfev, const int* flag, const SuperRProblem* problem,
                      SuperRObjectiveFn objective, SuperRTrialPointFn trialPoint, SuperRDotFn dotProduct);

// One safeguarded step (the Moré-Thuente step): updates the interval (stx, fx, dx), (sty, fy, dy),
// the bracketed flag (-1 true, 0 false) and the trial step stp from the trial (stp, fp, dp) within
// [stpmin, stpmax]. info becomes the case 1-4, or 0 when the inputs are refused (nothing changed).
void superRStep(double* stx, double* fx, double* dx, double* sty, double* fy, double* dy, double* stp,
                const double* fp, const double* dp, int* bracketed, const double* stpmin,
                const double* stpmax, int* info);

// Sets the search's settings (sufficient decrease 1e-10, curvature 0.9, 16 evaluations) and fills the
// option blocks iopt (18 ints) and ropt (8 doubles) and status (-10). n <= 0 changes nothing.
void superRDefaults(const int* n, int* iopt, double* ropt, int* status);

// Brings the option blocks into their valid ranges; status -1, -4 or -11 for blocks it refuses.
// No export reaches this routine.
void superROptionCheck(const int* n, int* iopt, double* ropt, int* status);

// Checks the workspace lengths for n parameters and m constraints and records the start positions
// of the workspace parts; status -1 when they do not suffice.
// No export reaches this routine.
void superRWorkspace(const int* n, const int* m, const int* realLength, const int* intLength, int* status);

// k = 1: machine epsilon; 2: smallest power of 1/16 over epsilon, times 100; 3: its reciprocal;
// anything else 0.
double machinePrecision(const int* k);

// The callbacks doSuperR hands to the search.
void superRTrialPoint(const int* n, double* x, const double* base, const double* a, const double* d,
                      const SuperRProblem* problem);
double superRDot(const int* n, const double* u, const double* v, const double* wa, const double* x,
                 const SuperRProblem* problem);

}  // namespace corvin
