#include "align/assignment_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "align/alignment.h"
#include "align/match_bound.h"
#include "align/rigid_transforms.h"
#include "align/selections.h"
#include "output/channel.h"
#include "pharm/cfd_codes.h"
#include "pharm/error_text.h"

namespace corvin {

namespace {

// Internal collisions: a bulk centre within 3 angstrom of a second part of a group, and within
// 60 degrees of the direction from the group's centre to that part.
constexpr double kCollisionReach2 = 9.0;
constexpr double kCollisionCosine = 0.5;
constexpr double kCollisionGuard = 1e-16;
constexpr double kCollisionPenalty = 0.25;

// The combinations of second parts a pass judges by the matched-count bound before its prefit.
constexpr int kCombinationsJudged = 256;

// The header of the match table dashes out this many leading characters of the fit label.
constexpr std::size_t kHeaderDashColumns = 64;

// Fit modes that the must-match count changes.
constexpr int kSearchMode = 3;
constexpr int kMustFirstMode = 4;
constexpr int kMustAnchorMode = 5;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int adjustFitMode(int fitMode, int must) {
  if (fitMode == kSearchMode && must > 0) return kMustFirstMode;
  if (fitMode == kMustAnchorMode && must == 0) return kSearchMode;
  return fitMode;
}

// One fitAssignment call: the record, the run and the state of the current pass.
class AssignmentFit {
 public:
  // Fits that provably cannot be kept are skipped only where nothing reports them: the counts of
  // the summary and the rows of the table at verbosity 1 and up cover every fit.
  AssignmentFit(Pharm& pharm, MatchRun& run)
      : ph_(pharm), run_(run), skipHopeless_(!run.exhaustive && pharm.verbosity == 0) {}

  int fit() {
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1 && ph_.tryMirror == 0) break;
      mirror_ = pass == 1;
      if (mirror_ && ph_.verbosity != 0) markMirrorLabel();
      fillBasePoints();
      if (basePoints_ + mostPartPoints() < requiredPoints()) {
        if (ph_.verbosity >= 3) alignOutput("%s Not enough centers to try fit\n", run_.assignmentLabel.c_str());
        return 0;
      }
      const int code = fitPass();
      if (code != 0) return code;
    }
    return 0;
  }

 private:
  // The slot at position p, or NULL for an empty.
  const CfdGroup* slotAt(int p) const {
    const std::size_t at = static_cast<std::size_t>(p);
    if (at >= run_.positionSlots.size()) return nullptr;
    const std::int32_t s = run_.positionSlots[at];
    if (s < 0 || static_cast<std::size_t>(s) >= ph_.slots.size()) return nullptr;
    const CfdGroup& slot = ph_.slots[static_cast<std::size_t>(s)];
    return slot.code == kUnusedFlagCode ? nullptr : &slot;
  }

  const TemplateCenter& center(int p) const { return ph_.centers[static_cast<std::size_t>(p)]; }

  // A template with three or more centres needs three points per fit, one with two needs two; a
  // fit always needs one point.
  int requiredPoints() const { return std::clamp(ph_.nCenters, 1, 3); }

  void markMirrorLabel() {
    std::string& label = run_.assignmentLabel;
    const std::size_t at = label.find(" >");
    if (at != std::string::npos) label[at] = 'r';
  }

  void putPoint(int i, const Vec3& fixed, const Vec3& moving, double radius, double weight, bool must) {
    const std::size_t k = static_cast<std::size_t>(i);
    for (std::size_t c = 0; c < 3; ++c) {
      run_.templateXyz[3 * k + c] = fixed[c];
      run_.moleculeXyz[3 * k + c] = moving[c];
    }
    if (mirror_) run_.moleculeXyz[3 * k] = -moving[0];
    run_.radii[k] = radius;
    run_.weights[k] = weight;
    run_.prefitWeights[k] = 1.0;
    run_.types[k] = must ? 1 : 0;
    if (must) ++marked_;
  }

