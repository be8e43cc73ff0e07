// Ordered selections of distinct candidates: the wheel of the matcher's odometers.
#pragma once

#include <cstdint>

namespace corvin {

// Results of nextSelection.
inline constexpr int kSelectionTooFew = -1;  // fewer candidates than digits
inline constexpr int kSelectionNext = 0;     // digits hold a new selection
inline constexpr int kSelectionWrapped = 1;  // the last selection was passed; digits are all 0

// Steps need digits to the next selection of need distinct values out of 0 .. cand - 1.
// Selections come in lexicographic order of the digit sequence, the last digit changing fastest;
// a negative first digit means "unset" and yields the first selection 0, 1, ..., need - 1. After
// the last selection the digits wrap to all 0 and the result is kSelectionWrapped. When marks is
// given, every position whose digit changed in an advance gets a nonzero mark (marks are only
// set, never cleared). For need 2 and cand 3: (0,1) (0,2) (1,0) (1,2) (2,0) (2,1).
int nextSelection(std::int32_t* digits, int need, int cand, char* marks);

}  // namespace corvin
