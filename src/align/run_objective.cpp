#include "align/run_objective.h"

#include <cstring>

namespace corvin {

namespace {

thread_local RunObjective* activeRun = nullptr;

}  // namespace

// The run's constants in; what the first terms keep, and which centres took the plain derivatives,
// out into the run's storage.
struct RunObjective::Scales {
  RunObjective& run;

  const objective::Scale<Pair>& scale(int i) const { return run.pairScale_[i / 2]; }
  const objective::Scale<double>& scaleOne(int) const { return run.oneScale_; }
  objective::Kept<Pair>& kept(int i) { return run.pairKept_[i / 2]; }
  objective::Kept<double>& keptOne(int) { return run.oneKept_; }
  void plain(int i, bool p) { run.plain_[i] = p; }
};

RunObjective::RunObjective(const SuperRProblem& problem) : problem_(problem) {
  const int n = holds(problem) ? problem.nPoints : 0;
  const double* w = problem.weights;
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const Pair weight = w != nullptr ? Pair{w[i], w[i + 1]} : Pair{1.0, 1.0};
    pairScale_[i / 2] = objective::scaleOf(Pair{problem.radii[i], problem.radii[i + 1]}, weight, problem.objMode);
  }
  if (i < n) oneScale_ = objective::scaleOf(problem.radii[i], w != nullptr ? w[i] : 1.0, problem.objMode);
}

void RunObjective::evaluate(const double* p, double* result, double* grad, double* hess, int request) {
  if (p == nullptr) {
    forget();
    superRObjective(&problem_.nPoints, p, result, grad, hess, nullptr, nullptr, &request, nullptr, &problem_);
    return;
  }
  const int req = request & 7;
  const bool wantGrad = req >= kRequestGradient;
  const bool wantHess = req >= kRequestHessian;
  objective::Pose& pose = pose_.emplace(p, wantGrad, wantHess);
  objective::Sums sums;
  Scales scales{*this};
  if (wantHess) {
    objective::addCentres<kRequestHessian>(problem_, pose, scales, sums);
  } else if (wantGrad) {
    objective::addCentres<kRequestGradient>(problem_, pose, scales, sums);
  } else {
    objective::addCentres<kRequestValue>(problem_, pose, scales, sums);
  }
  objective::writeSums(sums, latestResult_, latestGradient_, nullptr, wantGrad, false);
  latestGrad_ = wantGrad;
  std::memcpy(latestP_, p, sizeof latestP_);
  objective::writeSums(sums, result, grad, hess, wantGrad, wantHess);
}

bool RunObjective::hessianAtLatest(const double* p, double* result, double* grad, double* hess) {
  if (!latestGrad_ || std::memcmp(p, latestP_, sizeof latestP_) != 0) return false;
  objective::Pose& pose = *pose_;
  pose.addHessianFactors();
  const int n = problem_.nPoints;
  const double* const moving = problem_.movingXyz;
  objective::Sums sums;
  // Lane j of the entries of centre i.
  const auto addLane = [&](const auto& kept, const auto* entries, int j, int i) {
    if (!plain_[i]) {
      objective::addHessian(entries, j, sums);
      return;
    }
    const objective::Term term{0.0, objective::lane(kept.slope, j), objective::lane(kept.curvature, j)};
    objective::addPlainCentre(objective::laneOf(kept.d, j), term, i, problem_, pose.der, false, true, sums);
  };
  int i = 0;
  if (n >= 2) {
    const objective::Motion<Pair> mo = objective::motionOf<Pair>(pose, problem_.objMode);
    for (; i + 1 < n; i += 2) {
      const double* m = moving + 3 * i;
      const Pair mp[3] = {{m[0], m[3]}, {m[1], m[4]}, {m[2], m[5]}};
      const objective::Kept<Pair>& kept = pairKept_[i / 2];
      if (!plain_[i] && !plain_[i + 1]) {
        objective::addHessianTerms(mo, mp, kept, sums);
        continue;
      }
      Pair entries[objective::kUpperPadded];
      objective::hessianEntries(mo, mp, kept, entries);
      addLane(kept, entries, 0, i);
      addLane(kept, entries, 1, i + 1);
    }
  }
  if (i < n) {
    const objective::Motion<double> mo = objective::motionOf<double>(pose, problem_.objMode);
    double entries[objective::kUpperPadded];
    objective::hessianEntries(mo, moving + 3 * i, oneKept_, entries);
    addLane(oneKept_, entries, 0, i);
  }
  result[0] = latestResult_[0];
  result[1] = latestResult_[1];
  for (int k = 0; k < 6; ++k) grad[k] = latestGradient_[k];
  objective::writeHessian(sums, hess);
  return true;
}

void runObjective(const int* n, const double* p, double* result, double* grad, double* hess, void* unused1,
                  void* unused2, const int* request, void* unused3, const SuperRProblem* problem) {
  RunObjective* run = activeRun;
  if (run != nullptr && problem == &run->problem()) {
    run->evaluate(p, result, grad, hess, *request);
    return;
  }
  superRObjective(n, p, result, grad, hess, unused1, unused2, request, unused3, problem);
}

ActiveRunObjective::ActiveRunObjective(RunObjective& run) : previous_(activeRun) { activeRun = &run; }
ActiveRunObjective::~ActiveRunObjective() { activeRun = previous_; }

}  // namespace corvin