  // The base points in position order, with the base totals. An empty adds its weight to the
  // total and to the penalty and no point, whatever the priority of its position.
  void fillBasePoints() {
    weightSum_ = 0.0;
    penalty_ = 0.0;
    n_ = 0;
    must_ = 0;
    owners_ = 0;
    marked_ = 0;
    for (int p = 0; p < ph_.nCenters; ++p) {
      const TemplateCenter& c = center(p);
      const CfdGroup* slot = slotAt(p);
      weightSum_ += c.weight;
      if (slot == nullptr) {
        penalty_ += c.weight;
        continue;
      }
      const bool must = c.priority == kPriorityMustFit;
      putPoint(n_++, c.xyz, slot->xyz, c.radius, c.weight, must);
      if (must) ++must_;
      if (c.nParts > 0) ++owners_;
    }
    basePoints_ = n_;
  }

  // The most part points any combination of this assignment can bring.
  int mostPartPoints() const {
    int most = 0;
    for (int k = 0; k < ph_.nOwners; ++k) {
      const CfdGroup* slot = slotAt(ph_.ownerCenter[static_cast<std::size_t>(k)]);
      if (slot != nullptr) most += std::min(slot->nParts, ph_.partsNeeded[static_cast<std::size_t>(k)]);
    }
    return most;
  }

  void startMatch() {
    CfdMatch& m = run_.match;
    m.score = 0.0;
    m.dist2 = 0.0;
    m.exclVol = 0.0;
    m.mirror = mirror_ ? 1 : 0;
    m.nKept = 0;
    m.nMatched = 0;
    m.assign.clear();
  }

  int fitPass() {
    if (owners_ > 0 && ph_.checkCollisions != 0)
      alignOutput("DEBUG: Pharmacaphore cannot have empties while CFD is checking for internal Collisions\n");
    startMatch();
    partMust_ = 0;
    const bool prefit = owners_ > 0 && run_.prefitBase != 0;
    if (skipHopeless_ && ((prefit && !prefitMayPass()) || !mayKeepSomeFit())) return 0;
    int prefitFailure = 0;
    if (prefit && !prefitPasses(prefitFailure)) return prefitFailure;
    if (owners_ == 0) {
      if (ph_.verbosity != 0) run_.fitLabel = run_.assignmentLabel;
      return fullFit();
    }
    if (!startCombinations()) return 0;
    do {
      const int code = fitCombination();
      if (code != 0) return code;
    } while (nextCombination());
    return 0;
  }

  // Whether the prefit could match the base points it needs to pass.
  bool prefitMayPass() const {
    const int needed = ph_.bestMatched - ph_.keepLevels - ph_.nPartsTotal;
    return mayMatchMoreThan(needed - 1, n_, run_.templateXyz.data(), run_.moleculeXyz.data(), run_.radii.data());
  }

  // A prefit that could not take its memory is a failure of the call (failure set to
  // kFitAlignFailed), not a verdict on the assignment: otherwise its matches would be lost unseen.
  bool prefitPasses(int& failure) {
    double score = 0.0;
    const int code = alignCoords(n_, adjustFitMode(run_.fitMode, must_), must_, 1, run_.templateXyz.data(),
                                 run_.moleculeXyz.data(), run_.radii.data(), run_.prefitWeights.data(),
                                 run_.types.data(), run_.backupXyz.data(), run_.workXyz.data(), run_.flags.data(),
                                 &score, nullptr, &run_.match.rotx, &run_.match.nMatched, run_.traceLevel);
    if (code == kAlignNoScratch || code == kAlignNoPatternStore) {
      writeMessage(run_.errbuf, "Internal error in alignCoords %d", code);
      failure = kFitAlignFailed;
      return false;
    }
    if (code == 0 && run_.match.nMatched + ph_.nPartsTotal >= ph_.bestMatched - ph_.keepLevels) return true;
    if (ph_.verbosity >= 3)
      alignOutput("%s Base centers did not pass: %d of %d \n", run_.assignmentLabel.c_str(), run_.match.nMatched, n_);
    return false;
  }

