#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <random>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "align/alignment.h"
#include "align/alignment_fixtures.h"
#include "corvin/pharm.h"
#include "support/capture.h"

namespace corvin {
namespace {

using test::AlignResult;
using test::ArrayCall;
using test::Motion;
using test::Vec3;

// The fits a traced call made (anchors and match marks) and the pattern count of its final line.
struct Trace {
  std::vector<std::array<int, 3>> anchors;
  std::vector<std::string> marks;
  std::vector<double> values;
  int patterns = -1;
};

// Values of the fit lines "       ... a b c {marks}   value" and the final "       *** ... found k, ...".
Trace parseTrace(const std::vector<std::string>& lines) {
  Trace t;
  for (const std::string& line : lines) {
    int a, b, c;
    if (std::sscanf(line.c_str(), "       ... %d %d %d {", &a, &b, &c) == 3) {
      const auto open = line.find('{'), close = line.find('}');
      t.anchors.push_back({a, b, c});
      t.marks.push_back(line.substr(open + 1, close - open - 1));
      t.values.push_back(std::stod(line.substr(close + 1)));
    } else if (line.rfind("       *** ", 0) == 0) {
      std::sscanf(line.c_str() + line.find("found "), "found %d", &t.patterns);
    }
  }
  return t;
}

// Two unrelated random sets: no single fit matches much, so the triplet search runs to its limits.
std::pair<std::vector<Vec3>, std::vector<Vec3>> unrelatedSets(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-4.0, 4.0);
  std::vector<Vec3> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[i] = {coord(rng), coord(rng), coord(rng)};
    b[i] = {coord(rng), coord(rng), coord(rng)};
  }
  return {a, b};
}

// Centres 0 and 1 of the reference are displaced, so the first fit, anchored on them, starts from a
// wrong frame; the others are a rigid motion of the moving set. Only a search over other anchor
// triplets finds the motion of the six.
TEST(TripletSearch, FindsThePoseThatTheFirstAnchorsMiss) {
  const std::vector<Vec3> mov = test::chiralSet();
  const Motion motion = test::generalMotion();
  std::vector<Vec3> ref = motion(mov);
  ref[0] = {ref[0][0] + 2.5, ref[0][1] - 1.5, ref[0][2] + 1.0};
  ref[1] = {ref[1][0] - 2.0, ref[1][1] + 2.5, ref[1][2] - 1.5};
  const std::vector<AlignCenter> recs = test::records(ref, mov, 6, 1.0);

  const AlignResult single = test::alignRecords(recs, 2);
  test::CaptureOutput out;
  const AlignResult searched = test::alignRecords(recs, 3, 1);
  const Trace trace = parseTrace(out.lines());

  EXPECT_EQ(searched.code, 0);
  EXPECT_EQ(searched.nMatched, 6);
  EXPECT_LT(single.nMatched, 6);
  EXPECT_LT(searched.score, single.score);
  const std::vector<Vec3> moved = searched.moved(mov);
  for (int i = 2; i < 8; ++i) EXPECT_LT(test::distance(moved[i], ref[i]), 0.05) << "centre " << i;
  ASSERT_GT(trace.anchors.size(), 1u);
  EXPECT_EQ(trace.anchors[0], (std::array<int, 3>{0, 1, 2}));
}

// Without a search (n = 3, or a first fit that matches every centre) the call reports one pattern and
// makes exactly one fit.
TEST(TripletSearch, RunsOnlyWhenTheFirstFitLeavesCentresUnmatched) {
  const std::vector<Vec3> all = test::chiralSet();
  const Motion motion = test::generalMotion();
  const std::vector<Vec3> three(all.begin(), all.begin() + 3);
  std::vector<Vec3> threeRef = motion(three);
  threeRef[2][2] += 3.0;  // centre 2 cannot be matched
  struct Case {
    const char* name;
    std::vector<Vec3> ref, mov;
  };
  for (const Case& c : {Case{"three centres", threeRef, three}, Case{"all matched", motion(all), all}}) {
    SCOPED_TRACE(c.name);
    for (int mode : {3, 4, 5}) {
      test::CaptureOutput out;
      const AlignResult r = test::alignRecords(test::records(c.ref, c.mov), mode, 1);
      const Trace trace = parseTrace(out.lines());
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(trace.anchors.size(), 1u);
      EXPECT_EQ(trace.patterns, 1);
    }
  }
}

