// The matching modes of getCfdMatches: the host's mode number as matcher parameters.
#pragma once

namespace corvin {

struct MatchSettings {
  int prefitBase;        // fit the base points before the second parts
  int hphobeExclusion;   // reject hydrophobe candidates closer than the template's gap
  int fitMode;           // fit mode handed to the alignment
  int minRulePositions;  // 0: distance rules off; else positions an assignment should keep
  int keepLevels;        // matched counts kept below the best
};

// Settings of a mode after the check-only 100 is taken off and 0 made 4: modes 1 to 4 have their
// own rows (mode 4 derives the fit mode from the MUST_FIT count and the rule minimum from the
// number of positions); every other value, negative ones included, takes the last row.
MatchSettings matchSettings(int mode, int nMustFit, int nCenters);

}  // namespace corvin