  // Whether a fit of the current points, with up to `extra` points more whose matching is not
  // judged, could be kept. A fit matching m points is kept when m > bestMatched - keepLevels (with
  // bestMatched raised to m first); one that is neither kept nor raises bestMatched leaves nothing
  // behind, and bestMatched only grows, so the test holds for every later fit as well.
  bool mayKeep(int extra) const {
    const int floor = std::min(ph_.bestMatched, ph_.bestMatched - ph_.keepLevels);
    return mayMatchMoreThan(floor - extra, n_, run_.templateXyz.data(), run_.moleculeXyz.data(), run_.radii.data());
  }

  // An owner takes part in a pass when its position holds a molecule group.
  bool inPass(int k) const { return slotAt(ph_.ownerCenter[static_cast<std::size_t>(k)]) != nullptr; }

  // The owners of this pass start at their first selection of parts.
  bool startCombinations() {
    for (int k = 0; k < ph_.nOwners; ++k) {
      const std::size_t kk = static_cast<std::size_t>(k);
      const int p = ph_.ownerCenter[kk];
      const CfdGroup* slot = slotAt(p);
      if (slot == nullptr) continue;
      const int needed = ph_.partsNeeded[kk];
      int available = slot->nParts;
      if (center(p).partPriority == kPriorityOkToMiss) {
        available += needed;
      } else if (available < needed) {
        if (ph_.verbosity >= 3)
          alignOutput("%s : not enough empties for %d template group\n", run_.assignmentLabel.c_str(), p + 1);
        return false;
      }
      if (center(p).partPriority == kPriorityMustFit) ++partMust_;
      ph_.partsAvail[kk] = available;
      std::int32_t* digits = ownerDigits(k);
      for (int j = 0; j < needed; ++j) digits[j] = j;
    }
    return true;
  }

  std::int32_t* ownerDigits(int k) {
    return ph_.partDigits.data() + ph_.ownerPartStart[static_cast<std::size_t>(k)];
  }

  // Advances the owners like an odometer, the first owner fastest; false after the last wraps.
  bool nextCombination() {
    for (int k = 0; k < ph_.nOwners; ++k) {
      if (!inPass(k)) continue;
      const std::size_t kk = static_cast<std::size_t>(k);
      std::int32_t* digits = ownerDigits(k);
      const int needed = ph_.partsNeeded[kk];
      if (nextSelection(digits, needed, ph_.partsAvail[kk], nullptr) != kSelectionWrapped) return true;
      for (int j = 0; j < needed; ++j) digits[j] = j;
    }
    return false;
  }

  // The points of the current combination of second parts after the base points, with W, the
  // penalty and (when label) the fit label.
  void fillCombination(bool label) {
    fillBasePoints();
    if (label) run_.fitLabel = run_.assignmentLabel;
    for (int k = 0; k < ph_.nOwners; ++k) {
      if (!inPass(k)) continue;
      const std::size_t kk = static_cast<std::size_t>(k);
      const int p = ph_.ownerCenter[kk];
      const TemplateCenter& c = center(p);
      const CfdGroup& slot = *slotAt(p);
      const std::int32_t* digits = ownerDigits(k);
      if (label) run_.fitLabel += " {";
      for (int j = 0; j < ph_.partsNeeded[kk]; ++j) {
        const std::size_t jj = static_cast<std::size_t>(j);
        const int d = digits[j];
        weightSum_ += c.partWeight[jj];
        if (d >= slot.nParts) {
          penalty_ += c.partWeight[jj];
          if (label) run_.fitLabel += " *";
          continue;
        }
        if (label) {
          run_.fitLabel += ' ';
          run_.fitLabel += static_cast<char>('a' + d);
        }
        putPoint(n_++, c.partXyz[jj], slot.partXyz[static_cast<std::size_t>(d)], c.partRadius[jj], c.partWeight[jj],
                 c.partPriority == kPriorityMustFit);
      }
      if (label) run_.fitLabel += " }";
    }
  }

  int fitCombination() {
    ++run_.nonunique;
    fillCombination(ph_.verbosity != 0);
    if (n_ < requiredPoints()) {
      if (ph_.verbosity >= 3) alignOutput("%s Not enough centers to try fit\n", run_.fitLabel.c_str());
      return 0;
    }
    if (skipHopeless_ && !mayKeep(0)) return 0;
    return fullFit();
  }