// The pattern store bounds the search: at most 2n + 2 distinct patterns, and no triplet is fitted
// whose three centres were matched together by an earlier fit.
TEST(TripletSearch, KeepsAtMostTwoNPlusTwoPatternsAndSkipsMatchedTriplets) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto [ref, mov] = unrelatedSets(9, seed);
    test::CaptureOutput out;
    const AlignResult r = test::alignRecords(test::records(ref, mov, 6, 1.5), 3, 1);
    const Trace trace = parseTrace(out.lines());
    EXPECT_EQ(r.code, 0);
    EXPECT_GE(trace.patterns, 1);
    EXPECT_LE(trace.patterns, 2 * 9 + 2);
    // Patterns are kept byte for byte (near and far apart), so there are at least as many as
    // distinct match marks, and at most one per fit.
    EXPECT_GE(trace.patterns, static_cast<int>(std::set<std::string>(trace.marks.begin(), trace.marks.end()).size()));
    EXPECT_LE(trace.patterns, static_cast<int>(trace.anchors.size()));
    // Each fit's anchors, as a set, were never all marked in one earlier pattern... except for the
    // re-fits, which reuse the triplet of the fit before them.
    for (std::size_t f = 1; f < trace.anchors.size(); ++f) {
      std::array<int, 3> sorted = trace.anchors[f];
      std::sort(sorted.begin(), sorted.end());
      std::array<int, 3> previous = trace.anchors[f - 1];
      std::sort(previous.begin(), previous.end());
      if (sorted == previous) continue;
      for (std::size_t e = 0; e < f; ++e) {
        const std::string& p = trace.marks[e];
        EXPECT_FALSE(p[sorted[0]] == 'x' && p[sorted[1]] == 'x' && p[sorted[2]] == 'x')
            << "fit " << f << " on a triplet matched by fit " << e;
      }
    }
    // The best pose is the lowest value of all fits made.
    const double lowest = *std::min_element(trace.values.begin(), trace.values.end());
    EXPECT_NEAR(r.score * 9, lowest, 1e-5);
  }
}

// Mode 5 draws its anchors from the leading must-match centres: with six or more of them every anchor
// is one of them and at most 18k patterns are kept; with fewer than three every fit is anchored on 0, 1 and a third centre, and at most
// 18 patterns are kept.
TEST(TripletSearch, MustAnchorModeKeepsItsAnchorsAmongLeadingMustMatchCentres) {
  // The first seven moving centres are their references displaced by up to 1.2 A per axis, so every
  // pair of them passes the must-match distance pre-check (radius 1.5: slack 3.03 A) while single
  // fits still leave some unmatched; the other three are unrelated.
  auto [ref, mov] = unrelatedSets(10, 5);
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> shake(-1.2, 1.2);
  for (int i = 0; i < 7; ++i)
    for (int k = 0; k < 3; ++k) mov[i][k] = ref[i][k] + shake(rng);
  for (int i = 0; i < 7; ++i)
    for (int j = i + 1; j < 7; ++j)
      ASSERT_LT(std::fabs(test::distance(ref[i], ref[j]) - test::distance(mov[i], mov[j])), 3.03);
  struct Case {
    int leading;   // leading must-match centres
    int patterns;  // the store's limit
  };
  for (const Case c : {Case{6, 108}, Case{7, 126}, Case{4, 72}, Case{2, 18}, Case{0, 18}}) {
    SCOPED_TRACE("leading must-match centres " + std::to_string(c.leading));
    std::vector<AlignCenter> recs = test::records(ref, mov, 6, 1.5);
    for (int i = 0; i < c.leading; ++i) recs[i].type = 1;
    test::CaptureOutput out;
    const AlignResult r = test::alignRecords(recs, 5, 1);
    const Trace trace = parseTrace(out.lines());
    ASSERT_GT(trace.anchors.size(), 1u);
    EXPECT_LE(trace.patterns, c.patterns);
    for (const auto& a : trace.anchors) {
      std::array<int, 3> sorted = a;
      std::sort(sorted.begin(), sorted.end());
      if (c.leading >= 3) {
        EXPECT_LT(sorted[2], c.leading);
      } else {
        EXPECT_EQ(sorted[0], 0);
        EXPECT_EQ(sorted[1], 1);
      }
    }
    EXPECT_TRUE(r.code == 0 || r.code == -1);
  }
}

