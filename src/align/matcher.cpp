// findCfdMatches: the level-1 odometer over the type sets, the assignment filters and the end
// count of the matches the host is to read.
#include "align/matcher.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "align/distance_rules.h"
#include "align/selections.h"
#include "output/channel.h"
#include "pharm/cfd_codes.h"
#include "pharm/error_text.h"

namespace corvin {
namespace {

// The same letter nextSelection writes for a digit it changes, so a flag reads alike whether a
// whole set was restarted or a single digit moved.
constexpr char kMark = 'x';

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& text, const char* format, ...) {
  char piece[64];
  std::va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, which can exceed the buffer; the
  // cap at 63 characters keeps the append inside piece.
  if (n > 0) text.append(piece, std::min<std::size_t>(at(n), sizeof piece - 1));
}

class Enumerator {
 public:
  Enumerator(Pharm& pharm, MatchRun& run, const FitStage& fit) : p_(pharm), run_(run), fit_(fit) {}

  // Puts every set at its first selection; false (with errbuf written) when one cannot be.
  bool start() {
    std::fill(p_.ruleFlags.begin(), p_.ruleFlags.end(), 0);
    for (std::int32_t s = 0; s < p_.nSets; ++s) {
      if (reset(s) == kSelectionTooFew) {
        char name[kCfdNameBufferSize];
        writeMessage(run_.errbuf, "Not enough centers for type %s. Template needs %d but only have %d",
                     getCFDstring(p_.centers[at(p_.setFirst[at(s)])].code, name), positions(s),
                     p_.candCount[at(s)]);
        return false;
      }
    }
    if (run_.minRulePositions != 0) {
      std::fill(p_.ruleFlags.begin(), p_.ruleFlags.end(), kMark);
      std::fill(p_.violations.begin(), p_.violations.end(), 0);
      run_.bestKeptCount = -1;
    }
    return true;
  }

  // Visits every assignment; returns 0, or the fit stage's failure code.
  int run() {
    while (!run_.done) {
      const bool redundant = buildAssignment();
      const int rc = filterAndFit(redundant);
      if (rc != 0) return rc;
    }
    return 0;
  }

 private:
  std::int32_t positions(std::int32_t s) const { return p_.setLast[at(s)] - p_.setFirst[at(s)] + 1; }

  std::int32_t slotIndexAt(std::int32_t s, std::int32_t pos) const {
    return p_.candidates[at(s)][at(p_.digits[at(pos)])];
  }

  static bool isEmpty(const CfdGroup& g) { return g.code == kUnusedFlagCode; }

  // First selection of set s, every position marked for the distance rules.
  int reset(std::int32_t s) {
    std::int32_t* digits = p_.setDigits(s);
    // A negative first digit makes nextSelection write 0, 1, 2 and so on without marking anything,
    // so the whole set is marked by hand afterwards.
    digits[0] = -1;
    const int rc = nextSelection(digits, positions(s), p_.candCount[at(s)], nullptr);
    std::fill_n(p_.ruleFlags.begin() + p_.setFirst[at(s)], positions(s), kMark);
    return rc;
  }

  int advance(std::int32_t s) {
    return nextSelection(p_.setDigits(s), positions(s), p_.candCount[at(s)],
                         p_.ruleFlags.data() + p_.setFirst[at(s)]);
  }

  // Steps the odometer from set c: the sets below c restart, set c advances and carries on.
  void stepFrom(std::int32_t c) {
    for (std::int32_t s = 0; s < c; ++s) reset(s);
    // A wheel that wraps is left with all digits 0, which is no valid selection for two or more
    // positions, so it is reset before the next set advances. With one position per set and 2 and
    // 3 candidates, the digits run 0 0, 1 0, 0 1, 1 1, 0 2, 1 2, and then done is set.
    while (advance(c) != kSelectionNext) {
      reset(c);
      if (++c == p_.nSets) {
        run_.done = true;
        return;
      }
    }
  }

  // Needs a pos that lies in some set and set ranges in ascending order, since the loop has no
  // bound of its own.
  std::int32_t setOf(std::int32_t pos) const {
    std::int32_t s = 0;
    while (p_.setLast[at(s)] < pos) ++s;
    return s;
  }

