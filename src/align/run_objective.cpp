/*
 * Evaluates the superposition objective in blocks of four, two or one centres and answers later
 * requests about the latest point from what that evaluation kept. The constructor fills the
 * constants of each block; evaluate builds the pose, adds the terms, then records the point,
 * result and gradient. The three AtLatest methods first compare p with the recorded point and
 * return false when it differs, so an evaluation has to come before them. The block passes are
 * templates on the widest block, entered through a Wide or Narrow function according to wide_. The
 * line search arrives through runObjective, which finds the evaluator in a thread-local pointer.
 */
#include "align/run_objective.h"

#include <cstring>
#include <type_traits>

// Quads pass only between inlined steps (see objective_terms.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace corvin {

namespace {

// Null sends runObjective to superRObjective. Each thread has its own pointer, so concurrent runs
// do not see one another's evaluator.
thread_local RunObjective* activeRun = nullptr;

}  // namespace

// The run's constants in; what the first terms keep, and which centres took the plain derivatives,
// out into the run's storage.
struct RunObjective::Scales {
  RunObjective& run;

  // In these accessors i is the first centre of a block and the unnamed Width argument only
  // selects the overload. The quad at centre 4 uses slot 1 of the quad arrays, the pair at centre
  // 4 slot 2 of the pair arrays.
  const objective::Scale<Quad>& scale(int i, objective::Width<Quad>) const { return run.quadScale_[i / 4]; }
  const objective::Scale<Pair>& scale(int i, objective::Width<Pair>) const { return run.pairScale_[i / 2]; }
  const objective::Scale<double>& scale(int, objective::Width<double>) const { return run.oneScale_; }
  // Overload resolution prefers this non-template for Quad, so four-lane blocks read the copies
  // setWideScales made; other widths gather from the problem's arrays on each pass.
  CORVIN_TERM_STEP void coordinates(int i, Quad* moving, Quad* fixed) const {
    for (int c = 0; c < 3; ++c) moving[c] = run.quadMoving_[i / 4][c], fixed[c] = run.quadFixed_[i / 4][c];
  }
  template <typename V>
  CORVIN_TERM_STEP void coordinates(int i, V* moving, V* fixed) const {
    objective::gather(run.problem_.movingXyz + 3 * i, moving);
    objective::gather(run.problem_.fixedXyz + 3 * i, fixed);
  }
  objective::Kept<Quad>& kept(int i, objective::Width<Quad>) { return run.quadKept_[i / 4]; }
  objective::Kept<Pair>& kept(int i, objective::Width<Pair>) { return run.pairKept_[i / 2]; }
  objective::Kept<double>& kept(int, objective::Width<double>) { return run.oneKept_; }
  void plain(int i, bool p) { run.plain_[i] = p; }
  void plainNone(int i, int lanes) { std::memset(run.plain_ + i, 0, static_cast<std::size_t>(lanes)); }
  // Scans the coordinates on the first call and reuses the answer, which holds because they must
  // not change during the run.
  bool movingFinite() {
    if (run.movingFinite_ < 0) run.movingFinite_ = objective::movingFinite(run.problem_) ? 1 : 0;
    return run.movingFinite_ != 0;
  }
};

RunObjective::RunObjective(const SuperRProblem& problem) : problem_(problem), wide_(objective::wideLanes()) {
  // A problem that does not fit counts as empty here, so the fixed-size arrays are not overrun.
  const int n = holds(problem) ? problem.nPoints : 0;
  const double* w = problem.weights;
  const double* r = problem.radii;
  const auto weight = [w](int i) { return w != nullptr ? w[i] : 1.0; };
  // The pairs start where the quads stop. With n = 7 and wide lanes this returns 4, the pair at 4
  // goes to pairScale_[2] and centre 6 to oneScale_.
  int i = wide_ ? setWideScales(n) : 0;
  for (; i + 1 < n; i += 2)
    pairScale_[i / 2] = objective::scaleOf(Pair{r[i], r[i + 1]}, Pair{weight(i), weight(i + 1)}, problem.objMode);
  if (i < n) oneScale_ = objective::scaleOf(r[i], weight(i), problem.objMode);
}

CORVIN_AVX_LANES int RunObjective::setWideScales(int n) {
  const double* w = problem_.weights;
  const double* r = problem_.radii;
  int i = 0;
  for (; i + 3 < n; i += 4) {
    // The weights start at 1.0 so that a null weights array means unit weights, as in the
    // constructor.
    Quad weights = {1.0, 1.0, 1.0, 1.0}, radii;
    objective::gather4(r + i, radii);
    if (w != nullptr) objective::gather4(w + i, weights);
    quadScale_[i / 4] = objective::scaleOf(radii, weights, problem_.objMode);
    objective::gather(problem_.movingXyz + 3 * i, quadMoving_[i / 4]);
    objective::gather(problem_.fixedXyz + 3 * i, quadFixed_[i / 4]);
  }
  return i;
}

