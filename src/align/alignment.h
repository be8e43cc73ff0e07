// Rigid alignment of two sets of corresponding centres: anchor-triplet frames, the superposition
// minimiser, the triplet search steered by the centres each fit leaves unmatched, and the
// excluded-volume clash count of the matcher.
#pragma once

#include "corvin/pharm.h"

namespace corvin {

// Result codes of the alignment entries.
inline constexpr int kAlignOk = 0;
inline constexpr int kAlignMustMatchFailed = -1;  // must-match rule not met, or the pre-check failed
inline constexpr int kAlignNoScratch = 1;         // alignCent could not take its scratch memory
inline constexpr int kAlignBadArgument = 2;       // refused input (n <= 0, NULL array, bad counts)
inline constexpr int kAlignNoPatternStore = 3;    // alignCoords could not take its pattern store

// Statistics of alignCent and alignCentCore, one set per thread: zero at start, never reset.
struct AlignCentStats {
  double lastEnd;    // end time of the last traced alignCent call
  double totalTime;  // running total of traced alignment times
  double totalGap;   // running total of the gaps between traced calls
  int searches;      // searches run by alignCentCore
  int skips;         // searches skipped for incompatible must-match distances
};
extern thread_local AlignCentStats alignCentStats;
// alignCentStats through a call, for code linked from outside the library's objects (the tests; see
// symtolRef).
AlignCentStats& alignCentStatsRef();

// Number of alignCoords calls in this thread, never reset.
extern thread_local int alignCoordsCalls;

// Body of alignCoords3/alignCoords4: default radii and weights from the records, must-match counts
// in fit modes 4 and 5, then alignCentCore. mode > 0 re-orients the reference set; |mode| is the
// fit mode. Returns 0, -1, 1 (no scratch), 2 (refused input) or 3 (no pattern store).
int alignCent(int n, const AlignCenter* centers, int mode, double* score, double* score2, RotxMatrix* rot,
              int* nMatched, int verbose);

// Must-match distance pre-check, then alignCoords (with work2 as its backup); the score of fit
// modes 2 and up is multiplied by weightNorm. On a failed pre-check: score 0, score2 -1, nMatched -1,
// rot the identity, result -1. Inputs are not checked here.
int alignCentCore(int n, int fitMode, int reorient, const double* xyz1, double* xyz2, const double* rad,
                  const int* type, int nMust, int lastMust, const double* weight, double weightNorm,
                  double* work1, double* work2, char* flags, double* score, double* score2, RotxMatrix* rot,
                  int* nMatched, int verbose);

// Aligns the moving set xyz2 (n x 3) onto the reference xyz1 (n x 3) centre by centre.
//   fitMode <= 0 orientation only; 1 one quadratic fit; 2 one saturating fit; 3 a fit, then the
//   triplet search; 4 as 3 with the must-match rules of the first fit and no re-fits; 5 as 3 with
//   anchors among the leading must-match centres; above 5 searched as 3, judged as 5.
//   reorient != 0 puts the reference set into the frame of each anchor triplet as well.
//   weight NULL means 1 for every centre; type (1 = must match) is read when nMust > 0 or in mode 5.
//   backup and work1 are n x 3 scratch, flags n bytes (out: 0 matched, 1 near, 2 far).
// On return xyz2 holds the moving set oriented on the best anchors (without the minimiser's motion),
// work1 the reference set oriented on them and backup the moving set as given. score (quadratic
// value in fit modes <= 1, saturating otherwise), score2 (the other mode), rot (carries the moving
// set onto the reference) and nMatched are written unless the result is 2 or 3; score, score2 and
// nMatched may be NULL. Returns 0, -1 (must-match rule of modes 4 and 5 and up), 2 (n <= 0) or 3.
int alignCoords(int n, int fitMode, int nMust, int reorient, const double* xyz1, double* xyz2, const double* rad,
                const double* weight, const int* type, double* backup, double* work1, char* flags, double* score,
                double* score2, RotxMatrix* rot, int* nMatched, int verbose);

// Writes to out the number of (point, volume) pairs whose squared distance is strictly below
// (volRad[j] + ptRad[i])^2, ptRad NULL meaning 1.0 for every point; 0 when either count is <= 0.
// The int arguments after volRad and after out are not read.
void countExclClashes(int nPts, const double* pts, const double* ptRad, int nVol, const double* volXyz,
                      const double* volRad, int unused, double* out, int unused2, int unused3);

}  // namespace corvin
