/*
 * Supplies a fit stage that copies what the matcher passes it and can feed back chosen matches or
 * a failure, plus a wrapper that runs the matcher with it. The stage holds a pointer to its
 * FitRecorder, so the recorder must outlive it and stay in place.
 */
#include "support/fit_recorder.h"

#include <algorithm>
#include <cstdio>

#include "align/cfd_matches.h"
#include "pharm/pharm_record.h"

namespace corvin::test {

FitStage FitRecorder::stage() {
  return [this](Pharm& p, MatchRun& run) {
    const std::size_t n = static_cast<std::size_t>(p.nCenters);
    FitCall call;
    call.digits.assign(p.digits.begin(), p.digits.begin() + static_cast<long>(n));
    call.groups.assign(p.assignment.begin(), p.assignment.begin() + static_cast<long>(n));
    call.keptCount = run.keptCount;
    call.prefitBase = run.prefitBase;
    call.hphobeExclusion = run.hphobeExclusion;
    call.fitMode = run.fitMode;
    call.minRulePositions = run.minRulePositions;
    call.traceLevel = run.traceLevel;
    call.keepLevels = p.keepLevels;
    call.tryMirror = p.tryMirror;
    call.label = run.assignmentLabel;
    // Taken before the push, so the first call has index 0 in both keep and failAt.
    const std::size_t index = calls.size();
    calls.push_back(call);

    // With keep = {3, 0}, call 0 stores a match in bins[3], call 1 stores one in bins[0], and
    // later calls are only recorded.
    if (index < keep.size()) {
      CfdMatch m;
      m.nMatched = keep[index];
      m.assign = p.assignment;
      p.bins[static_cast<std::size_t>(m.nMatched)].push_back(m);
      p.bestMatched = std::max(p.bestMatched, m.nMatched);
      ++run.scored;
    }
    // Checked last, so the failing call is still recorded and any match it stored remains.
    if (static_cast<int>(index) == failAt) {
      std::snprintf(run.errbuf, 256, "Internal error in alignCoords %d", 2);
      return 10;
    }
    return 0;
  };
}

MatchCall runMatch(Pharm* pharm, const std::vector<CfdCenter>& molecule, int mode, FitRecorder* recorder,
                   int checkCollisions, int mirror) {
  // This text and the -99 below are markers: if either survives the call, the matcher did not
  // write that output.
  char errbuf[256] = "not cleared";
  MatchCall out;
  out.nMatches = -99;
  const FitStage stage = recorder != nullptr ? recorder->stage() : FitStage{};
  out.rc = matchCfdCenters(pharm, static_cast<int>(molecule.size()), molecule.empty() ? nullptr : molecule.data(),
                           mode, checkCollisions, mirror, &out.nMatches, errbuf, stage);
  out.message = errbuf;
  return out;
}

std::vector<std::vector<int>> recordedGroups(const FitRecorder& recorder) {
  std::vector<std::vector<int>> out;
  for (const FitCall& c : recorder.calls) out.push_back(c.groups);
  return out;
}

std::vector<std::vector<int>> recordedDigits(const FitRecorder& recorder) {
  std::vector<std::vector<int>> out;
  for (const FitCall& c : recorder.calls) out.push_back(c.digits);
  return out;
}

}  // namespace corvin::test
