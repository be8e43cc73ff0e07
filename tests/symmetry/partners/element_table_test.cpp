#include "symmetry/partners/element_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace corvin {
namespace {

// Keys that differ in a single bit of the direction, or only in kind, all stay apart; a table at its size limit keeps and updates what it holds and refuses only new keys.
TEST(ElementTable, KeysStayApartAndAFullTableRefusesOnlyNewOnes) {
  constexpr std::size_t kLimit = 128;
  ElementTable<int> table(kLimit);
  std::set<int> refused;
  const auto key = [](int i) {  // four kinds of each of 50 directions, one bit apart
    return ElementKey{1 + i % 4, 2, {0x3FE0000000000000ULL ^ (std::uint64_t{1} << (i / 4)), 0, 0}};
  };
  for (int i = 0; i < 200; ++i) {
    int* kept = table.insert(key(i), i);
    if (kept == nullptr) {
      refused.insert(i);
    } else {
      EXPECT_EQ(*kept, i);
    }
  }
  EXPECT_EQ(refused.size(), 200 - kLimit * 7 / 8);  // filled to seven eighths of the limit
  for (int i = 0; i < 200; ++i) {
    const int* found = table.find(key(i));
    if (refused.count(i) != 0) {
      EXPECT_EQ(found, nullptr) << i;
      continue;
    }
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i);
    int* again = table.insert(key(i), -1);  // present: handed back, not entered afresh
    ASSERT_NE(again, nullptr) << i;
    EXPECT_EQ(*again, i);
    *again = 1000 + i;
  }
  for (int i = 0; i < 200; ++i) {
    if (refused.count(i) == 0) {
      EXPECT_EQ(*table.find(key(i)), 1000 + i);
    }
  }
}

}  // namespace
}  // namespace corvin