  // Whether some fit of this pass could be kept: the bound over the base points and the most parts
  // first, then over the points of each combination. When none can, neither the prefit nor any
  // combination needs a fit. A pass with more combinations than kCombinationsJudged counts as one
  // that may keep a fit (its prefit may end it sooner than judging them all). Leaves the base
  // points and totals as it found them.
  bool mayKeepSomeFit() {
    if (owners_ == 0) return mayKeep(0);
    if (!mayKeep(mostPartPoints())) return false;
    bool some = false;
    if (startCombinations()) {
      int judged = 0;
      do {
        fillCombination(false);
        some = ++judged > kCombinationsJudged || (n_ >= requiredPoints() && mayKeep(0));
      } while (!some && nextCombination());
    }
    partMust_ = 0;
    fillBasePoints();
    return some;
  }

  int fullFit() {
    ++run_.attempted;
    const int mode = adjustFitMode(run_.fitMode, must_ + partMust_);
    double s = 0.0;
    double d2 = 0.0;
    const int code = alignCoords(n_, mode, marked_, 1, run_.templateXyz.data(), run_.moleculeXyz.data(),
                                 run_.radii.data(), run_.weights.data(), run_.types.data(), run_.backupXyz.data(),
                                 run_.workXyz.data(), run_.flags.data(), &s, &d2, &run_.match.rotx,
                                 &run_.match.nMatched, run_.traceLevel);
    if (code == kAlignMustMatchFailed && (mode == kMustFirstMode || mode == kMustAnchorMode)) {
      if (ph_.verbosity >= 3) alignOutput("%s (no matches)\n", run_.fitLabel.c_str());
      return 0;
    }
    if (code != 0) {
      writeMessage(run_.errbuf, "Internal error in alignCoords %d", code);
      return kFitAlignFailed;
    }
    // Without a positive total weight the score has no meaning: the fit is not scored.
    if (!(weightSum_ > 0.0)) return 0;
    const int collisions = collisionCount();
    const double exclVol = excludedVolume();
    score(s, d2, collisions, exclVol);
    return 0;
  }

  // Internal collisions of the molecule's own coordinates; the same for every fit of the call's
  // assignment, so it is counted once.
  int collisionCount() {
    if (ph_.checkCollisions == 0) return 0;
    if (collisions_ >= 0) return collisions_;
    int count = 0;
    for (int p = 0; p < ph_.nCenters; ++p) {
      const CfdGroup* slot = slotAt(p);
      if (slot == nullptr) continue;
      const Vec3& g = slot->xyz;
      for (int j = 0; j < slot->nParts; ++j) {
        const Vec3& part = slot->partXyz[static_cast<std::size_t>(j)];
        const double u[3] = {part[0] - g[0], part[1] - g[1], part[2] - g[2]};
        const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
        for (int b = 0; b < ph_.nBulk; ++b) {
          const double* bulk = ph_.bulkXyz.data() + 3 * static_cast<std::size_t>(b);
          const double w[3] = {part[0] - bulk[0], part[1] - bulk[1], part[2] - bulk[2]};
          if (w[0] * w[0] + w[1] * w[1] + w[2] * w[2] >= kCollisionReach2) continue;
          const double v[3] = {bulk[0] - g[0], bulk[1] - g[1], bulk[2] - g[2]};
          const double uv = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
          if (uv <= 0.0) continue;
          const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
          if (uv / (std::sqrt(uu) * std::sqrt(vv) + kCollisionGuard) > kCollisionCosine) ++count;
        }
      }
    }
    collisions_ = count;
    return count;
  }

