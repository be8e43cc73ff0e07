#include "align/match_modes.h"

#include <algorithm>

namespace corvin {
namespace {

// Rows of the mode table for modes 1 to 3 and for every mode without a row of its own.
constexpr MatchSettings kMode1{1, 1, 3, 0, 2};
constexpr MatchSettings kMode2{0, 1, 1, 0, 2};
constexpr MatchSettings kMode3{0, 0, 3, 0, 2};
constexpr MatchSettings kOtherModes{0, 0, 3, 0, 99};

// Mode 4 looks at no more than this many positions for its distance-rule minimum.
constexpr int kMode4RulePositions = 5;

}  // namespace

MatchSettings matchSettings(int mode, int nMustFit, int nCenters) {
  switch (mode) {
    case 1:
      return kMode1;
    case 2:
      return kMode2;
    case 3:
      return kMode3;
    case 4: {
      const int fitMode = nMustFit == 0 ? 3 : (nMustFit <= 2 ? 5 : 4);
      return {1, 1, fitMode, std::min(nCenters, kMode4RulePositions) - 1, 2};
    }
    default:
      return kOtherModes;
  }
}

}  // namespace corvin