  // Fills assignment from the digits (and the label when verbosity asks for it); true when the
  // assignment uses the empties of some set redundantly (its lowest empty number is not 1).
  bool buildAssignment() {
    const bool label = p_.verbosity != 0;
    if (label) {
      run_.assignmentLabel.clear();
      appendf(run_.assignmentLabel, "%5d)", run_.nonunique);
    }
    bool redundant = false;
    for (std::int32_t s = 0; s < p_.nSets; ++s) {
      std::int32_t lowestEmpty = 0;
      for (std::int32_t pos = p_.setFirst[at(s)]; pos <= p_.setLast[at(s)]; ++pos) {
        const std::int32_t slot = slotIndexAt(s, pos);
        const CfdGroup& g = p_.slots[at(slot)];
        p_.assignment[at(pos)] = g.group;
        run_.positionSlots[at(pos)] = slot;
        if (isEmpty(g) && (lowestEmpty == 0 || -g.row < lowestEmpty)) lowestEmpty = -g.row;
        if (label) {
          if (isEmpty(g))
            appendf(run_.assignmentLabel, " %2s", "*");
          else
            appendf(run_.assignmentLabel, " %2d", g.group);
        }
      }
      if (lowestEmpty > 1) redundant = true;
    }
    if (label) run_.assignmentLabel += " > ";
    return redundant;
  }

  // format must hold exactly one %s, for the label, which exists here because any nonzero
  // verbosity has it built.
  void reject(const char* format) {
    if (p_.verbosity >= 3) alignOutput(format, run_.assignmentLabel.c_str());
  }

  // Position of the first offence of the double-use and must-fit-empty filters, or -1.
  std::int32_t firstOffence() {
    std::int32_t offence = -1;
    std::int32_t scanned = 0;
    for (; scanned < p_.nCenters && offence < 0; ++scanned) {
      const std::int32_t g = p_.assignment[at(scanned)];
      if (g < 0) {
        if (p_.centers[at(scanned)].priority == kPriorityMustFit) {
          if (p_.verbosity >= 3)
            alignOutput("%s skipped, empty found at a 'must-fit' site %d\n", run_.assignmentLabel.c_str(),
                        scanned + 1);
          offence = scanned;
        }
      } else if (++run_.groupUse[at(run_.positionSlots[at(scanned)])] > 1) {
        if (p_.verbosity >= 3)
          alignOutput("%s skipped, group %d used multiple times\n", run_.assignmentLabel.c_str(), g);
        offence = scanned;
      }
    }
    // Only the counts touched were raised; put them back to 0.
    for (std::int32_t pos = 0; pos < scanned; ++pos)
      if (p_.assignment[at(pos)] >= 0) run_.groupUse[at(run_.positionSlots[at(pos)])] = 0;
    return offence;
  }

  bool hydrophobesTooClose() const {
    const std::int32_t h = p_.hphobeSet;
    if (h < 0 || p_.hphobeClose.empty()) return false;
    const std::size_t m = at(p_.candCount[at(h)]);
    // The digits index the m by m table directly. It is filled symmetrically, so the order in
    // which two candidates were chosen does not matter.
    for (std::int32_t a = p_.setFirst[at(h)]; a < p_.setLast[at(h)]; ++a)
      for (std::int32_t b = a + 1; b <= p_.setLast[at(h)]; ++b)
        if (p_.hphobeClose[at(p_.digits[at(a)]) * m + at(p_.digits[at(b)])] != 0) return true;
    return false;
  }

