/*
 * Checks nextSelection, which steps an array of need digits through the ordered selections of
 * distinct values below cand. generatedSelections drives it from a primed array until it stops
 * returning kSelectionNext, and the result is compared with a brute-force list from
 * countedSelections. Further cases cover refusal when cand is smaller than need, the total for a
 * larger case, and the change marks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "align/selections.h"

namespace corvin {
namespace {

using Digits = std::vector<std::int32_t>;

// Every string of need digits in base cand, in counting order, keeping those without a repeated
// digit: the sequence of selections by its plainest definition.
std::vector<Digits> countedSelections(int need, int cand) {
  std::vector<Digits> out;
  Digits d(static_cast<std::size_t>(need), 0);
  for (;;) {
    bool distinct = true;
    for (int i = 0; i < need; ++i)
      for (int j = i + 1; j < need; ++j) distinct = distinct && d[i] != d[j];
    if (distinct) out.push_back(d);
    // Odometer step: the last digit rises first, and a digit that reaches cand goes back to 0 and
    // carries left, so in base 3 {0, 2} becomes {1, 0}. A carry out of position 0 leaves i at -1
    // and ends the count.
    int i = need - 1;
    while (i >= 0 && ++d[i] == cand) d[i--] = 0;
    if (i < 0) return out;
  }
}

std::vector<Digits> generatedSelections(int need, int cand, int* lastResult, Digits* afterWrap) {
  std::vector<Digits> out;
  Digits d(static_cast<std::size_t>(need), 0);
  // A leading -1 is the state before the first selection, so the first call must yield that
  // selection instead of skipping it.
  d[0] = -1;
  int rc;
  while ((rc = nextSelection(d.data(), need, cand, nullptr)) == kSelectionNext) out.push_back(d);
  *lastResult = rc;
  *afterWrap = d;
  return out;
}

TEST(NextSelection, VisitsTheOrderedSelectionsInCountingOrder) {
  const int cases[][2] = {{1, 1}, {1, 4}, {2, 2}, {2, 3}, {3, 3}, {3, 5}, {4, 6}, {2, 7}};
  for (const auto& c : cases) {
    const int need = c[0], cand = c[1];
    SCOPED_TRACE(testing::Message() << need << " of " << cand);
    int last = 0;
    Digits wrapped;
    const std::vector<Digits> got = generatedSelections(need, cand, &last, &wrapped);
    EXPECT_EQ(got, countedSelections(need, cand));
    EXPECT_EQ(last, kSelectionWrapped);
    EXPECT_EQ(wrapped, Digits(static_cast<std::size_t>(need), 0));
  }
}

TEST(NextSelection, TwoOfThree) {
  int last = 0;
  Digits wrapped;
  const std::vector<Digits> expected = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  EXPECT_EQ(generatedSelections(2, 3, &last, &wrapped), expected);
}

TEST(NextSelection, FewerCandidatesThanDigitsIsRefused) {
  Digits d{-1, 0, 0};
  EXPECT_EQ(nextSelection(d.data(), 3, 2, nullptr), kSelectionTooFew);
  EXPECT_EQ(d, (Digits{-1, 0, 0}));
  d = {0, 1, 2};
  EXPECT_EQ(nextSelection(d.data(), 3, 2, nullptr), kSelectionTooFew);
}

TEST(NextSelection, EightOfTenYieldsTheFallingFactorial) {
  // 10! / 2! ordered selections, each made of distinct digits.
  Digits d(8, 0);
  d[0] = -1;
  long count = 0;
  bool allDistinct = true;
  while (nextSelection(d.data(), 8, 10, nullptr) == kSelectionNext) {
    ++count;
    unsigned seen = 0;
    // One bit per digit value: a repeated digit sets the same bit twice, so eight set bits mean
    // eight distinct digits.
    for (std::int32_t v : d) seen |= 1u << v;
    allDistinct = allDistinct && __builtin_popcount(seen) == 8;
  }
  EXPECT_EQ(count, 1814400);
  EXPECT_TRUE(allDistinct);
}

TEST(NextSelection, MarksEveryPositionWhoseDigitChanged) {
  // Marks tell the distance-rule cache which positions to re-test: every changed digit must be
  // marked, and a leading run of unchanged digits must not be.
  const int need = 3, cand = 5;
  Digits d{-1, 0, 0};
  // Moves off the -1 start, so that before holds a real selection in the loop.
  nextSelection(d.data(), need, cand, nullptr);
  for (;;) {
    const Digits before = d;
    char marks[3] = {0, 0, 0};
    const int rc = nextSelection(d.data(), need, cand, marks);
    int firstChanged = need;
    for (int i = need - 1; i >= 0; --i)
      if (d[i] != before[i]) firstChanged = i;
    for (int i = 0; i < need; ++i) {
      if (d[i] != before[i]) {
        EXPECT_NE(marks[i], 0) << "position " << i;
      }
      // From {0, 1, 4} to {0, 2, 1} firstChanged is 1: position 0 must stay unmarked, while 1 and
      // 2 must be marked.
      if (i < firstChanged) {
        EXPECT_EQ(marks[i], 0) << "position " << i;
      }
    }
    // Leaving after the checks means the marks of the wrapping call are tested too.
    if (rc != kSelectionNext) break;
  }
}

}  // namespace
}  // namespace corvin
