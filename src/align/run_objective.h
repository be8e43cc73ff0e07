// The superposition objective as one minimisation run evaluates it, again and again on one problem:
// each centre's constants (its reach, its weighted slope) computed once for the run, and the terms
// of the latest evaluation kept, so that the Hessian at the point where a line search ended is
// added without evaluating there again. Every output is superRObjective's, bit for bit.
#pragma once

#include <cstring>
#include <optional>

#include "align/objective_terms.h"
#include "align/superposition_objective.h"
#include "corvin/pharm.h"

namespace corvin {

class RunObjective {
 public:
  // Problems of up to this many centres are held (the storage lives with the run, on the stack).
  static constexpr int kCentres = 64;

  // Reads the problem's coordinates, radii, weights and mode now; they must stay as they are for
  // the run.
  explicit RunObjective(const SuperRProblem& problem);
  RunObjective(const RunObjective&) = delete;
  RunObjective& operator=(const RunObjective&) = delete;

  // Whether the problem fits; nothing else may be called otherwise.
  static bool holds(const SuperRProblem& problem) { return problem.nPoints <= kCentres; }
  const SuperRProblem& problem() const { return problem_; }

  // superRObjective's outputs at p for the request.
  void evaluate(const double* p, double* result, double* grad, double* hess, int request);

  // When the latest evaluation was at exactly p and gave the gradient: writes the result pair, the
  // gradient and the Hessian of an evaluation at p with the Hessian (the centre classes stand as
  // that evaluation wrote them) and returns true. Otherwise writes nothing and returns false.
  bool hessianAtLatest(const double* p, double* result, double* grad, double* hess);

  // When the latest evaluation was at exactly p: writes the result pair and the centre classes of a
  // value-only evaluation at p under objective mode objMode (the problem's arrays as they were for
  // the run) from the distances that evaluation kept, and returns true. Otherwise writes nothing and
  // returns false.
  bool valueAtLatest(const double* p, int objMode, double* result);

  // When the latest evaluation was at exactly p: writes the cosines and sines it took of p's three
  // angles (cos a, sin a, cos b, sin b, cos c, sin c) and returns true. Otherwise returns false.
  bool turnsAtLatest(const double* p, double* turns) const;

  // The kept terms no longer belong to the centre classes (something else evaluated the problem).
  void forget() { latestGrad_ = latestDistances_ = false; }

 private:
  using Pair = objective::Pair;
  using Quad = objective::Quad;
  struct Scales;
  // The constants of the blocks of four centres; returns the first centre after them.
  int setWideScales(int n);
  template <typename Wide>
  void addAll(int req, objective::Pose& pose, objective::Sums& sums);
  void addAllWide(int req, objective::Pose& pose, objective::Sums& sums);
  void addAllNarrow(int req, objective::Pose& pose, objective::Sums& sums);
  template <typename Wide>
  void addKeptValues(int objMode, objective::Sums& sums);
  void addKeptValuesWide(int objMode, objective::Sums& sums);
  void addKeptValuesNarrow(int objMode, objective::Sums& sums);
  template <typename Wide>
  void addHessians(objective::Pose& pose, objective::Sums& sums);
  void addHessiansWide(objective::Pose& pose, objective::Sums& sums);
  void addHessiansNarrow(objective::Pose& pose, objective::Sums& sums);
  // Whether the latest evaluation was at exactly p.
  bool atLatest(const double* p) const { return std::memcmp(p, latestP_, sizeof latestP_) == 0; }

  // Written before they are read, and not cleared beforehand: clearing them would cost as much as
  // an evaluation.
  // The centres go four at a time (wide_) or two at a time from the first, the rest two at a time
  // and the last alone; each block's constants and kept terms are stored at its first centre's
  // index divided by its width.
  const SuperRProblem& problem_;
  const bool wide_;
  bool latestGrad_ = false;
  bool latestDistances_ = false;  // the kept difference vectors are the latest evaluation's
  int movingFinite_ = -1;  // every moving coordinate finite: 1 yes, 0 no, -1 not yet looked at
  objective::Scale<Quad> quadScale_[kCentres / 4];
  Quad quadMoving_[kCentres / 4][3];  // the blocks' coordinates, a lane a centre
  Quad quadFixed_[kCentres / 4][3];
  objective::Scale<Pair> pairScale_[kCentres / 2];
  objective::Scale<double> oneScale_;
  objective::Kept<Quad> quadKept_[kCentres / 4];
  objective::Kept<Pair> pairKept_[kCentres / 2];
  objective::Kept<double> oneKept_;
  bool plain_[kCentres];
  std::optional<objective::Pose> pose_;
  double latestP_[6];
  double latestResult_[2];
  double latestGradient_[6];
};

// The objective callback for the line search: evaluates through the thread's active RunObjective
// when the problem is its problem, and through superRObjective otherwise.
void runObjective(const int* n, const double* p, double* result, double* grad, double* hess, void* unused1,
                  void* unused2, const int* request, void* unused3, const SuperRProblem* problem);

// Makes a RunObjective the thread's active one for its lifetime.
class ActiveRunObjective {
 public:
  explicit ActiveRunObjective(RunObjective& run);
  ~ActiveRunObjective();
  ActiveRunObjective(const ActiveRunObjective&) = delete;
  ActiveRunObjective& operator=(const ActiveRunObjective&) = delete;

 private:
  RunObjective* previous_;
};

}  // namespace corvin