// Must-match centres (type 1) in modes 4 and 5: a pose that leaves one unmatched is returned with
// code -1. Mode 4 judges the first fit and then makes no search at all.
TEST(MustMatch, PoseLeavingAMustMatchCentreUnmatchedReturnsMinusOne) {
  const std::vector<Vec3> mov = test::chiralSet();
  const Motion motion = test::generalMotion();
  std::vector<Vec3> ref = motion(mov);
  ref[4][1] += 4.0;  // must-match centre 4 has no partner near it
  std::vector<AlignCenter> recs = test::records(ref, mov);
  recs[4].type = 1;
  for (int mode : {4, 5, 3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    test::CaptureOutput out;
    const AlignResult r = test::alignRecords(recs, mode, 1);
    const Trace trace = parseTrace(out.lines());
    EXPECT_EQ(r.code, mode == 3 ? 0 : -1);
    EXPECT_EQ(r.nMatched, 7);
    if (mode == 4) {
      EXPECT_EQ(trace.anchors.size(), 1u);
      EXPECT_EQ(trace.patterns, 1);
    }
    const std::vector<Vec3> moved = r.moved(mov);
    for (int i : {0, 1, 2, 3, 5, 6, 7}) EXPECT_LT(test::distance(moved[i], ref[i]), 0.05) << "centre " << i;
  }
}

// The pre-check of must-match pairs: two must-match centres 5 A apart in one set and 8 A in the
// other, radius 1 each, cannot both be matched (|5 - 8| > 1.01 * 2): no search, fixed outputs.
TEST(MustMatch, IncompatibleMustMatchDistancesSkipTheSearch) {
  std::vector<Vec3> ref = {{0, 0, 0}, {5, 0, 0}, {1, 2, 0}, {2, 1, 1}};
  std::vector<Vec3> mov = {{0, 0, 0}, {8, 0, 0}, {1, 2, 0}, {2, 1, 1}};
  std::vector<AlignCenter> recs = test::records(ref, mov, 6, 1.0);
  recs[0].type = recs[1].type = 1;

  for (int mode : {4, 5, -4}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const int skips = alignCentStatsRef().skips;
    test::CaptureOutput out;
    const AlignResult r = test::alignRecords(recs, mode, 4);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.score, 0.0);
    EXPECT_EQ(r.score2, -1.0);
    EXPECT_EQ(r.nMatched, -1);
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(r.rot, identity);
    EXPECT_EQ(alignCentStatsRef().skips, skips + 1);
    EXPECT_EQ(out.text(), " Skiping search do to incompatible must-fit distances\n");
  }

  // Fit mode 3 counts no must-match centres, so it aligns as usual.
  const AlignResult ordinary = test::alignRecords(recs, 3);
  EXPECT_EQ(ordinary.code, 0);

  // 2.02 A of disagreement is still compatible.
  mov[1] = {7.02 - 1e-9, 0, 0};
  recs = test::records(ref, mov, 6, 1.0);
  recs[0].type = recs[1].type = 1;
  EXPECT_NE(test::alignRecords(recs, 4).nMatched, -1);

  // The array entry checks the pairs up to lastMust.
  ArrayCall call(ref, {{0, 0, 0}, {8, 0, 0}, {1, 2, 0}, {2, 1, 1}}, 1.0);
  call.type[0] = call.type[1] = 1;
  call.nMust = 2;
  call.lastMust = 1;
  const AlignResult a = call.run(4, 1);
  EXPECT_EQ(a.code, -1);
  EXPECT_EQ(a.nMatched, -1);
  call.lastMust = 0;  // the pair lies beyond the last must-match index
  EXPECT_NE(call.run(4, 1).nMatched, -1);
}

}  // namespace
}  // namespace corvin
