#include "align/alignment.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "align/anchor_frame.h"
#include "align/result_transform.h"
#include "align/run_objective.h"
#include "align/superposition.h"
#include "align/superposition_objective.h"
#include "output/channel.h"
#include "output/clock.h"

namespace corvin {

thread_local int alignCoordsCalls = 0;

namespace {

// Objective modes of the minimiser.
constexpr int kQuadraticObjective = 1;
constexpr int kSaturatingObjective = 2;

// Fit modes with rules of their own.
constexpr int kFirstSearchMode = 3;
constexpr int kMustFirstMode = 4;
constexpr int kMustAnchorMode = 5;

constexpr char kMatched = 0;

struct Anchors {
  int i1, i2, i3;
};

// The first six elements of a SuperRResult, as orientMol writes them.
double* frameOf(SuperRResult& r) { return reinterpret_cast<double*>(&r); }

void copyPoints(const double* from, double* to, int n) {
  std::memcpy(to, from, sizeof(double) * 3 * static_cast<std::size_t>(n));
}

// One alignCoords call: the caller's arrays, the problem and both frame records.
struct Alignment {
  int n, fitMode, nMust;
  const double* xyz1;
  double* xyz2;
  const double* weight;
  const int* type;
  double* backup;
  double* work1;
  char* flags;
  int verbose;
  int minimiserTrace;  // trace level handed to doSuperR

  SuperRProblem problem{};
  SuperRResult ref{};  // frame of the reference set (elements 0-5)
  SuperRResult mov{};  // frame of the moving set and the minimiser's result
  FrameTurns movTurns{};  // cosines and sines of mov's frame angles

  // The reference set into work1 on the anchors, in the frame of ref.
  void orientReference(Anchors t) { orientPoints(xyz1, work1, n, t.i1, t.i2, t.i3, frameOf(ref)); }

  // The moving set in xyz2 on the anchors, in the frame of mov.
  void orientMoving(Anchors t) { movTurns = orientPoints(xyz2, xyz2, n, t.i1, t.i2, t.i3, frameOf(mov)); }

  // Restores both sets, orients them on the anchors and runs the minimiser. The moving set is restored
  // before the reference set is read, as a caller passing one array for both expects.
  void fitOn(Anchors t) {
    copyPoints(backup, xyz2, n);
    orientReference(t);
    orientMoving(t);
    minimise(t);
  }

  // Through the given evaluator of the problem, which then keeps the run's latest terms.
  void minimise(Anchors t, RunObjective* evaluator = nullptr) {
    if (evaluator != nullptr) {
      minimiseSuperposition(problem, mov, minimiserTrace, StallRule::kRestart, *evaluator);
    } else {
      doSuperR(&problem, &mov, minimiserTrace);
    }
    if (verbose <= 0) return;
    alignOutput("       ... %2d %2d %2d {", t.i1, t.i2, t.i3);
    for (int i = 0; i < n; ++i) alignOutput("%s", flags[i] == kMatched ? "x" : " ");
    alignOutput("}   %13.5f", mov.value);
    alignOutput("\n");
  }

  // Counted in an int (not std::count's 64-bit difference), which keeps the vectorised sum narrow.
  int matched() const {
    int m = 0;
    for (int i = 0; i < n; ++i) m += flags[i] == kMatched ? 1 : 0;
    return m;
  }

  bool isMust(int i) const { return type != nullptr && type[i] == 1; }

  // Must-match centres with flag 0; 0 unless must-match centres were counted.
  int mustMatched() const {
    if (nMust <= 0) return 0;
    int m = 0;
    for (int i = 0; i < n; ++i) m += (isMust(i) && flags[i] == kMatched) ? 1 : 0;
    return m;
  }

  bool mustMissed() const {
    for (int i = 0; i < n; ++i)
      if (isMust(i) && flags[i] != kMatched) return true;
    return false;
  }

  double weightSum() const {
    if (weight == nullptr) return n;
    double w = 0.0;
    for (int i = 0; i < n; ++i) w += weight[i];
    return w;
  }
};

// The triplet search: fits on anchor triplets not yet matched together, the flags of every distinct
// fit kept in a pattern store of at most `limit` rows.
class TripletSearch {
 public:
  explicit TripletSearch(Alignment& run) : run_(run), rowBytes_(static_cast<std::size_t>(run.n)) {}