  // Clashes of the bulk centres, moved by the match's transform, with the excluded volumes.
  double excludedVolume() {
    double value = 0.0;
    if (ph_.nExcl <= 0) return value;
    const TransMatrix t = toTransMatrix(run_.match.rotx);
    double* moved = ph_.bulkXyzMoved.data();
    for (int b = 0; b < ph_.nBulk; ++b) {
      const std::size_t k = 3 * static_cast<std::size_t>(b);
      moved[k] = mirror_ ? -ph_.bulkXyz[k] : ph_.bulkXyz[k];
      moved[k + 1] = ph_.bulkXyz[k + 1];
      moved[k + 2] = ph_.bulkXyz[k + 2];
      Trans4x3(&t, moved + k, moved + k);
    }
    countExclClashes(ph_.nBulk, moved, nullptr, ph_.nExcl, ph_.exclXyz.data(), ph_.exclRad.data(), 1, &value, 0, 0);
    return value;
  }

  void score(double s, double d2, int collisions, double exclVol) {
    // alignCoords hands the quadratic value first in fit mode 1 and the saturating one otherwise.
    if (run_.fitMode == 1) std::swap(s, d2);
    s += penalty_;
    const int matched = run_.match.nMatched;
    if (s < 0.0 && matched >= n_) s = 0.0;
    double score = 1.0 - s / weightSum_;
    if (collisions > 0) {
      score -= kCollisionPenalty;
      if (exclVol <= 0.0) exclVol += collisions;
    }
    score = std::clamp(score, 0.0, 1.0);
    const double rms = std::sqrt(d2 / weightSum_);

    CfdMatch& m = run_.match;
    m.score = score;
    m.dist2 = d2;
    m.exclVol = exclVol;
    m.nKept = run_.keptCount;
    m.nMatched = std::min(n_, matched);
    ph_.bestMatched = std::max(ph_.bestMatched, m.nMatched);
    if (m.nMatched > ph_.bestMatched - ph_.keepLevels) keep();
    ++run_.scored;
    if (ph_.verbosity >= 2) printRow(s, rms, collisions);
  }

  void keep() {
    CfdMatch kept = run_.match;
    kept.assign.assign(ph_.assignment.begin(), ph_.assignment.begin() + ph_.nRows);
    std::fill(kept.assign.begin() + ph_.nCenters, kept.assign.end(), -1);
    ph_.bins.at(static_cast<std::size_t>(kept.nMatched)).push_back(std::move(kept));
  }

  void printRow(double s, double rms, int collisions) {
    const CfdMatch& m = run_.match;
    if (run_.scored == 1) {
      std::string dashes = run_.fitLabel;
      for (std::size_t i = 0; i < dashes.size() && i < kHeaderDashColumns; ++i)
        if (!isBlank(dashes[i])) dashes[i] = '-';
      alignOutput("%s %6s %5s %10s %6s %3s", dashes.c_str(), "Score", "S1 ", "Dist^2", "RMS ", "M");
      if (ph_.nExcl > 0) alignOutput(" %12s", "Excl Vol.");
      alignOutput("\n");
    }
    alignOutput("%s %6.2f %5.3f %10.1f %6.2f %3d", run_.fitLabel.c_str(), s, m.score, m.dist2, rms, m.nMatched);
    if (ph_.nExcl > 0) alignOutput(" %12.4f", m.exclVol);
    if (ph_.checkCollisions != 0) alignOutput(" <%d>", collisions);
    alignOutput(" [");
    for (int i = 0; i < n_; ++i) {
      const char flag = run_.flags[static_cast<std::size_t>(i)];
      alignOutput("%s", flag == 0 ? "X" : flag == 1 ? "x" : " ");
    }
    alignOutput("] \n");
  }

  Pharm& ph_;
  MatchRun& run_;
  const bool skipHopeless_;
  bool mirror_ = false;
  double weightSum_ = 0.0;  // W
  double penalty_ = 0.0;
  int n_ = 0;               // points of the current fit
  int must_ = 0;            // MUST_FIT base points, plus owners whose parts must fit
  int owners_ = 0;          // base points whose position owns second parts
  int marked_ = 0;          // points marked must-match
  int partMust_ = 0;        // owners of the pass whose parts must fit
  int basePoints_ = 0;
  int collisions_ = -1;     // internal collisions, counted on first use
};

}  // namespace

int fitAssignment(Pharm& pharm, MatchRun& run) { return AssignmentFit(pharm, run).fit(); }

}  // namespace corvin
