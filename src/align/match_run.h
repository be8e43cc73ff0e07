// The working state of one matching call, shared by the enumeration and the fit stage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pharm/pharm_record.h"

namespace corvin {

// Everything a matching call keeps while it runs; nothing of it outlives the call.
struct MatchRun {
  // The mode parameters of the call.
  int prefitBase = 0;           // nonzero: fit the base points before the second parts are enumerated
  int hphobeExclusion = 0;      // nonzero: reject hydrophobe candidates closer than the template's gap
  int fitMode = 0;              // fit mode for alignCoords, before the fit stage adjusts it
  int minRulePositions = 0;     // 0: distance rules off; else positions an assignment should keep
  char* errbuf = nullptr;       // the caller's message buffer (256 bytes) or NULL
  int traceLevel = 0;           // verbosity - 3 above 3, else 0: the alignCoords trace level

  int nonunique = 0;   // assignments built plus second-part combinations tried
  int possible = 0;    // assignments past the redundancy, double-use and must-fit-empty filters
  int attempted = 0;   // full fits started
  int scored = 0;      // fits that reached a score
  int keptCount = -1;  // positions kept by the latest distance-rule check; -1 while the rules are off
  int bestKeptCount = 0;  // the largest kept count so far (-1 at the start when the rules are on)
  bool done = false;      // the enumeration is exhausted
  bool exhaustive = false;  // run every fit, also those a bound proves cannot be kept

  std::string assignmentLabel;  // name of the current assignment; built only when verbosity is nonzero
  std::string fitLabel;         // name of the current fit; built by the fit stage

  std::vector<std::int32_t> positionSlots;  // per position the index into slots of its candidate, -1 none
  std::vector<std::int32_t> groupUse;       // use count of every slot for the double-use filter

  // Point arrays of one fit, with room for molCenters points (every point is a distinct molecule row).
  std::vector<double> templateXyz;    // 3 per point
  std::vector<double> moleculeXyz;    // 3 per point
  std::vector<double> radii;
  std::vector<double> weights;        // fit weights
  std::vector<double> prefitWeights;  // 1.0 for every base point
  std::vector<std::int32_t> types;    // 1 for a must-match point
  std::vector<double> backupXyz;      // 3 per point: alignCoords' backup
  std::vector<double> workXyz;        // 3 per point: alignCoords' work array
  std::vector<char> flags;            // one class per point written by alignCoords

  CfdMatch match;  // the match being built

  // Sizes the point arrays for n points.
  void sizePointArrays(std::size_t n) {
    templateXyz.assign(3 * n, 0.0);
    moleculeXyz.assign(3 * n, 0.0);
    radii.assign(n, 0.0);
    weights.assign(n, 0.0);
    prefitWeights.assign(n, 1.0);
    types.assign(n, 0);
    backupXyz.assign(3 * n, 0.0);
    workXyz.assign(3 * n, 0.0);
    flags.assign(n, 0);
  }
};

// The fit stage: takes one assignment that passed every filter (in the record's assignment and
// digits) and returns 0, or 10 after writing errbuf, which ends the matching. An empty stage
// fits nothing.
using FitStage = std::function<int(Pharm&, MatchRun&)>;

}  // namespace corvin