  // Runs the search; false when the pattern store could not be taken. Leaves the best frame
  // records in run and the best anchors in best.
  bool run(Anchors& best) {
    setLimits();
    store_.reset(new (std::nothrow) char[rowBytes_ * limit_]);
    if (!store_) return false;
    bestRef_ = run_.ref;
    bestMov_ = run_.mov;
    bestMovTurns_ = run_.movTurns;
    best_ = Anchors{0, 1, 2};
    std::memcpy(store_.get(), run_.flags, rowBytes_);
    rows_ = 1;
    enumerate();
    run_.ref = bestRef_;
    run_.mov = bestMov_;
    run_.movTurns = bestMovTurns_;
    store_.reset();
    best = best_;
    return true;
  }

  std::size_t patterns() const { return rows_; }
  bool matchedAll() const { return matchedAll_; }

 private:
  void setLimits() {
    nA_ = nB_ = run_.n;
    limit_ = 2 * rowBytes_ + 2;
    if (run_.fitMode != kMustAnchorMode) return;
    int k = 0;
    while (k < run_.n && run_.isMust(k)) ++k;
    const std::size_t kk = static_cast<std::size_t>(k);
    if (k >= 6) {
      nA_ = nB_ = k;
      limit_ = 18 * kk;
    } else if (k >= 3) {
      nA_ = nB_ = k;
      limit_ = (3 * kk * kk - 3 * kk) * (kk - 2);
    } else {
      nA_ = 3;
      nB_ = run_.n;
      limit_ = 18;
    }
  }

  // Some stored pattern has flag 0 at every one of the given centres.
  bool matchedTogether(std::initializer_list<int> centres) const {
    for (std::size_t r = 0; r < rows_; ++r) {
      const char* p = store_.get() + r * rowBytes_;
      if (std::all_of(centres.begin(), centres.end(), [p](int i) { return p[i] == kMatched; })) return true;
    }
    return false;
  }

  void keepPattern() {
    for (std::size_t r = 0; r < rows_; ++r)
      if (std::memcmp(store_.get() + r * rowBytes_, run_.flags, rowBytes_) == 0) return;
    std::memcpy(store_.get() + rows_ * rowBytes_, run_.flags, rowBytes_);
    ++rows_;
  }

  // One fit of the search with its acceptance and stop rules; true when the search ends.
  bool fit(Anchors t) {
    run_.fitOn(t);
    if (run_.mov.value < bestMov_.value && (run_.nMust == 0 || run_.mustMatched() == run_.nMust)) {
      bestRef_ = run_.ref;
      bestMov_ = run_.mov;
      bestMovTurns_ = run_.movTurns;
      best_ = t;
    }
    if (run_.matched() == run_.n) {
      matchedAll_ = true;
      return true;
    }
    if (run_.fitMode == kMustFirstMode && run_.nMust > 0 && run_.mustMissed()) return true;
    keepPattern();
    return false;
  }

  bool full() const { return rows_ >= limit_; }

  void enumerate() {
    const bool mustFirst = run_.fitMode == kMustFirstMode;
    for (int a = 0; a <= nA_ - 3; ++a) {
      for (int b = a + 1; b <= nA_ - 2; ++b) {
        if (mustFirst && run_.nMust == 1 && b > 1 && matchedTogether({a, b})) continue;
        for (int c = b + 1; c <= nB_ - 1; ++c) {
          if (full()) return;
          if (mustFirst && run_.nMust > 0) {
            const int z = (run_.isMust(a) ? 1 : 0) + (run_.isMust(b) ? 1 : 0) + (run_.isMust(c) ? 1 : 0);
            if (z < std::min(run_.nMust, 3)) return;
          }
          if (matchedTogether({a, b, c})) continue;
          if (fit(Anchors{a, b, c})) return;
          if (mustFirst) continue;
          if (run_.flags[b] != kMatched) {
            if (full()) return;
            if (fit(Anchors{b, a, c})) return;
          }
          if (run_.flags[c] != kMatched) {
            if (full()) return;
            if (fit(Anchors{c, a, b})) return;
          }
        }
      }
    }
  }

