// The fit stage of the enumeration matcher: one assignment of molecule groups to template
// positions is aligned (as given and, when asked, mirrored), scored and kept in the record's bins.
#pragma once

#include "align/match_run.h"
#include "pharm/pharm_record.h"

namespace corvin {

// Result of fitAssignment when alignCoords failed; the matching ends with it.
inline constexpr int kFitAlignFailed = 10;

// Fits the assignment held in pharm.assignment: pass 0 on the molecule as given and, when
// pharm.tryMirror is nonzero, pass 1 on its mirror image (x negated). For every combination of
// second parts it runs alignCoords, counts internal collisions and excluded-volume clashes, scores
// the fit, keeps it in bin nMatched when it lies within keepLevels of the best and prints a row of
// the match table at verbosity 2 and up. Changes the bins, bestMatched, partDigits, partsAvail,
// bulkXyzMoved and the counters and labels of run. Returns 0, or kFitAlignFailed with
// "Internal error in alignCoords %d" in run.errbuf. A kept match that cannot be stored throws
// std::bad_alloc.
// At verbosity 0 (and unless run.exhaustive is set) a pass, its prefit or a combination is not
// fitted when the distances of its points prove that no fit of it can be kept or raise bestMatched
// (nor, for a prefit, pass): the kept matches are those of fitting everything, only the internal
// counters of run differ.
int fitAssignment(Pharm& pharm, MatchRun& run);

}  // namespace corvin
