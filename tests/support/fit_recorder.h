// Test support for the matcher: a recording stand-in for the fit stage, so that the enumeration
// and its filters can be checked on their own.
#pragma once

#include <string>
#include <vector>

#include "align/match_run.h"
#include "corvin/pharm.h"

namespace corvin::test {

// What the fit stage saw at one call.
struct FitCall {
  std::vector<int> digits;  // level-1 digit of every position
  std::vector<int> groups;  // assignment of every position (-1 an empty)
  int keptCount = 0;        // kept count of the distance rules (-1 while they are off)
  int prefitBase = 0;
  int hphobeExclusion = 0;
  int fitMode = 0;
  int minRulePositions = 0;
  int traceLevel = 0;
  int keepLevels = 0;  // the record's
  int tryMirror = 0;   // the record's
  std::string label;   // the assignment label
};

class FitRecorder {
 public:
  // The stage to hand to the matcher; it records every call into calls. When keep holds an entry
  // for the call, it stores a match of that matched count in its bin (raising bestMatched) and
  // counts it as scored; at the call numbered failAt it writes errbuf and returns 10.
  FitStage stage();

  std::vector<FitCall> calls;
  std::vector<int> keep;
  int failAt = -1;
};

// Result of one matching call.
struct MatchCall {
  int rc = 0;
  int nMatches = 0;
  std::string message;  // errbuf after the call
};

// Runs the matching entry with the recorder's stage (none when recorder is NULL).
MatchCall runMatch(Pharm* pharm, const std::vector<CfdCenter>& molecule, int mode, FitRecorder* recorder,
                   int checkCollisions = 0, int mirror = 0);

// The groups of every recorded call.
std::vector<std::vector<int>> recordedGroups(const FitRecorder& recorder);
// The digits of every recorded call.
std::vector<std::vector<int>> recordedDigits(const FitRecorder& recorder);

}  // namespace corvin::test