  Alignment& run_;
  std::size_t rowBytes_;
  int nA_ = 0, nB_ = 0;
  std::size_t limit_ = 0;
  std::unique_ptr<char[]> store_;
  std::size_t rows_ = 0;
  SuperRResult bestRef_{}, bestMov_{};
  FrameTurns bestMovTurns_;
  Anchors best_{0, 1, 2};
  bool matchedAll_ = false;
};

}  // namespace

int alignCoords(int n, int fitMode, int nMust, int reorient, const double* xyz1, double* xyz2, const double* rad,
                const double* weight, const int* type, double* backup, double* work1, char* flags, double* score,
                double* score2, RotxMatrix* rot, int* nMatched, int verbose) {
  if (n <= 0) return kAlignBadArgument;
  const double t0 = elapsedSeconds();
  ++alignCoordsCalls;

  Alignment run{n, fitMode, nMust, xyz1, xyz2, weight, type, backup, work1, flags, verbose,
                verbose >= 2 ? verbose - 1 : 0};
  const bool refOriented = reorient != 0 && fitMode != 0;
  const double* fixed = xyz1;
  if (refOriented) {
    run.orientReference(Anchors{0, 1, 2});
    fixed = work1;
  }

  SuperRProblem& problem = run.problem;
  problem.nPoints = n;
  problem.fixedXyz = fixed;
  problem.movingXyz = xyz2;
  problem.flags = reinterpret_cast<unsigned char*>(flags);
  problem.types = (nMust > 2 && type != nullptr) ? type : nullptr;
  problem.objMode = fitMode < 2 ? kQuadraticObjective : kSaturatingObjective;
  problem.radii = rad;
  problem.weights = weight;

  copyPoints(xyz2, backup, n);
  run.orientMoving(Anchors{0, 1, 2});

  Anchors best{0, 1, 2};
  int code = kAlignOk;
  int firstMatched = 0;
  std::size_t patterns = 1;
  bool searchMatchedAll = false;
  bool searched = false;
  // The first fit's evaluator, when it holds the problem: without a search the pose returned is
  // that fit's, and the distances of its latest evaluation give the value under the other objective.
  // (Held directly: an empty std::optional of it would be cleared in full; without a fit it holds
  // no centres, so that it reads nothing.)
  const bool evaluated = fitMode > 0 && RunObjective::holds(problem);
  const SuperRProblem noCentres{};
  RunObjective evaluator(evaluated ? problem : noCentres);
  if (fitMode > 0) {
    run.minimise(best, evaluated ? &evaluator : nullptr);
    firstMatched = run.matched();
    if (fitMode == kMustFirstMode && nMust > 0 && run.mustMatched() != nMust) code = kAlignMustMatchFailed;
    if (fitMode >= kFirstSearchMode && n >= 4 && firstMatched < n && code == kAlignOk) {
      TripletSearch search(run);
      searched = true;
      if (!search.run(best)) return kAlignNoPatternStore;
      patterns = search.patterns();
      searchMatchedAll = search.matchedAll();
    }
  }

  // Without a search the pose is the first fit's, whose latest evaluation took the cosines and sines
  // of its angles.
  const bool poseOfEvaluator = evaluated && !searched;
  const double params[6] = {run.mov.angles[0], run.mov.angles[1], run.mov.angles[2],
                            run.mov.shift[0],  run.mov.shift[1],  run.mov.shift[2]};
  double motionTurns[6];
  const bool turnsKept = poseOfEvaluator && evaluator.turnsAtLatest(params, motionTurns);
  composeTransform(run.ref, refOriented, run.mov, run.movTurns, turnsKept ? motionTurns : nullptr, *rot);
  const double value = run.mov.value;
  if (score != nullptr) *score = value;

  // Re-place both sets on the best anchors and evaluate the best pose under the other objective;
  // this also leaves the flags of the returned pose. Without a search, and with the reference set
  // oriented, both sets already stand on the anchors (0, 1, 2) exactly so.
  if (searched || !refOriented) {
    copyPoints(backup, xyz2, n);
    SuperRResult scratch{};
    orientPoints(xyz1, work1, n, best.i1, best.i2, best.i3, frameOf(scratch));
    orientPoints(xyz2, xyz2, n, best.i1, best.i2, best.i3, frameOf(scratch));
  }
  problem.objMode = fitMode < 2 ? kSaturatingObjective : kQuadraticObjective;
  double pair[2] = {0.0, 0.0};
  if (!poseOfEvaluator || !evaluator.valueAtLatest(params, problem.objMode, pair)) {
    const int six = 6;
    const int request = kRequestValue;
    superRObjective(&six, params, pair, nullptr, nullptr, nullptr, nullptr, &request, nullptr, &problem);
  }
  const double value2 = pair[0];
  if (score2 != nullptr) *score2 = value2;

  const int m0 = run.matched();
  if (fitMode >= kMustAnchorMode && code == kAlignOk && nMust > 0 && run.mustMatched() < nMust)
    code = kAlignMustMatchFailed;
  if (nMatched != nullptr) *nMatched = m0;

  if (verbose != 0) {
    double w = run.weightSum();
    if (w == 0.0) w = 1.0;
    alignOutput("       *** %2d-%d : found %2d, best={%9.5f %2d %9.5f %9.5f} (%2d) time %8.3f  (%5d)\n", n, fitMode,
                static_cast<int>(patterns), value, searchMatchedAll ? n : firstMatched,
                score2 != nullptr ? value2 : -1.0, 1.0 - value / w, code, elapsedSeconds() - t0, alignCoordsCalls);
  }
  return code;
}

}  // namespace corvin
