/*
 * Pins down the byte copy and zero helpers, the case-insensitive text comparison and the
 * elapsed-seconds clock with small literal inputs. The copy tests matter most: they require a
 * forward, byte-by-byte result even when source and destination overlap, which memmove would not
 * give.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "output/bytes.h"
#include "output/clock.h"
#include "output/text_compare.h"

namespace corvin {
namespace {

TEST(CopyBytes, NonPositiveCountsLeaveTheDestinationAlone) {
  std::array<unsigned char, 4> src{1, 2, 3, 4};
  for (int n : {0, -1, -100}) {
    std::array<unsigned char, 4> dst{9, 9, 9, 9};
    copyBytes(src.data(), dst.data(), n);
    EXPECT_EQ(dst, (std::array<unsigned char, 4>{9, 9, 9, 9}));
  }
}

TEST(CopyBytes, ForwardOverlapRepeatsTheLeadingByte) {
  std::array<unsigned char, 11> block{};
  std::iota(block.begin(), block.end(), 1);
  // Each byte written becomes the source of the next one: block[1] takes 1 from block[0], block[2]
  // takes that 1, and so on. A memmove would leave 1, 1, 2, 3 up to 10 instead.
  copyBytes(block.data(), block.data() + 1, 10);
  for (unsigned char b : block) EXPECT_EQ(b, 1);
}

TEST(CopyBytes, LargeBlocksCopyWholeAndLargeOverlapsStayForward) {
  std::vector<unsigned char> src(5000);
  std::iota(src.begin(), src.end(), 0);
  std::vector<unsigned char> dst(5000, 0);
  copyBytes(src.data(), dst.data(), 5000);
  EXPECT_EQ(src, dst);

  std::vector<unsigned char> block(4000);
  std::iota(block.begin(), block.end(), 0);
  // With a distance of 2 the leading pair 0, 1 repeats through the block, so block[i] ends as i %
  // 2.
  copyBytes(block.data(), block.data() + 2, 3998);
  for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], i % 2) << i;
}

TEST(ZeroBytes, ZeroesExactlyTheCount) {
  std::array<unsigned char, 6> block{7, 7, 7, 7, 7, 7};
  zeroBytes(block.data(), 3);
  EXPECT_EQ(block, (std::array<unsigned char, 6>{0, 0, 0, 7, 7, 7}));
  const int four = 4;
  // This form takes the count first and by pointer. Starting at index 2, it covers indexes 2 to 5,
  // the first of which is already zero.
  zerobytes_(&four, block.data() + 2);
  EXPECT_EQ(block, (std::array<unsigned char, 6>{0, 0, 0, 0, 0, 0}));
  block.fill(5);
  const int negative = -3;
  zerobytes_(&negative, block.data());
  zeroBytes(block.data(), 0);
  EXPECT_EQ(block, (std::array<unsigned char, 6>{5, 5, 5, 5, 5, 5}));
}

TEST(TextCompare, FoldsAsciiCaseOnly) {
  EXPECT_EQ(textCaseCmp("CIV", "civ"), 0);
  EXPECT_EQ(textCaseCmp("HBA_lp", "hba_LP"), 0);
  EXPECT_LT(textCaseCmp("abc", "ABD"), 0);
  EXPECT_GT(textCaseCmp("abd", "ABC"), 0);
  EXPECT_LT(textCaseCmp("ab", "abc"), 0);
  EXPECT_NE(textCaseCmp("\xC4", "\xE4"), 0);  // Latin-1 letters are not folded
  // '_' lies between the upper- and lower-case letters: folding to lower case orders it first.
  EXPECT_LT(textCaseCmp("_", "A"), 0);
}

TEST(TextCompare, BoundedComparisonStopsAtCountOrTerminator) {
  EXPECT_EQ(textNCaseCmp("DIH", "dihedral", 3), 0);
  // At the fourth character the terminator of "DIH" meets 'e', so the prefix no longer counts as
  // equal.
  EXPECT_NE(textNCaseCmp("DIH", "dihedral", 4), 0);
  EXPECT_EQ(textNCaseCmp("Oh", "OH", 10), 0);
  EXPECT_EQ(textNCaseCmp("x", "y", 0), 0);
}

TEST(ElapsedClock, CountsMonotonicSecondsFromFirstUse) {
  const int mode = initElapsedClock();
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(initElapsedClock(), mode);
  const double a = elapsedSeconds();
  const double b = elapsedSeconds();
  EXPECT_GE(a, 0.0);
  EXPECT_GE(b, a);
  EXPECT_LT(b - a, 1.0);
}

}  // namespace
}  // namespace corvin
