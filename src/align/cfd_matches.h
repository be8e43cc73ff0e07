// getCfdMatches: a molecule's centres matched against a template.
#pragma once

#include "align/match_run.h"
#include "corvin/pharm.h"

namespace corvin {

// Mode number that asks for the check-only form (added to the mode).
inline constexpr int kCheckOnlyMode = 100;

// The body of getCfdMatches with the fit stage that survivors are handed to.
int matchCfdCenters(Pharm* pharm, int nRows, const CfdCenter* rows, int mode, int checkCollisions, int mirror,
                    int* nMatches, char* errbuf, const FitStage& fit);

}  // namespace corvin