  // Runs the filters on the current assignment, fits it when it passes, and steps the odometer.
  int filterAndFit(bool redundant) {
    ++run_.nonunique;
    if (redundant) {
      reject("%s skipped, redudent skip pattern\n");
      stepFrom(0);
      return 0;
    }

    const std::int32_t offence = firstOffence();
    if (offence >= 0) {
      // Sets below the one holding the first occurrence cannot remove the offence, so their
      // remaining selections are skipped. If group 5 sits at position 2 in set 1 and again at
      // position 3 in set 2, set 1 advances and set 0 restarts. For an empty, v is -1 and the
      // search finds the first empty anywhere, perhaps before the must-fit position. It ends at
      // offence at the latest, which itself holds v.
      const std::int32_t v = p_.assignment[at(offence)];
      std::int32_t first = 0;
      while (p_.assignment[at(first)] != v) ++first;
      stepFrom(setOf(first));
      return 0;
    }
    ++run_.possible;

    if (run_.hphobeExclusion != 0 && hydrophobesTooClose()) {
      reject("%s Hydrophobe exclusion problem\n");
      stepFrom(0);
      return 0;
    }

    if (run_.minRulePositions != 0) {
      std::int32_t mustViolations = 0;
      run_.keptCount = p_.nCenters - checkDistanceRules(p_, &mustViolations);
      run_.bestKeptCount = std::max(run_.bestKeptCount, run_.keptCount);
      if (p_.nMustFit > 0 && mustViolations != 0) {
        reject("%s Excluded because of must-fit distance rules\n");
        stepFrom(0);
        return 0;
      }
      // The best count was updated just above, so an assignment that equals or raises it goes on
      // even below the minimum. With a minimum of 4 and kept counts of 2, 3 and 2, the first two
      // pass and the third is rejected.
      if (run_.keptCount < run_.minRulePositions && run_.keptCount < run_.bestKeptCount) {
        reject("%s Excluded because of distance rules\n");
        stepFrom(0);
        return 0;
      }
    }

    // An empty std::function tests false, so the enumeration can run for its counts alone. A
    // nonzero code leaves at once, without stepping the odometer.
    if (fit_) {
      const int rc = fit_(p_, run_);
      if (rc != 0) return rc;
    }
    // Cleared before the step, so that the marks the step writes are still there for the next
    // check.
    std::fill(p_.ruleFlags.begin(), p_.ruleFlags.end(), 0);
    stepFrom(0);
    return 0;
  }

  Pharm& p_;
  MatchRun& run_;
  const FitStage& fit_;
};

// The call's working state, with point arrays for molCenters points.
void prepareRun(const Pharm& p, MatchRun& run) {
  run.traceLevel = p.verbosity > 3 ? p.verbosity - 3 : 0;
  run.positionSlots.assign(at(std::max(p.nCenters, 0)), -1);
  run.groupUse.assign(p.slots.size(), 0);
  run.sizePointArrays(at(std::max(p.molCenters, 0)));
}

}  // namespace

int countKeptMatches(const Pharm& p) {
  if (p.bins.empty()) return 0;
  const std::int64_t top = std::min<std::int64_t>(p.bestMatched, static_cast<std::int64_t>(p.bins.size()) - 1);
  // An exclusive lower bound: a best of 5 with keepLevels 2 gives 3, so bins 5 and 4 are counted
  // and bin 3 is not.
  const std::int64_t floor = std::int64_t{p.bestMatched} - p.keepLevels;
  std::size_t k = 0;
  for (std::int64_t b = top; b >= 2 && b > floor; --b) k += p.bins[at(b)].size();
  if (k == 0 && p.nRows == 1 && p.bestMatched == 1 && p.bins.size() > 1) k = p.bins[1].size();
  return static_cast<int>(k);
}

int findCfdMatches(Pharm& p, int* nMatches, int prefitBase, int hphobeExclusion, int fitMode,
                   int minRulePositions, char* errbuf, const FitStage& fit) {
  MatchRun run;
  run.prefitBase = prefitBase;
  run.hphobeExclusion = hphobeExclusion;
  run.fitMode = fitMode;
  run.minRulePositions = minRulePositions;
  run.errbuf = errbuf;
  prepareRun(p, run);

  // The bins are emptied but their number stays. This comes before the candidate check, so a call
  // that returns 8 has already dropped the earlier matches.
  for (std::vector<CfdMatch>& bin : p.bins) bin.clear();
  p.bestMatched = 0;
  // Entries past the positions carry no group.
  for (std::size_t i = at(p.nCenters); i < p.assignment.size(); ++i) p.assignment[i] = -1;

  Enumerator enumerator(p, run, fit);
  if (!enumerator.start()) return kMatcherTooFewCandidates;
  const int rc = enumerator.run();
  if (rc != 0) return rc;

  const int k = countKeptMatches(p);
  if (p.verbosity > 0) {
    alignOutput("\n");
    alignOutput("  Attempted %d of %d possible matches. (%d nonunique)\n", run.attempted, run.possible,
                run.nonunique);
    alignOutput("  Kept %d of %d matches.\n", k, run.scored);
  }
  if (nMatches != nullptr) *nMatches = k;
  return kMatcherOk;
}

}  // namespace corvin
