#include "align/superposition_objective.h"

#include "align/objective_terms.h"

// Quads pass only between inlined steps (see objective_terms.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace corvin {

namespace {

using objective::Pair;
using objective::Quad;

// The constants of each centre as the evaluation meets it, from the problem's radii and weights;
// what the centres' first terms keep is not kept beyond the centre.
struct FreshScales {
  explicit FreshScales(const SuperRProblem& p) : problem(p) {}

  const SuperRProblem& problem;
  objective::Kept<Quad> quadKept;  // written, not read
  objective::Kept<Pair> pairKept;
  objective::Kept<double> oneKept;

  template <typename V>
  CORVIN_TERM_STEP objective::Scale<V> scale(int i, objective::Width<V>) const {
    const double* w = problem.weights;
    V radius, weight;
    for (int j = 0; j < objective::kLanes<V>; ++j) {
      objective::setLane(radius, j, problem.radii[i + j]);
      objective::setLane(weight, j, w != nullptr ? w[i + j] : 1.0);
    }
    return objective::scaleOf(radius, weight, problem.objMode);
  }
  template <typename V>
  CORVIN_TERM_STEP void coordinates(int i, V* moving, V* fixed) const {
    objective::gather(problem.movingXyz + 3 * i, moving);
    objective::gather(problem.fixedXyz + 3 * i, fixed);
  }
  objective::Kept<Quad>& kept(int, objective::Width<Quad>) { return quadKept; }
  objective::Kept<Pair>& kept(int, objective::Width<Pair>) { return pairKept; }
  objective::Kept<double>& kept(int, objective::Width<double>) { return oneKept; }
  void plain(int, bool) {}
  void plainNone(int, int) {}
  bool movingFinite() const { return objective::movingFinite(problem); }
};

template <typename Wide>
CORVIN_TERM_STEP void addAll(int req, const SuperRProblem& problem, objective::Pose& pose, objective::Sums& sums) {
  FreshScales scales(problem);
  if (req >= kRequestHessian) {
    objective::addCentres<kRequestHessian, Wide>(problem, pose, scales, sums);
  } else if (req >= kRequestGradient) {
    objective::addCentres<kRequestGradient, Wide>(problem, pose, scales, sums);
  } else {
    objective::addCentres<kRequestValue, Wide>(problem, pose, scales, sums);
  }
}

CORVIN_AVX_LANES void addAllWide(int req, const SuperRProblem& problem, objective::Pose& pose,
                                  objective::Sums& sums) {
  addAll<Quad>(req, problem, pose, sums);
}

void addAllNarrow(int req, const SuperRProblem& problem, objective::Pose& pose, objective::Sums& sums) {
  addAll<Pair>(req, problem, pose, sums);
}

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
  if (objective::wideLanes()) {
    addAllWide(req, *problem, pose, sums);
  } else {
    addAllNarrow(req, *problem, pose, sums);
  }
  objective::writeSums(sums, result, grad, hess, wantGrad, wantHess);
}

}  // namespace corvin
