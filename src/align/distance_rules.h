// The pair distance windows of a template applied to one assignment.
#pragma once

#include <cstdint>

#include "pharm/pharm_record.h"

namespace corvin {

// Tests the pairs of positions whose ruleFlags mark is set against the template's windows (a pair
// violates when its squared distance lies below the squared minimum or above the squared maximum;
// a pair with an empty never violates), keeps the results in the violation cache, and drops, one
// at a time, the position involved in the most violations (the lowest index on a tie) until no
// violation is left. Writes the number of violated MUST_FIT pairs to *mustViolations when given;
// returns the number of positions dropped. The marks are read, not cleared.
int checkDistanceRules(Pharm& pharm, std::int32_t* mustViolations);

}  // namespace corvin
