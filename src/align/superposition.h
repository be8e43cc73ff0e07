// The superposition minimiser behind doSuperR, with the rule for runs that stop moving and the way it
// evaluates the objective made parameters, so that the earlier rule and the term-by-term evaluation
// can still be run beside the current ones.
#pragma once

#include "align/superposition_objective.h"
#include "corvin/pharm.h"

namespace corvin {

// How a run treats a line search that ended at step length 0.
enum class StallRule {
  // doSuperR: within a block step the next search starts from 1.0 again, and an iteration that did
  // not move while its gradient is not small (t3 or t4 fails) adds nothing to the convergence counter.
  kRestart,
  // The earlier rule: the next search of the block starts from 0 and returns at once, and an unmoved
  // iteration counts towards convergence like any other. Kept to compare the two on the same runs.
  kCarry,
};

// What a run met of the situations the two rules treat differently.
struct StallCounts {
  int zeroStarts = 0;  // block searches whose predecessor ended at step length 0
  int unmoved = 0;     // iterations with delx = 0 while t3 or t4 failed
};

// How a run evaluates the objective. doSuperR takes the defaults; a run with another objective of
// the same shape, or one that evaluates afresh at every Newton attempt, must give the same bits.
struct EvaluationPath {
  SuperRObjectiveFn objective = superRObjective;
  // The first Newton attempt takes the value, gradient and Hessian of the start evaluation, made
  // at the same point, instead of evaluating there again.
  bool reuseStart = true;
  // With superRObjective, a problem RunObjective holds is evaluated through one: the centres'
  // constants are computed once for the run, and a Newton attempt where the latest line search
  // ended adds the Hessian to that search's evaluation instead of evaluating again.
  bool runEvaluator = true;
};

// doSuperR with the given stall rule; the arguments are those of doSuperR and are not checked here.
// A run whose counts are both 0 gives the same results under either rule.
StallCounts minimiseSuperposition(const SuperRProblem& problem, SuperRResult& result, int verbose, StallRule rule,
                                  const EvaluationPath& path = EvaluationPath{});

class RunObjective;

// doSuperR through the given evaluator of the problem, which keeps the latest evaluation's terms
// beyond the run.
StallCounts minimiseSuperposition(const SuperRProblem& problem, SuperRResult& result, int verbose, StallRule rule,
                                  RunObjective& run);

}  // namespace corvin
