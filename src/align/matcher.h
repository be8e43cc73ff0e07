// The enumeration matcher: every assignment of a molecule's candidate groups to the template's
// positions, filtered, handed to the fit stage, and the count of kept matches.
#pragma once

#include "align/match_run.h"
#include "pharm/pharm_record.h"

namespace corvin {

// Results of findCfdMatches.
inline constexpr int kMatcherOk = 0;
inline constexpr int kMatcherTooFewCandidates = 8;  // a set has fewer candidates than positions
inline constexpr int kMatcherFitFailed = 10;        // the fit stage failed; errbuf holds its message

// Runs one matching on the record's molecule setup (nSets >= 1, setup complete for this call):
// empties the bins, enumerates the assignments set by set (set 0 the fastest wheel, each set's
// selections in lexicographic order), rejects in this order redundant uses of empties, a group at
// two positions or an empty at a MUST_FIT position (skipping ahead past every assignment with the
// same offence), the hydrophobe exclusion (when hphobeExclusion is nonzero) and the distance rules
// (when minRulePositions is nonzero), and hands each survivor to fit. Prints the rejections at
// verbosity 3 and up and the two summary lines at verbosity 1 and up. On success writes K, the
// number of kept matches inside the keep window, through nMatches when it is not NULL; on 8 and 10
// nothing is written there.
int findCfdMatches(Pharm& pharm, int* nMatches, int prefitBase, int hphobeExclusion, int fitMode,
                   int minRulePositions, char* errbuf, const FitStage& fit);

// K for the record's bins: the matches of the bins from bestMatched down to 2 that lie within
// keepLevels of bestMatched; for a one-row template whose best is 1 and that count is 0, bin 1.
int countKeptMatches(const Pharm& pharm);

}  // namespace corvin
