/*
 * Checks the alignment entries from outside by their printed trace, return codes and output
 * arrays. Point sets are moved by a known or drawn motion, packed into records or an ArrayCall,
 * aligned, and compared with fixed text, with the sentinels set before the call, or with a second
 * run through the array entry. Captured output is cleared between calls that share one capture,
 * and the skip and search counters are read directly after the call they describe. The reference
 * set is xyz1 and the moving set xyz2 throughout.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "align/alignment.h"
#include "align/default_radii.h"
#include "align/alignment_fixtures.h"
#include "corvin/pharm.h"
#include "support/capture.h"
#include "support/random_points.h"
#include "support/same_bits.h"

namespace corvin {
namespace {

using test::AlignResult;
using test::ArrayCall;
using test::Vec3;

// The whole trace of a small call at verbose 1: one fit line, then the final line.
TEST(AlignTrace, RecordEntryTracesTheFitAndTheResult) {
  const std::vector<Vec3> mov = {{0, 0, 0}, {1.5, 0.1, -0.2}, {0.3, 1.4, 0.4}};
  // The reference is an exact moved copy of mov, so the expected residuals are 0.00000 and all 3
  // centres match.
  const std::vector<Vec3> ref = test::generalMotion()(mov);
  test::CaptureOutput out;
  AlignResult r;
  const std::vector<AlignCenter> recs = test::records(ref, mov);
  // alignCoords3 takes no verbose argument, yet it must trace as alignCoords4 does at verbose 1.
  r.code = alignCoords3(3, recs.data(), 0, 3, &r.score, &r.score2, r.rot.data(), &r.nMatched);
  EXPECT_EQ(r.code, 0);
  std::vector<std::string> lines = out.lines();
  // Elapsed times differ from run to run, so they are masked before the lines are compared as
  // text.
  for (std::string& line : lines) line = test::maskTimes(line);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "       ...  0  1  2 {xxx}         0.00000",
                       "       ***  3-3 : found  1, best={  0.00000  3   0.00000   1.00000} ( 0) time T  (C)",
                   }));

  // Without a second score the final line shows -1 in its place; verbose 0 prints nothing.
  out.clear();
  // The label in the final line is the centre count and the fit mode: mode 2 here gives 3-2 where
  // the call above gave 3-3.
  alignCoords4(3, recs.data(), 0, 2, &r.score, nullptr, r.rot.data(), nullptr, 1);
  // A fatal assertion, because the next check indexes the second line.
  ASSERT_EQ(out.lines().size(), 2u);
  EXPECT_EQ(test::maskTimes(out.lines()[1]),
            "       ***  3-2 : found  1, best={  0.00000  3  -1.00000   1.00000} ( 0) time T  (C)");
  // Without this clear the lines of the verbose 1 call would still be captured and the check for
  // silence would fail.
  out.clear();
  alignCoords4(3, recs.data(), 0, 2, &r.score, nullptr, r.rot.data(), nullptr, 0);
  EXPECT_TRUE(out.pieces().empty());
}

// Defaults of the records as the verbose report lists them: radius by atomic number (1.6 for 0,
// pseudo codes and numbers beyond 118), weight 0.5 for hydrogen and 0 for a must-match pseudo centre
// in fit mode 4; own positive values are kept. Must-match centres are counted in fit modes 4 and 5.
TEST(AlignTrace, VerboseReportShowsTheDefaultRadiiAndWeights) {
  const std::vector<Vec3> mov = test::chiralSet();
  const std::vector<Vec3> ref = test::generalMotion()(mov);
  std::vector<AlignCenter> recs = test::records(std::vector<Vec3>(ref.begin(), ref.begin() + 7),
                                                std::vector<Vec3>(mov.begin(), mov.begin() + 7));
  recs[1].ian = 0;
  recs[2].ian = 150;
  recs[3].ian = 1;
  recs[4].ian = 201;
  // Type 1 together with a code of 200 or more makes this a must-match pseudo centre. Both
  // properties are needed for the zero weight, and only in fit mode 4.
  recs[4].type = 1;
  recs[5].ian = 8;
  recs[5].rad = 2.5;
  recs[5].weight = 3.0;
  recs[6].ian = -4;
  // A radius that is not positive counts as not given, so the report shows 1.6 for this centre and
  // not -1.
  recs[6].rad = -1.0;

  struct Case {
    int mode;
    std::vector<std::string> lines;
  };
  // The same records give different sums. In mode 4 the weights are 1 + 1 + 1 + 0.5 + 0 + 3 + 1 =
  // 7.5 with inverse 0.133333; in mode -3 centre 5 keeps weight 1, so the sum is 8.5 with inverse
  // 0.117647. The report drops the sign of the mode and numbers centres from 1, so the must-match
  // record at index 4 appears as last=5.
  const Case cases[] = {
      {4,
       {" Center  1) rad=1.920000 weight=1.000000 type=  0 ian=   6",
        " Center  2) rad=1.600000 weight=1.000000 type=  0 ian=   0",
        " Center  3) rad=1.600000 weight=1.000000 type=  0 ian= 150",
        " Center  4) rad=1.200000 weight=0.500000 type=  0 ian=   1",
        " Center  5) rad=1.600000 weight=0.000000 type=  1 ian= 201",
        " Center  6) rad=2.500000 weight=3.000000 type=  0 ian=   8",
        " Center  7) rad=1.600000 weight=1.000000 type=  0 ian=  -4",
        " mxWeight = 7.500000 (1/0.133333) mode=4 mustMatch=1 (last=5)", "", "", " Searching for match"}},
      {-3,
       {" Center  1) rad=1.920000 weight=1.000000 type=  0 ian=   6",
        " Center  2) rad=1.600000 weight=1.000000 type=  0 ian=   0",
        " Center  3) rad=1.600000 weight=1.000000 type=  0 ian= 150",
        " Center  4) rad=1.200000 weight=0.500000 type=  0 ian=   1",
        " Center  5) rad=1.600000 weight=1.000000 type=  1 ian= 201",
        " Center  6) rad=2.500000 weight=3.000000 type=  0 ian=   8",
        " Center  7) rad=1.600000 weight=1.000000 type=  0 ian=  -4",
        " mxWeight = 8.500000 (1/0.117647) mode=3 mustMatch=0 (last=1)", "", "", " Searching for match"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    test::CaptureOutput out;
    const AlignResult r = test::alignRecords(recs, c.mode, 5);
    const std::vector<std::string> lines = out.lines();
    // Strictly more lines are required: the range taken below must exist, and the timing line must
    // come in addition to the listed ones.
    ASSERT_GT(lines.size(), c.lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.lines.size()), c.lines);

    // The timing line closes the report, with the statistics as they stand after the call.
    const std::string& last = lines.back();
    // Built from the counters after the alignment, so no other aligning call may come between
    // alignRecords and this line.
    const std::string tail = "[" + std::to_string(alignCentStatsRef().skips) + " skips " +
                             std::to_string(alignCentStatsRef().searches) + " searches] (" + std::to_string(r.nMatched) +
                             "/7) ret=" + std::to_string(r.code);
    double t[4];
    // The four times cannot be predicted, so only their presence and format are checked; the text
    // from the bracket on is compared exactly.
    EXPECT_EQ(std::sscanf(last.c_str(), "DEBUG: TIME: alignCent= %lf %lf <%lf,%lf> ", &t[0], &t[1], &t[2], &t[3]), 4)
        << last;
    EXPECT_EQ(last.substr(last.find('[')), tail);
  }
}

// Calls that cannot be carried out are refused with code 2 before anything is written or read.
TEST(AlignEntries, RefuseCountsArraysAndRadiiTheyCannotUse) {
  const std::vector<Vec3> mov = test::chiralSet();
  const std::vector<Vec3> ref = test::generalMotion()(mov);
  const std::vector<AlignCenter> recs = test::records(ref, mov);
  struct RecordCase {
    const char* name;
    int n;
    const AlignCenter* centers;
    bool rot;
  };
  for (const RecordCase& c : {RecordCase{"n 0", 0, recs.data(), true}, RecordCase{"n -3", -3, recs.data(), true},
                              RecordCase{"no records", 8, nullptr, true}, RecordCase{"no rot", 8, recs.data(), false}}) {
    SCOPED_TRACE(c.name);
    AlignResult r;
    // 7.0 marks the matrix as untouched. The scores and the match count are checked against their
    // -99 starting values in the same way.
    r.rot.fill(7.0);
    EXPECT_EQ(alignCoords4(c.n, c.centers, 0, 3, &r.score, &r.score2, c.rot ? r.rot.data() : nullptr, &r.nMatched, 1),
              2);
    EXPECT_EQ(alignCoords3(c.n, c.centers, 0, 3, &r.score, &r.score2, c.rot ? r.rot.data() : nullptr, &r.nMatched),
              2);
    EXPECT_EQ(r.score, -99.0);
    EXPECT_EQ(r.score2, -99.0);
    EXPECT_EQ(r.nMatched, -99);
    EXPECT_EQ(r.rot[0], 7.0);
  }

  struct ArrayCase {
    const char* name;
    // n and rot are passed separately because they are locals of the loop and not members of
    // ArrayCall.
    std::function<void(ArrayCall&, int&, double**)> spoil;
  };
  // Each case spoils an otherwise valid call of 8 centres. The index limits are tested at their
  // edge: lastMust 8 is the first index past 0 to 7, and nMust 9 is one more than n. The lastMust
  // cases also set nMust to 2, since lastMust does not matter without must-match centres; the
  // accepted call at the end passes -1 with nMust 0.
  const ArrayCase cases[] = {
      {"n 0", [](ArrayCall&, int& n, double**) { n = 0; }},
      {"n -1", [](ArrayCall&, int& n, double**) { n = -1; }},
      {"no reference", [](ArrayCall& a, int&, double**) { a.xyz1.clear(); }},
      {"no moving set", [](ArrayCall& a, int&, double**) { a.xyz2.clear(); }},
      {"no radii", [](ArrayCall& a, int&, double**) { a.rad.clear(); }},
      {"no work1", [](ArrayCall& a, int&, double**) { a.work1.clear(); }},
      {"no work2", [](ArrayCall& a, int&, double**) { a.work2.clear(); }},
      {"no flags", [](ArrayCall& a, int&, double**) { a.flags.clear(); }},
      {"no rot", [](ArrayCall&, int&, double** rot) { *rot = nullptr; }},
      {"nMust -1", [](ArrayCall& a, int&, double**) { a.nMust = -1; }},
      {"nMust above n", [](ArrayCall& a, int&, double**) { a.nMust = 9; }},
      {"must-match without types", [](ArrayCall& a, int&, double**) { a.nMust = 1, a.type.clear(); }},
      {"lastMust beyond n", [](ArrayCall& a, int&, double**) { a.nMust = 2, a.lastMust = 8; }},
      {"lastMust negative", [](ArrayCall& a, int&, double**) { a.nMust = 2, a.lastMust = -1; }},
      {"zero radius", [](ArrayCall& a, int&, double**) { a.rad[3] = 0.0; }},
      {"negative radius", [](ArrayCall& a, int&, double**) { a.rad[7] = -1.0; }},
      {"radius not a number", [](ArrayCall& a, int&, double**) { a.rad[0] = std::nan(""); }},
  };
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayCall call(ref, mov, 1.0);
    // Two centres of type 1 agree with the nMust of 2 in the lastMust cases, leaving lastMust as
    // the only wrong value there.
    call.type[0] = call.type[1] = 1;
    int n = 8;
    AlignResult r;
    r.rot.fill(7.0);
    double* rot = r.rot.data();
    c.spoil(call, n, &rot);
    // A cleared vector may still return a non-null data pointer, so emptiness is turned into
    // nullptr explicitly; otherwise the missing-array cases would pass a real address.
    auto data = [](auto& v) { return v.empty() ? nullptr : v.data(); };
    // Copied after the spoiling, so it holds exactly what the call receives, empty in the case
    // without a moving set.
    const std::vector<double> given = call.xyz2;
    r.code = alignCoordsA(n, 3, 1, data(call.xyz1), data(call.xyz2), data(call.rad), data(call.type), call.nMust,
                          call.lastMust, data(call.weight), 1.0, data(call.work1), data(call.work2), data(call.flags),
                          &r.score, &r.score2, rot, &r.nMatched, 0);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.score, -99.0);
    EXPECT_EQ(r.nMatched, -99);
    EXPECT_EQ(r.rot[0], 7.0);
    EXPECT_EQ(call.xyz2, given);
  }

  // What the array entry may leave out: weights (all 1), types without must-match centres, the
  // optional outputs.
  ArrayCall call(ref, mov, 1.0);
  double rot[16];
  EXPECT_EQ(alignCoordsA(8, 3, 1, call.xyz1.data(), call.xyz2.data(), call.rad.data(), nullptr, 0, -1, nullptr, 1.0,
                         call.work1.data(), call.work2.data(), call.flags.data(), nullptr, nullptr, rot, nullptr, 0),
            0);
  // The fit of an exact copy must recover the motion itself; element 12 of the 4 x 4 matrix holds
  // its x translation.
  EXPECT_NEAR(rot[12], test::generalMotion().t[0], 1e-10);
}

// alignCoords4 is the array entry on arrays filled from the records by their rules, written out here:
// radius by atomic number unless positive, weight 0.5 for hydrogen and 0 for a must-match pseudo
// centre in fit mode 4 unless positive, must-match centres counted in fit modes 4 and 5, the score
// of fit modes 2 and up scaled by the inverse weight sum. Every output bit is the same, on records
// with defaults of every kind, in every fit mode with and without the reference set reoriented.
TEST(AlignEntries, RecordEntryIsTheArrayEntryOnArraysFilledByTheRecordRules) {
  // The fixed seed makes the draws repeatable. Adding or moving a draw changes every record drawn
  // after it.
  test::Draws draws(3141);
  const int ians[] = {6, 6, 8, 1, 0, 150, 201, -3, 7};
  const double rads[] = {0.0, -1.0, std::nan(""), 1.3, 2.1};
  const double weights[] = {0.0, -2.0, std::nan(""), 0.7, 2.0, 1.0};
  for (int trial = 0; trial < 30; ++trial) {
    const int n = 3 + draws.index(7);
    const test::Motion motion{test::turn(draws.direction(), draws.uniform(-3.0, 3.0)), draws.point(2.0)};
    std::vector<AlignCenter> recs(static_cast<std::size_t>(n));
    for (AlignCenter& c : recs) {
      c = AlignCenter{};
      const Vec3 p = draws.point(4.0);
      Vec3 q = motion(p);
      // The 2.5 shift is drawn per coordinate, one time in five, so a centre escapes it with
      // probability 0.8 cubed, about 0.51.
      for (double& v : q) v += draws.uniform(-0.3, 0.3) + (draws.index(5) == 0 ? 2.5 : 0.0);  // some centres off
      for (int k = 0; k < 3; ++k) c.xyz1[k] = q[k], c.xyz2[k] = p[k];
      c.ian = ians[draws.index(9)];
      // Types run from 0 to 2; only type 1 means must-match, so type 2 checks that other nonzero
      // types are not counted.
      c.type = draws.index(3);
      c.rad = draws.index(2) == 0 ? rads[draws.index(5)] : draws.uniform(0.8, 2.0);
      c.weight = weights[draws.index(6)];
    }
    for (int mode : {1, 2, 3, 4, 5, 6, 0, -1, -2, -3, -4, -5}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n << " mode " << mode);
      const int fitMode = mode < 0 ? -mode : mode;
      // A fresh call for each mode, because nMust is counted up below and the weights depend on
      // the mode.
      ArrayCall call(std::vector<Vec3>(static_cast<std::size_t>(n)), std::vector<Vec3>(static_cast<std::size_t>(n)),
                     1.0);
      double weightSum = 0.0;
      for (int i = 0; i < n; ++i) {
        const AlignCenter& c = recs[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k) call.xyz1[3 * i + k] = c.xyz1[k], call.xyz2[3 * i + k] = c.xyz2[k];
        // The comparison is false for NaN as well as for zero and negative values, so all of them
        // take the default radius.
        call.rad[i] = c.rad > 0.0 ? c.rad : alignDefaultRadius(c.ian);
        double w = 1.0;
        // An own positive weight wins over every default. A centre with ian 201, type 1 and weight
        // -2 gets 0 in mode 4 but 1 in mode 5.
        if (c.weight > 0.0)
          w = c.weight;
        else if (c.ian == 1)
          w = 0.5;
        else if (fitMode == 4 && c.ian >= 200 && c.type == 1)
          w = 0.0;
        call.weight[i] = w;
        // Summed in record order, since another order could round differently and break the
        // bitwise comparison.
        weightSum += w;
        call.type[i] = c.type;
        // Indices rise, so lastMust ends at the last must-match centre, counted from 0.
        if ((fitMode == 4 || fitMode == 5) && c.type == 1) ++call.nMust, call.lastMust = i;
      }
      // The sum is zero when every centre is a must-match pseudo centre without an own weight in
      // mode 4; the factor is then 1 and no division by zero occurs.
      call.weightNorm = weightSum > 0.0 ? 1.0 / weightSum : 1.0;
      // The sign of the mode becomes a separate flag here: -3 runs fit mode 3 with flag 0, and
      // mode 0 also takes flag 0.
      const AlignResult want = call.run(fitMode, mode > 0 ? 1 : 0);
      const AlignResult got = test::alignRecords(recs, mode);
      EXPECT_EQ(got.code, want.code);
      EXPECT_EQ(got.nMatched, want.nMatched);
      // Comparing bits is stricter than comparing values: it tells 0.0 from -0.0 and lets
      // identical NaNs agree.
      EXPECT_TRUE(test::sameBits(got.score, want.score)) << got.score << " against " << want.score;
      EXPECT_TRUE(test::sameBits(got.score2, want.score2)) << got.score2 << " against " << want.score2;
      EXPECT_TRUE(test::sameBits(got.rot.data(), want.rot.data(), 16));
    }
  }
}

}  // namespace
}  // namespace corvin
