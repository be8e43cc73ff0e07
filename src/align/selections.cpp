// The next ordered selection is computed directly: keep the longest prefix that can still be
// extended, raise the digit after it to the smallest larger free value, and fill the rest with
// the smallest free values in ascending order. This visits exactly the sequence that counting
// through every digit string and skipping those with repeats would, at a cost of need^2 per step
// instead of a run over the skipped strings.
#include "align/selections.h"

namespace corvin {
namespace {

constexpr char kMark = 'x';

bool heldBefore(const std::int32_t* digits, int end, std::int32_t value) {
  for (int i = 0; i < end; ++i)
    if (digits[i] == value) return true;
  return false;
}

void setDigit(std::int32_t* digits, char* marks, int i, std::int32_t value) {
  if (digits[i] != value && marks != nullptr) marks[i] = kMark;
  digits[i] = value;
}

}  // namespace

int nextSelection(std::int32_t* digits, int need, int cand, char* marks) {
  if (cand < need) return kSelectionTooFew;
  if (need <= 0) return kSelectionWrapped;
  if (digits[0] < 0) {
    for (int i = 0; i < need; ++i) digits[i] = i;
    return kSelectionNext;
  }

  // Length of the leading run of distinct digits within range: only such a prefix can be kept.
  int valid = 0;
  while (valid < need && digits[valid] >= 0 && digits[valid] < cand && !heldBefore(digits, valid, digits[valid]))
    ++valid;

  // The deepest position whose digit can rise while everything before it stays.
  for (int i = (valid < need ? valid : need - 1); i >= 0; --i) {
    if (digits[i] >= cand - 1) continue;
    std::int32_t v = digits[i] < 0 ? 0 : digits[i] + 1;
    while (v < cand && heldBefore(digits, i, v)) ++v;
    if (v >= cand) continue;
    setDigit(digits, marks, i, v);
    std::int32_t fill = 0;
    for (int j = i + 1; j < need; ++j) {
      while (heldBefore(digits, i + 1, fill)) ++fill;
      setDigit(digits, marks, j, fill++);
    }
    return kSelectionNext;
  }

  for (int i = 0; i < need; ++i) setDigit(digits, marks, i, 0);
  return kSelectionWrapped;
}

}  // namespace corvin