// Turns the runtime request into a template argument, so the choice is made once per evaluation
// and not once per centre. The highest level is tested first because the comparisons are lower
// bounds.
template <typename Wide>
CORVIN_TERM_STEP void RunObjective::addAll(int req, objective::Pose& pose, objective::Sums& sums) {
  Scales scales{*this};
  if (req >= kRequestHessian) {
    objective::addCentres<kRequestHessian, Wide>(problem_, pose, scales, sums);
  } else if (req >= kRequestGradient) {
    objective::addCentres<kRequestGradient, Wide>(problem_, pose, scales, sums);
  } else {
    objective::addCentres<kRequestValue, Wide>(problem_, pose, scales, sums);
  }
}

CORVIN_AVX_LANES void RunObjective::addAllWide(int req, objective::Pose& pose, objective::Sums& sums) {
  addAll<Quad>(req, pose, sums);
}

void RunObjective::addAllNarrow(int req, objective::Pose& pose, objective::Sums& sums) {
  addAll<Pair>(req, pose, sums);
}

void RunObjective::evaluate(const double* p, double* result, double* grad, double* hess, int request) {
  // The whole call goes to superRObjective with the unmasked request. The kept terms are dropped
  // first, since they would no longer match the centre classes.
  if (p == nullptr) {
    forget();
    superRObjective(&problem_.nPoints, p, result, grad, hess, nullptr, nullptr, &request, nullptr, &problem_);
    return;
  }
  // Only the low three bits select the outputs. The levels are ordered, so asking for the Hessian
  // also gives the gradient.
  const int req = request & 7;
  const bool wantGrad = req >= kRequestGradient;
  const bool wantHess = req >= kRequestHessian;
  // The pose outlives this call because hessianAtLatest adds factors to it and turnsAtLatest reads
  // its matrices.
  objective::Pose& pose = pose_.emplace(p, wantGrad, wantHess);
  objective::Sums sums;
  if (wide_) {
    addAllWide(req, pose, sums);
  } else {
    addAllNarrow(req, pose, sums);
  }
  // The run's own copy is written whatever was requested; latestGrad_ records whether its gradient
  // part may be used.
  objective::writeSums(sums, latestResult_, latestGradient_, nullptr, wantGrad, false);
  latestGrad_ = wantGrad;
  latestDistances_ = true;
  std::memcpy(latestP_, p, sizeof latestP_);
  objective::writeSums(sums, result, grad, hess, wantGrad, wantHess);
}

// The Hessian terms of every centre from what the latest evaluation kept, in the same blocks.
template <typename Wide>
CORVIN_TERM_STEP void RunObjective::addHessians(objective::Pose& pose, objective::Sums& sums) {
  const int n = problem_.nPoints;
  Scales scales{*this};
  // The entries of the block from centre i, lane by lane.
  const auto addBlock = [&](const auto& mo, int i, auto& blockSums) __attribute__((always_inline)) {
    using V = std::remove_const_t<std::remove_reference_t<decltype(mo.R[0])>>;
    constexpr int lanes = objective::kLanes<V>;
    V m[3]{}, f[3];
    scales.coordinates(i, m, f);
    const objective::Kept<V>& kept = scales.kept(i, objective::Width<V>{});
    // One plain centre takes the whole block off the short path. If only plain_[6] is set in the
    // quad at 4, lanes 0, 1 and 3 take their shared entries and lane 2 takes plainCentreTerms for
    // centre 6, added in lane order.
    bool anyPlain = false;
    for (int j = 0; j < lanes; ++j) anyPlain = anyPlain || plain_[i + j];
    if (!anyPlain) {
      objective::addHessianTerms(mo, m, kept, blockSums);
      return;
    }
    V entries[objective::kUpperPadded];
    objective::hessianEntries(mo, m, kept, entries);
    for (int j = 0; j < lanes; ++j) {
      double h[objective::kUpperPadded];
      if (plain_[i + j]) {
        const objective::Term term{0.0, objective::lane(kept.slope, j), objective::lane(kept.curvature, j)};
        // Filled by plainCentreTerms and then dropped: the gradient is already in latestGradient_,
        // so addCentre gets a null pointer for it.
        double g[6];
        objective::plainCentreTerms(objective::laneOf(kept.d, j), term, i + j, problem_, pose.der, true, g, h);
      } else {
        for (int e = 0; e < objective::kUpperPadded; ++e) h[e] = objective::lane(entries[e], j);
      }
      objective::addCentre(blockSums, nullptr, h);
    }
  };
  // Finiteness matters because 0 times infinity is NaN, not 0, so the zeros of an identity turn
  // cannot be skipped for such coordinates. The scan runs only for a pose at the start.
  const bool identity = pose.atStart && scales.movingFinite();
  const auto motion = [&](auto width) __attribute__((always_inline)) {
    auto mo = objective::motionOf<typename decltype(width)::Lanes, objective::MotionParts::kSecond>(pose);
    mo.identity = identity;
    return mo;
  };
  objective::forEachBlock<Wide>(n, sums, motion, addBlock);
}

CORVIN_AVX_LANES void RunObjective::addHessiansWide(objective::Pose& pose, objective::Sums& sums) {
  addHessians<Quad>(pose, sums);
}

void RunObjective::addHessiansNarrow(objective::Pose& pose, objective::Sums& sums) { addHessians<Pair>(pose, sums); }

