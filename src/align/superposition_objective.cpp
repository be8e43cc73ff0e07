#include "align/superposition_objective.h"

#include "align/objective_terms.h"

namespace corvin {

namespace {

using objective::Pair;

// The constants of each centre as the evaluation meets it, from the problem's radii and weights;
// what the centres' first terms keep is not kept beyond the centre.
struct FreshScales {
  explicit FreshScales(const SuperRProblem& p) : problem(p) {}

  const SuperRProblem& problem;
  objective::Kept<Pair> pairKept;  // written, not read
  objective::Kept<double> oneKept;

  objective::Scale<Pair> scale(int i) const {
    const double* w = problem.weights;
    const Pair weight = w != nullptr ? Pair{w[i], w[i + 1]} : Pair{1.0, 1.0};
    return objective::scaleOf(Pair{problem.radii[i], problem.radii[i + 1]}, weight, problem.objMode);
  }
  objective::Scale<double> scaleOne(int i) const {
    const double weight = problem.weights != nullptr ? problem.weights[i] : 1.0;
    return objective::scaleOf(problem.radii[i], weight, problem.objMode);
  }
  objective::Kept<Pair>& kept(int) { return pairKept; }
  objective::Kept<double>& keptOne(int) { return oneKept; }
  void plain(int, bool) {}
};

}  // namespace

void superRObjective(const int* /*n*/, const double* p, double* result, double* grad, double* hess,
                     void* /*unused1*/, void* /*unused2*/, const int* request, void* /*unused3*/,
                     const SuperRProblem* problem) {
  result[0] = 0.0;
  result[1] = 0.0;
  const int req = *request & 7;
  const bool wantGrad = req >= kRequestGradient;
  const bool wantHess = req >= kRequestHessian;

  objective::Pose pose(p, wantGrad, wantHess);
  // The sums are kept apart and written out at the end, so that no store into the caller's arrays
  // can alias the centres the loop reads.
  objective::Sums sums;
  FreshScales scales(*problem);
  if (wantHess) {
    objective::addCentres<kRequestHessian>(*problem, pose, scales, sums);
  } else if (wantGrad) {
    objective::addCentres<kRequestGradient>(*problem, pose, scales, sums);
  } else {
    objective::addCentres<kRequestValue>(*problem, pose, scales, sums);
  }
  objective::writeSums(sums, result, grad, hess, wantGrad, wantHess);
}

}  // namespace corvin
