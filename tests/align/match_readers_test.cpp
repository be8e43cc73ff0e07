#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "corvin/pharm.h"
#include "pharm/pharm_record.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using test::centerRow;

// Everything getAlignRotx3 writes, with sentinels where nothing was written.
struct Read {
  int code = 99;
  double score = -9, dist2 = -9, exclVol = -9;
  int nMatched = -9, mirror = -9;
  std::array<double, 16> rot{};
  std::array<int, 4> assign{-9, -9, -9, -9};
};

Read read3(const Pharm* p, int idx) {
  Read r;
  r.code = getAlignRotx3(p, idx, &r.score, &r.dist2, &r.nMatched, r.rot.data(), r.assign.data(), &r.exclVol, &r.mirror);
  return r;
}

CfdMatch match(double score, int nMatched, int tag) {
  CfdMatch m;
  m.score = score;
  m.dist2 = 0.5 * tag;
  m.nMatched = nMatched;
  for (int e = 0; e < 16; ++e) m.rotx.m[e] = tag * 100 + e;
  m.assign = {tag, tag + 1, -1, -1};
  m.exclVol = tag;
  m.mirror = tag % 2;
  return m;
}

// A four-row template whose bins hold two matches of count 5 and one of count 4 (the latter with
// the highest score) and one of count 2 below the window.
test::PharmPtr filledRecord() {
  test::PharmPtr p = test::makePharm({centerRow(6, 0, 0, 0, 0), centerRow(7, 1, 3, 0, 0), centerRow(8, 2, 0, 4, 0),
                                      centerRow(9, 3, 0, 0, 5)});
  p->bestMatched = 5;
  p->bins[5] = {match(0.5, 5, 1), match(0.6, 5, 2)};
  p->bins[4] = {match(0.9, 4, 3)};
  p->bins[2] = {match(0.99, 2, 4)};
  return p;
}

// Indices run through the bins from the best count down, in the order kept, regardless of score.
TEST(MatchReaders, IndexOrderIsBinThenOrderKept) {
  test::PharmPtr p = filledRecord();
  const int tags[] = {1, 2, 3, 4};
  for (int idx = 0; idx < 4; ++idx) {
    SCOPED_TRACE(idx);
    const Read r = read3(p.get(), idx);
    const int tag = tags[idx];
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.dist2, 0.5 * tag);
    EXPECT_EQ(r.exclVol, tag);
    EXPECT_EQ(r.mirror, tag % 2);
    EXPECT_EQ(r.rot[0], tag * 100);
    EXPECT_EQ(r.rot[15], tag * 100 + 15);
    EXPECT_EQ(r.assign, (std::array<int, 4>{tag, tag + 1, -1, -1}));
  }
  EXPECT_EQ(read3(p.get(), 0).nMatched, 5);
  EXPECT_EQ(read3(p.get(), 2).nMatched, 4);
}

// An index without a match, a negative index, a NULL record or a record never matched: 1 and nothing
// written.
TEST(MatchReaders, MissingMatchWritesNothing) {
  test::PharmPtr p = filledRecord();
  test::PharmPtr fresh = test::makePharm({centerRow(6, 0, 0, 0, 0)});
  const Read untouched;
  struct Case {
    const Pharm* pharm;
    int idx;
  };
  for (const Case c : {Case{p.get(), 4}, Case{p.get(), -1}, Case{nullptr, 0}, Case{fresh.get(), 0}}) {
    SCOPED_TRACE(c.idx);
    const Read r = read3(c.pharm, c.idx);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.score, untouched.score);
    EXPECT_EQ(r.nMatched, untouched.nMatched);
    EXPECT_EQ(r.assign, untouched.assign);
    EXPECT_EQ(r.mirror, untouched.mirror);
    int a[4] = {-9, -9, -9, -9};
    EXPECT_EQ(getAlignRotx(c.pharm, c.idx, nullptr, nullptr, nullptr, nullptr, a), 1);
    EXPECT_EQ(a[0], -9);
  }
}

// Every output may be NULL; the short reader hands out the same first five outputs.
TEST(MatchReaders, OptionalOutputsAndTheShortReader) {
  test::PharmPtr p = filledRecord();
  EXPECT_EQ(getAlignRotx3(p.get(), 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(getAlignRotx(p.get(), 1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  for (int idx = 0; idx < 4; ++idx) {
    const Read full = read3(p.get(), idx);
    Read r;
    ASSERT_EQ(getAlignRotx(p.get(), idx, &r.score, &r.dist2, &r.nMatched, r.rot.data(), r.assign.data()), 0);
    EXPECT_EQ(r.score, full.score);
    EXPECT_EQ(r.dist2, full.dist2);
    EXPECT_EQ(r.nMatched, full.nMatched);
    EXPECT_EQ(r.rot, full.rot);
    EXPECT_EQ(r.assign, full.assign);
  }
}

}  // namespace
}  // namespace corvin