bool RunObjective::hessianAtLatest(const double* p, double* result, double* grad, double* hess) {
  // Nothing is written before this test, so the caller can fall back to evaluate with the same
  // buffers. The comparison is bytewise: 0.0 against -0.0 counts as a different point.
  if (!latestGrad_ || !atLatest(p)) return false;
  objective::Pose& pose = *pose_;
  pose.addHessianFactors();
  objective::Sums sums;
  if (wide_) {
    addHessiansWide(pose, sums);
  } else {
    addHessiansNarrow(pose, sums);
  }
  result[0] = latestResult_[0];
  result[1] = latestResult_[1];
  for (int k = 0; k < 6; ++k) grad[k] = latestGradient_[k];
  objective::writeHessian(sums, hess);
  return true;
}

// Every centre's value and class under objMode from the difference vector the latest evaluation
// kept, in the blocks it was evaluated in: D is the same dot product of the same vector.
template <typename Wide>
CORVIN_TERM_STEP void RunObjective::addKeptValues(int objMode, objective::Sums& sums) {
  const int n = problem_.nPoints;
  const double* const w = problem_.weights;
  const double* const r = problem_.radii;
  Scales scales{*this};
  const auto addBlock = [&](auto width, int i, auto& blockSums) __attribute__((always_inline)) {
    using V = typename decltype(width)::Lanes;
    constexpr int lanes = objective::kLanes<V>;
    V radius, weight;
    for (int j = 0; j < lanes; ++j) {
      objective::setLane(radius, j, r[i + j]);
      objective::setLane(weight, j, w != nullptr ? w[i + j] : 1.0);
    }
    // The scales are rebuilt because objMode may differ from the mode the stored ones were made
    // for.
    const objective::Scale<V> sc = objective::scaleOf(radius, weight, objMode);
    const objective::Kept<V>& kept = scales.kept(i, width);
    objective::CentreTerms<V> t;
    t.D = objective::dot3(kept.d, kept.d);
    t.u3 = sc.u3;
    // pieceTerms fills these two as well, but a value-only result does not use them.
    V slope, curvature;
    objective::pieceTerms(objMode, sc, t.D, t.value, slope, curvature);
    if constexpr (lanes == 1) {
      objective::addValue(t, 0, i, problem_, blockSums);
    } else {
      objective::addValues(t, i, problem_, blockSums);
    }
  };
  // The blocks need nothing of their width beyond its name.
  const auto widthOnly = [](auto width) __attribute__((always_inline)) { return width; };
  objective::forEachBlock<Wide>(n, sums, widthOnly, addBlock);
}

CORVIN_AVX_LANES void RunObjective::addKeptValuesWide(int objMode, objective::Sums& sums) {
  addKeptValues<Quad>(objMode, sums);
}

void RunObjective::addKeptValuesNarrow(int objMode, objective::Sums& sums) { addKeptValues<Pair>(objMode, sums); }

bool RunObjective::turnsAtLatest(const double* p, double* turns) const {
  if (!latestDistances_ || !atLatest(p)) return false;
  // The factors are built from them: X = (1 0 0, 0 c -s, 0 s c), Y = (c 0 s, ...), Z = (c -s 0, s c 0, ...).
  const objective::Derivatives& der = pose_->der;
  // Each matrix is stored row by row, and the sine is read where it stands with a plus sign: index
  // 7 in X, 2 in Y and 3 in Z.
  const double kept[6] = {der.X.m[0][4], der.X.m[0][7], der.Y.m[0][0], der.Y.m[0][2], der.Z.m[0][0], der.Z.m[0][3]};
  std::memcpy(turns, kept, sizeof kept);
  return true;
}

bool RunObjective::valueAtLatest(const double* p, int objMode, double* result) {
  // The distances are enough here, so a value-only evaluation at p serves too, unlike in
  // hessianAtLatest.
  if (!latestDistances_ || !atLatest(p)) return false;
  objective::Sums sums;
  if (wide_) {
    addKeptValuesWide(objMode, sums);
  } else {
    addKeptValuesNarrow(objMode, sums);
  }
  result[0] = sums.value;
  result[1] = sums.unmatched;
  return true;
}

void runObjective(const int* n, const double* p, double* result, double* grad, double* hess, void* unused1,
                  void* unused2, const int* request, void* unused3, const SuperRProblem* problem) {
  RunObjective* run = activeRun;
  // The problem is matched by address, not by content: an equal copy elsewhere goes to
  // superRObjective.
  if (run != nullptr && problem == &run->problem()) {
    run->evaluate(p, result, grad, hess, *request);
    return;
  }
  superRObjective(n, p, result, grad, hess, unused1, unused2, request, unused3, problem);
}

// Keeping the previous pointer lets scopes nest, provided they end in reverse order on the same
// thread. The evaluator must outlive this object, so it is declared first.
ActiveRunObjective::ActiveRunObjective(RunObjective& run) : previous_(activeRun) { activeRun = &run; }
ActiveRunObjective::~ActiveRunObjective() { activeRun = previous_; }

}  // namespace corvin
