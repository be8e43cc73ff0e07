/*
 * Builds templates from hand-written and random CfdCenter rows and checks the Pharm record that
 * comes out: order of centres, sets, attached parts, pair windows, error codes and printed report.
 * A row is an index into the input, a position an index into the centres after sorting, and the
 * row field of a TemplateCenter leads from the second to the first. Rows go in through parsePharm,
 * getPharm or the makePharm fixture, whose empty handle means failure, hence the ASSERT_TRUE
 * before a record is read. The random test recomputes its expectations from the rows in
 * checkInvariants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pharm/cfd_codes.h"
#include "pharm/error_text.h"
#include "pharm/pharm_record.h"
#include "pharm/template_build.h"
#include "support/heap_hooks.h"
#include "support/capture.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using namespace test::cfd;

using test::centerRow;
using test::makePharm;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<int> setCodes(const Pharm& p) {
  std::vector<int> codes;
  for (int s = 0; s < p.nSets; ++s) codes.push_back(p.centers[p.setFirst[s]].code);
  return codes;
}

// Element k is the input row now at position k, so a result of 0, 1, 2 means that nothing moved.
std::vector<int> positionRows(const Pharm& p) {
  std::vector<int> rows;
  for (const TemplateCenter& c : p.centers) rows.push_back(c.row);
  return rows;
}

// Row-major index into a square table with nCenters cells per side. The order of i and j matters
// for the windows: with i < j the cell holds a distance bound, and the mirrored cell holds the
// square of that bound.
std::size_t cell(const Pharm& p, int i, int j) { return static_cast<std::size_t>(i * p.nCenters + j); }

TEST(TemplateWindows, PairWindowsWidenTheDistanceByTheRadii) {
  struct Case {
    double distance, r0, r1, low, high;
  };
  const Case cases[] = {
      {10.0, 1.0, 1.0, 7.9, 12.1},  // slack 1.05 x 2
      {1.0, 1.0, 1.0, 0.0, 3.1},    // a window reaching below 0 starts at 0
      {5.0, 1.0, 2.0, 1.85, 8.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, c.r0), centerRow(kHBA, 1, 0, c.distance, 0, c.r1)});
    ASSERT_TRUE(p);
    ASSERT_EQ(p->nCenters, 2);
    EXPECT_NEAR(p->distMin[cell(*p, 0, 1)], c.low, 1e-12);
    EXPECT_NEAR(p->distMax[cell(*p, 0, 1)], c.high, 1e-12);
    // The mirrored cells hold squares of the clipped bounds: 7.9 becomes 62.41, and a lower bound
    // of 0 stays 0.
    EXPECT_NEAR(p->distMin[cell(*p, 1, 0)], c.low * c.low, 1e-12);
    EXPECT_NEAR(p->distMax[cell(*p, 1, 0)], c.high * c.high, 1e-12);
    EXPECT_EQ(p->mustPair[cell(*p, 0, 1)], 0);
  }
}

// Sorting leaves the two MUST_FIT centres at positions 0 and 1 and the NEAR_FIT one at 2,
// whichever of the two comes first, so the expectation can go by position. The diagonal is left
// unchecked.
TEST(TemplateWindows, MustPairMarksPairsOfMustFitCentres) {
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, 1, 1, kMustFit), centerRow(kHBA, 1, 3, 0, 0, 1, 1, kMustFit),
                      centerRow(kHBA, 2, 6, 0, 0, 1, 1, kNearFit)});
  ASSERT_TRUE(p);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j) {
        EXPECT_EQ(p->mustPair[cell(*p, i, j)], (i < 2 && j < 2) ? 1 : 0) << i << "," << j;
      }
}

TEST(TemplateHydrophobes, GapIsTheSmallestClearanceOfWidenedSpheres) {
  struct Case {
    const char* name;
    std::vector<CfdCenter> rows;
    int set;
    double gap2;
  };
  const CfdCenter mustFitAcceptor = centerRow(kHBA, 9, 0, 0, 9, 1, 1, kMustFit);
  const Case cases[] = {
      // Clearances 5 - 2.4, 8 - 2.4 and sqrt(89) - 2.4; the MUST_FIT acceptor set sorts first, so
      // the hydrophobes are set 1 although they come first.
      {"three",
       {centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 5, 0, 0), centerRow(kHphobe, 2, 0, 8, 0), mustFitAcceptor},
       1,
       2.6 * 2.6},
      {"single", {centerRow(kHphobe, 0, 0, 0, 0), mustFitAcceptor}, -1, 0.0},
      {"overlapping", {centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 2, 0, 0)}, 0, 0.0},
      {"other hydrophobe code", {centerRow(kHphobeGeneral, 0, 0, 0, 0), centerRow(kHphobeGeneral, 1, 9, 0, 0)}, -1, 0.0},
  };
  // A set of -1 means that there is no set of at least two kHphobe centres, and the gap is then 0.
  // Overlap is different: two spheres 2 apart have a clearance of 2 - 2.4 = -0.4, which is clipped
  // to 0, and the set is still recorded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = makePharm(c.rows);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->hphobeSet, c.set);
    EXPECT_NEAR(p->hphobeGap2, c.gap2, 1e-12);
  }
}

// Rows of one set per code, with the given priorities, in first-seen order of the codes.
std::vector<CfdCenter> setsWithPriorities(const std::vector<std::pair<int, std::vector<int>>>& sets) {
  std::vector<CfdCenter> rows;
  // The number rises across the sets and doubles as the x coordinate, so each centre has a group
  // of its own and no two coincide.
  int group = 0;
  for (const auto& [code, priorities] : sets)
    for (int priority : priorities) {
      rows.push_back(centerRow(code, group, group, 0, 0, 1, 1, priority));
      ++group;
    }
  return rows;
}

// The key of a set is the number of its MUST_FIT centres, or 999 when it has no others, and larger
// keys come first. In the second case the keys are 1, 1, 2: X and Y tie and stay, then Z changes
// places with X, giving Z, Y, X. The tie is reversed by that long-range exchange, so a stable sort
// would give Z, X, Y and fail here.
TEST(TemplateSets, SetsAreOrderedByMustFitKeyWithTheExchangeSortsTies) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::vector<int>>> sets;
    std::vector<int> order;  // set codes after sorting
    std::vector<int> first, last;
  };
  const Case cases[] = {
      // P (key 1), Q (all MUST_FIT, key 999), R (key 0), S (key 1): Q, P, S, R.
      {"four sets",
       {{6, {kMustFit, kNearFit}}, {7, {kMustFit}}, {8, {kNearFit, kNearFit, kNearFit}}, {9, {kNearFit, kMustFit}}},
       {7, 6, 9, 8},
       {0, 1, 3, 5},
       {0, 2, 4, 7}},
      // X (key 1), Y (key 1), Z (key 2): Z, Y, X; the tie of X and Y comes out reversed.
      {"tie reversed",
       {{6, {kMustFit, kNearFit}}, {7, {kMustFit, kNearFit}}, {8, {kMustFit, kMustFit, kNearFit}}},
       {8, 7, 6},
       {0, 3, 5},
       {2, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = makePharm(setsWithPriorities(c.sets));
    ASSERT_TRUE(p);
    EXPECT_EQ(setCodes(*p), c.order);
    // Both ends are inclusive: in the first case the sorted sizes 1, 2, 2, 3 give first 0, 1, 3, 5
    // and last 0, 2, 4, 7.
    EXPECT_EQ(p->setFirst, c.first);
    EXPECT_EQ(p->setLast, c.last);
  }
}

// A position is compared with the later ones of its set, and a later MUST_FIT centre is exchanged
// with it even if it holds a MUST_FIT centre already. That is the middle step of the
// three-position case, and it is why two MUST_FIT centres can come out in reverse row order.
TEST(TemplateSets, MustFitCentresMoveToTheFrontOfTheirSet) {
  struct Case {
    const char* name;
    std::vector<int> priorities;  // of one set, by row
    std::vector<int> rows;        // rows of its positions after construction
  };
  const Case cases[] = {
      // (2, 1a, 1b) becomes (1a, 2, 1b), then (1b, 2, 1a), then (1b, 1a, 2).
      {"three positions", {kNearFit, kMustFit, kMustFit}, {2, 1, 0}},
      // The exchange puts row 0 behind row 1: the order of the others is not kept.
      {"four positions", {kNearFit, kNearFit, kMustFit, kOkToMiss}, {2, 1, 0, 3}},
      {"two positions", {kNearFit, kMustFit}, {1, 0}},
      {"already first", {kMustFit, kNearFit}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = makePharm(setsWithPriorities({{kHBD, c.priorities}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(positionRows(*p), c.rows);
  }
}

TEST(TemplateParts, SecondPartsTravelWithTheirOwnerWhenPositionsAreExchanged) {
  // A two-position set whose MUST_FIT centre comes second: the records are exchanged after the
  // parts are attached, and the owner tables name the position that holds them.
  auto p = makePharm({centerRow(kHBA, 3, 0, 0, 0, 1, 1, kNearFit), centerRow(kHBA, 4, 5, 0, 0, 1, 1, kMustFit),
                      centerRow(kLonePair, 3, 1, 0, 0, 0.5, 0.25, kOkToMiss),
                      centerRow(kLonePair, 3, 0, 1, 0, 0.6, 0.0, kOkToMiss)});
  ASSERT_TRUE(p);
  // Row 1 is the MUST_FIT centre and ends at position 0, so the owner of the parts, row 0, is now
  // at position 1.
  EXPECT_EQ(positionRows(*p), (std::vector<int>{1, 0}));
  const TemplateCenter& owner = p->centers[1];
  EXPECT_EQ(p->centers[0].nParts, 0);
  ASSERT_EQ(owner.nParts, 2);
  EXPECT_EQ(owner.partRow[0], 2);
  EXPECT_EQ(owner.partRow[1], 3);
  EXPECT_EQ(owner.partXyz[1], (Vec3{0, 1, 0}));
  EXPECT_EQ(owner.partRadius[0], 0.5);
  EXPECT_EQ(owner.partWeight[1], 0.0);
  EXPECT_EQ(owner.partPriority, kOkToMiss);
  EXPECT_EQ(p->nOwners, 1);
  EXPECT_EQ(p->nPartsTotal, 2);
  EXPECT_EQ(p->ownerCenter, (std::vector<int>{1}));
  EXPECT_EQ(p->partsNeeded, (std::vector<int>{2}));
  // This table has one entry more than there are owners: the parts of owner k run from entry k up
  // to, but not including, entry k + 1.
  EXPECT_EQ(p->ownerPartStart, (std::vector<int>{0, 2}));
  EXPECT_EQ(p->partDigits.size(), 2u);
}

// Group 5 belongs to two centres here, but the part is attached to one position, not to both.
// Which centre gets it depends on the moment: some exchanges of a set are done before the parts
// are attached and the final one after, so moving that step changes the owner.
TEST(TemplateParts, APartSharedByTwoPositionsJoinsTheFirstInPositionOrder) {
  struct Case {
    const char* name;
    std::vector<int> priorities;  // of the centres, all of group 5 but the third
    int ownerRow;                 // row of the centre that ends up with the part
    int ownerPosition;
  };
  const Case cases[] = {
      // Position 0 holds row 0 when the part is attached; the final exchange moves it to 1.
      {"two positions", {kNearFit, kMustFit}, 0, 1},
      // The first exchange has already put row 1 at position 0 when the part is attached.
      {"three positions", {kNearFit, kMustFit, kNearFit}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CfdCenter> rows;
    for (std::size_t i = 0; i < c.priorities.size(); ++i)
      rows.push_back(centerRow(kHBA, i < 2 ? 5 : 6, double(i), 0, 0, 1, 1, c.priorities[i]));
    rows.push_back(centerRow(kLonePair, 5, 0, 0, 1));
    auto p = makePharm(rows);
    ASSERT_TRUE(p);
    for (int k = 0; k < p->nCenters; ++k) {
      const TemplateCenter& t = p->centers[k];
      EXPECT_EQ(t.nParts, t.row == c.ownerRow ? 1 : 0) << "row " << t.row;
      if (t.row == c.ownerRow) {
        EXPECT_EQ(k, c.ownerPosition);
      }
    }
    EXPECT_EQ(p->ownerCenter, (std::vector<int>{c.ownerPosition}));
  }
}

// Eight is the most a centre can hold; the nine-part case of the failure table gets code 6. The
// centre is row 0, so the last part, index 7, is row 8.
TEST(TemplateParts, EightPartsFitOnOneCentre) {
  std::vector<CfdCenter> rows{centerRow(kHBA, 3, 0, 0, 0)};
  for (int k = 0; k < 8; ++k) rows.push_back(centerRow(kLonePair, 3, k, 1, 0));
  auto p = makePharm(rows);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->centers[0].nParts, 8);
  EXPECT_EQ(p->centers[0].partRow[7], 8);
  EXPECT_EQ(p->ownerPartStart, (std::vector<int>{0, 8}));
}

// A zero or negative weight of a main centre is replaced by 1. A second part keeps 0 and -1 as
// given, so code that reads partWeight can meet values that are not positive.
TEST(TemplateCentres, WeightsOfCentresDefaultToOneButPartWeightsAreKept) {
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, 1, 0.0), centerRow(kHBA, 1, 3, 0, 0, 1, -3.0),
                      centerRow(kHBA, 2, 6, 0, 0, 1, 2.5), centerRow(kLonePair, 0, 1, 0, 0, 1, 0.0),
                      centerRow(kLonePair, 0, 0, 1, 0, 1, -1.0)});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->centers[0].weight, 1.0);
  EXPECT_EQ(p->centers[1].weight, 1.0);
  EXPECT_EQ(p->centers[2].weight, 2.5);
  EXPECT_EQ(p->centers[0].partWeight[0], 0.0);
  EXPECT_EQ(p->centers[0].partWeight[1], -1.0);
}

TEST(TemplateCentres, RowsAreClassifiedByPriorityAndCode) {
  // An ignored row is skipped whatever it holds, even a radius no fit could use.
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 0, 0, 0, 0.0, 1, kIgnore),
                      centerRow(0, 2, 0, 0, 0), centerRow(cfdBits(0x80000000u), 3, 0, 0, 0),
                      centerRow(kExcl, 4, 1, 2, 3, 2.5, 1, kIgnore), centerRow(kExcl, 5, 4, 5, 6, 1.5),
                      centerRow(kLonePair, 0, 1, 0, 0, 1, 1, kIgnore), centerRow(7, 6, 3, 0, 0)});
  ASSERT_TRUE(p);
  // nRows counts every input row, while nCenters leaves out ignored, unused, excluded-volume and
  // second-part rows. That leaves rows 0 and 7.
  EXPECT_EQ(p->nRows, 8);
  EXPECT_EQ(p->nCenters, 2);
  EXPECT_EQ(setCodes(*p), (std::vector<int>{kHBA, 7}));
  EXPECT_EQ(p->nExcl, 1);
  EXPECT_EQ(p->exclXyz, (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(p->exclRad, (std::vector<double>{1.5}));
  EXPECT_EQ(p->centers[0].nParts, 0);
}

// One input that must be turned down, with the code parsePharm returns and the exact text it
// leaves in the buffer.
struct FailureCase {
  const char* name;
  std::vector<CfdCenter> rows;
  int code;
  std::string message;
};

// Messages about second parts count rows from 1: row 1 is reported as center #2, and the ninth
// part, row 9, as center 10. Messages about a radius, position or group number count from 0. A
// change to either must keep its own base.
TEST(TemplateFailures, EachFailureHasItsCodeAndMessage) {
  const CfdCenter acceptor = centerRow(kHBA, 3, 0, 0, 0);
  std::vector<CfdCenter> nineParts{acceptor};
  for (int k = 0; k < 9; ++k) nineParts.push_back(centerRow(kLonePair, 3, k, 1, 0));
  const std::string noCenters = "No legal pharmacaphore centers found.";
  // The not-a-number rows need a check of their own kind: NaN compares false with everything, so a
  // test written as radius <= 0 would let it through.
  const FailureCase cases[] = {
      {"no rows", {}, 2, noCenters},
      {"only ignored rows",
       {centerRow(6, 0, 0, 0, 0, 1, 1, kIgnore), centerRow(0, 1, 0, 0, 0), centerRow(cfdBits(0x80000000u), 2, 0, 0, 0)},
       2,
       noCenters},
      {"only excluded volumes", {centerRow(kExcl, 0, 0, 0, 0), centerRow(kExcl, 0, 1, 0, 0)}, 2, noCenters},
      {"only second parts", {centerRow(kLonePair, 0, 0, 0, 0)}, 2, noCenters},
      {"part without owner",
       {acceptor, centerRow(kLonePair, 9, 0, 0, 0)},
       5,
       "Part 1 of 2 part HBA_lp group not found. center #2 group 9"},
      {"nine parts", nineParts, 6, "Too many parts for group 3, with center 10"},
      {"mixed part priorities",
       {acceptor, centerRow(kLonePair, 3, 1, 0, 0, 1, 1, kOkToMiss), centerRow(kLonePair, 3, 0, 1, 0, 1, 1, kNearFit)},
       4,
       " All empties in a group must have the same priority.  Group 3 (center=3), HBA_lp does not"},
      {"zero radius", {centerRow(kHBA, 0, 0, 0, 0, 0.0)}, 7, "Bad radius (0) for center #0"},
      {"negative radius", {acceptor, centerRow(kHBA, 1, 0, 0, 0, -1.0)}, 7, "Bad radius (-1) for center #1"},
      {"radius not a number", {acceptor, centerRow(kHBA, 1, 0, 0, 0, kNaN)}, 7, "Bad radius (nan) for center #1"},
      {"infinite radius", {centerRow(kHBA, 0, 0, 0, 0, kInf)}, 7, "Bad radius (inf) for center #0"},
      {"excluded volume radius", {acceptor, centerRow(kExcl, 0, 0, 0, 0, 0.0)}, 7, "Bad radius (0) for center #1"},
      {"second part radius", {acceptor, centerRow(kLonePair, 3, 0, 0, 0, -0.5)}, 7, "Bad radius (-0.5) for center #1"},
      {"position not a number", {centerRow(kHBA, 0, kNaN, 0, 0)}, 7, "Bad position for center #0"},
      {"infinite position", {acceptor, centerRow(kExcl, 0, 0, 0, -kInf)}, 7, "Bad position for center #1"},
      {"negative group", {acceptor, centerRow(kHBA, -2, 0, 0, 0)}, 8, "Bad group number (-2) for center #1"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pharm record;
    // The buffer starts with junk, so a failure that left it untouched would not pass the
    // comparison.
    char errbuf[256] = "junk";
    EXPECT_EQ(parsePharm(record, int(c.rows.size()), c.rows.data(), 0, errbuf), c.code);
    EXPECT_EQ(std::string(errbuf), c.message);
    std::string message;
    EXPECT_FALSE(makePharm(c.rows, 0, &message));
    EXPECT_EQ(message, c.message);
  }
}

TEST(TemplateFailures, CountsAndArraysAreCheckedBeforeUse) {
  const CfdCenter rows[2] = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 3, 0, 0)};
  struct Case {
    int n;
    const CfdCenter* rows;
    int code;
    const char* message;
  };
  // The smallest int is written as a difference because the literal 2147483648 does not fit an
  // int. A negative count has code 1, while a zero count and a null array both end as a template
  // without centres, code 2.
  const Case cases[] = {
      {-1, rows, 1, "memory error (1)"},
      {-2147483647 - 1, rows, 1, "memory error (1)"},
      {0, rows, 2, "No legal pharmacaphore centers found."},
      {2, nullptr, 2, "No legal pharmacaphore centers found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Pharm record;
    char errbuf[256] = "junk";
    EXPECT_EQ(parsePharm(record, c.n, c.rows, 0, errbuf), c.code);
    EXPECT_STREQ(errbuf, c.message);
    std::strcpy(errbuf, "junk");
    Pharm* p = nullptr;
    bool allocated = false;
    {
      test::FailNthAllocation firstAllocation(0);  // refused before anything is allocated
      p = getPharm(c.n, c.rows, 0, errbuf);
      // The answer is copied out because the hook must be gone before the checks below run: they
      // may allocate and would then meet the planned failure.
      allocated = firstAllocation.fired();
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(allocated);
    EXPECT_STREQ(errbuf, c.message);
  }
  // Without a message buffer a failure is still a NULL handle, and a success a handle.
  EXPECT_EQ(getPharm(0, rows, 0, nullptr), nullptr);
  Pharm* p = getPharm(2, rows, 0, nullptr);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(releasePharm(p), 0);
}

TEST(TemplateFailures, SuccessLeavesTheMessageEmpty) {
  std::string message = "junk";
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0)}, 0, &message);
  EXPECT_TRUE(p);
  EXPECT_EQ(message, "");
}

TEST(TemplateFailures, MessagesAreCutTo255Characters) {
  // The buffer is longer than the 256 bytes a message may take. Of the 400 letters 255 stay, the
  // terminator goes to index 255, and index 256 must still hold its '#'.
  char errbuf[300];
  std::memset(errbuf, '#', sizeof errbuf);
  const std::string longText(400, 'a');
  writeMessage(errbuf, "%s", longText.c_str());
  EXPECT_EQ(std::strlen(errbuf), 255u);
  EXPECT_EQ(errbuf[256], '#');
}

TEST(TemplateFailures, AnAllocationFailureAnywhereGivesNullAndAMessage) {
  // Fails each allocation of the construction in turn, until one construction needs no more.
  const std::vector<CfdCenter> rows = {
      centerRow(kHBA, 1, 0, 0, 0, 1.5, 2, kMustFit), centerRow(kLonePair, 1, 1, 0, 0, 0.5, 0.5, kOkToMiss),
      centerRow(kHphobe, 2, 5, 0, 0),  centerRow(kHphobe, 3, 0, 5, 0),
      centerRow(kExcl, 0, 3, 3, 3, 2)};
  int failures = 0;
  // The loop needs no bound: k rises by one per round, and once it reaches the number of
  // allocations a construction makes, the hook does not fire and the success branch breaks out.
  for (long k = 0;; ++k) {
    char errbuf[256] = "junk";
    Pharm* p = nullptr;
    bool fired = false;
    {
      test::FailNthAllocation fail(k);
      p = getPharm(int(rows.size()), rows.data(), 0, errbuf);
      fired = fail.fired();
    }
    if (!fired) {
      ASSERT_NE(p, nullptr);
      EXPECT_STREQ(errbuf, "");
      EXPECT_EQ(releasePharm(p), 0);
      break;
    }
    ++failures;
    EXPECT_EQ(p, nullptr) << "allocation " << k;
    // The scratch of the row tally reports its own failure; every other one is caught whole.
    EXPECT_TRUE(std::strcmp(errbuf, "memory error (1)") == 0 || std::strcmp(errbuf, "Unexpected exception in init") == 0)
        << errbuf;
  }
  // More than five failures show that the hook really reached into the construction.
  EXPECT_GT(failures, 5);
}

TEST(TemplateReport, ParsedTemplateIsPrintedOnceWhenVerbose) {
  // A centre prints its group and its row counted from 1: row 3 with group 2 gives 2/4. The two
  // numbers behind are radius and weight, so row 3, given weight 0, shows the default of 1.00. The
  // acceptor set has key 999 and comes before the hydrophobes, and the name of a set stands on its
  // first line.
  const std::vector<CfdCenter> rows = {
      centerRow(kHBA, 1, 0, 0, 0, 1.5, 2, kMustFit),
      centerRow(kLonePair, 1, 1, 0, 0, 0.5, 0.5, kOkToMiss),
      centerRow(kLonePair, 1, 0, 1, 0, 0.5, 0.5, kOkToMiss),
      centerRow(kHphobe, 2, 5, 0, 0, 1, 0, kNearFit),
      centerRow(kHphobe, 3, 0, 5, 0, 1, 1, kOkToMiss),
      centerRow(kExcl, 0, 3, 3, 3, 2),
      centerRow(7, 4, 0, 0, 0, 1, 1, kIgnore),
  };
  const std::vector<std::string> expected = {
      "",
      " Pharmacaphore parsed:",
      "                     Group  Rad xxx    Priority",
      " Set  1   HBA_center  1/1  1.50 2.00    MUST_FIT 2 paired Empties  OK_TO_MISS",
      " Set  2       HPHOBE  2/4  1.00 1.00    NEAR_FIT",
      "                      3/5  1.00 1.00  OK_TO_MISS",
      " Excluded Volumes : 1 centers",
      " Ignoring 1 centers",
      "",
  };
  for (int verbosity : {1, 3, -1}) {
    SCOPED_TRACE(verbosity);
    test::CaptureOutput out;
    auto p = makePharm(rows, verbosity);
    ASSERT_TRUE(p);
    EXPECT_EQ(out.lines(), expected);
    // Every item of a line is a piece of its own.
    const std::vector<std::string> firstCentre(out.pieces().begin() + 2, out.pieces().begin() + 7);
    EXPECT_EQ(firstCentre, (std::vector<std::string>{" Set  1   HBA_center  1/1 ", " 1.50 2.00", "    MUST_FIT",
                                                     " 2 paired Empties  OK_TO_MISS", "\n"}));
  }
  test::CaptureOutput out;
  auto quiet = makePharm(rows, 0);
  ASSERT_TRUE(quiet);
  EXPECT_TRUE(out.pieces().empty());
}

TEST(TemplateReport, UnnamedPrioritiesAndPlainTemplatesPrintWithoutOptionalLines) {
  test::CaptureOutput out;
  auto p = makePharm({centerRow(7, 12, 0, 0, 0, 1, 1, 3), centerRow(7, 4, 1, 0, 0, 1, 1, -2)}, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"", " Pharmacaphore parsed:",
                                                   "                     Group  Rad xxx    Priority",
                                                   " Set  1            N 12/1  1.00 1.00  MUST_EXIST",
                                                   "                      4/2  1.00 1.00        ????", ""}));
}

// Random valid templates: main centres with distinct groups, second parts on some of them,
// excluded volumes, ignored and unused rows, all shuffled.
std::vector<CfdCenter> randomTemplate(std::mt19937& rng) {
  const int codes[] = {kHBA, kHBD, kHphobe, kArom, kPos, 6, 7};
  std::uniform_int_distribution<int> pick(0, 6), priority(0, 4), count(1, 10), few(0, 3), percent(0, 99);
  std::uniform_real_distribution<double> coord(-8, 8), radius(0.5, 2.0), weight(-1, 3);
  std::vector<CfdCenter> rows;
  const int mains = count(rng);
  // Groups 1, 3, 5 and so on are distinct, so a second part has one possible owner, and group 0 is
  // left to excluded volumes and unused rows. checkInvariants relies on this when it looks up
  // parts by group.
  for (int i = 0; i < mains; ++i) {
    const int prio = percent(rng) < 10 ? kIgnore : priority(rng);
    rows.push_back(centerRow(codes[pick(rng)], 2 * i + 1, coord(rng), coord(rng), coord(rng), radius(rng), weight(rng), prio));
    // An ignored centre gets no parts, as a part whose group has no centre would fail the template
    // with code 5.
    if (prio == kIgnore) continue;
    // Drawn once per centre, because parts of one group with differing priorities fail with code
    // 4. The count below is at most three, under the limit of eight.
    const int partPriority = priority(rng);
    for (int k = few(rng); k > 0; --k) {
      const int partCode = kSecondPartCodes[std::uniform_int_distribution<std::size_t>(0, 5)(rng)];
      rows.push_back(centerRow(partCode, 2 * i + 1, coord(rng), coord(rng), coord(rng), radius(rng), weight(rng), partPriority));
    }
  }
  for (int k = few(rng); k > 0; --k) rows.push_back(centerRow(kExcl, 0, coord(rng), coord(rng), coord(rng), radius(rng)));
  if (percent(rng) < 30) rows.push_back(centerRow(0, 0, 0, 0, 0, 0.0));
  // After the shuffle a part can come before its owner and the sets are interleaved, so the
  // construction cannot lean on row order.
  std::shuffle(rows.begin(), rows.end(), rng);
  return rows;
}

// Works out what the rows call for and compares it with the record, so rows must be the array p
// was built from, with at least one main centre: setLast.back() below needs a set to exist.
void checkInvariants(const Pharm& p, const std::vector<CfdCenter>& rows) {
  const int n = int(rows.size());
  const int N = p.nCenters;
  std::vector<int> mainRows, exclRows;
  std::map<int, int> setSizes, setMustFit;
  int mustFit = 0, okToMiss = 0;
  for (int r = 0; r < n; ++r) {
    const CfdCenter& c = rows[r];
    if (c.priority == kIgnore || isUnusedCode(c.code)) continue;
    if (c.code == kExcl) {
      exclRows.push_back(r);
    } else if (!isSecondPartCode(c.code)) {
      mainRows.push_back(r);
      ++setSizes[c.code];
      mustFit += c.priority == kMustFit;
      okToMiss += c.priority == kOkToMiss;
      setMustFit[c.code] += c.priority == kMustFit;
    }
  }
  ASSERT_EQ(p.nRows, n);
  ASSERT_EQ(N, int(mainRows.size()));
  ASSERT_EQ(p.nSets, int(setSizes.size()));
  EXPECT_EQ(p.nMustFit, mustFit);
  EXPECT_EQ(p.nOkToMiss, okToMiss);

  // Sets: consecutive runs of one code each, descending by key, MUST_FIT positions first.
  std::set<int> seen;
  int previousKey = std::numeric_limits<int>::max();
  for (int s = 0; s < p.nSets; ++s) {
    const int code = p.centers[p.setFirst[s]].code;
    // insert() reports false for a code met before, so a code split over two sets is caught.
    EXPECT_TRUE(seen.insert(code).second);
    EXPECT_EQ(p.setFirst[s], s == 0 ? 0 : p.setLast[s - 1] + 1);
    EXPECT_EQ(p.setLast[s] - p.setFirst[s] + 1, setSizes[code]);
    const int key = setMustFit[code] == setSizes[code] ? 999 : setMustFit[code];
    EXPECT_LE(key, previousKey);
    previousKey = key;
    bool pastMustFit = false;
    for (int k = p.setFirst[s]; k <= p.setLast[s]; ++k) {
      EXPECT_EQ(p.centers[k].code, code);
      if (p.centers[k].priority != kMustFit) {
        pastMustFit = true;
      } else if (setSizes[code] >= 2) {
        EXPECT_FALSE(pastMustFit) << "MUST_FIT after another priority in set " << s;
      }
    }
  }
  EXPECT_EQ(p.setLast.back(), N - 1);

  // Each main row sits at exactly one position, with its own fields and its own second parts.
  std::vector<int> placed = positionRows(p);
  // mainRows is already ascending, so equality after sorting means that no row was lost or placed
  // twice.
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, mainRows);
  for (const TemplateCenter& t : p.centers) {
    const CfdCenter& c = rows[t.row];
    EXPECT_EQ(t.code, c.code);
    EXPECT_EQ(t.group, c.group);
    EXPECT_EQ(t.xyz, (Vec3{c.x, c.y, c.z}));
    EXPECT_EQ(t.radius, c.radius);
    EXPECT_EQ(t.weight, c.weight > 0 ? c.weight : 1.0);
    EXPECT_EQ(t.priority, c.priority);
    std::vector<int> parts;
    for (int r = 0; r < n; ++r)
      if (rows[r].priority != kIgnore && isSecondPartCode(rows[r].code) && rows[r].group == t.group) parts.push_back(r);
    // Matching by group works because randomTemplate gives no two centres the same group. With a
    // shared group one centre takes the part, and the count expected here for the other would be
    // wrong.
    ASSERT_EQ(t.nParts, int(parts.size()));
    for (int k = 0; k < t.nParts; ++k) {
      const CfdCenter& part = rows[parts[k]];
      EXPECT_EQ(t.partRow[k], parts[k]);
      EXPECT_EQ(t.partXyz[k], (Vec3{part.x, part.y, part.z}));
      EXPECT_EQ(t.partRadius[k], part.radius);
      EXPECT_EQ(t.partWeight[k], part.weight);
      EXPECT_EQ(t.partPriority, part.priority);
    }
  }

  // Owner tables in position order.
  std::vector<int> owners;
  for (int k = 0; k < N; ++k)
    if (p.centers[k].nParts > 0) owners.push_back(k);
  EXPECT_EQ(p.nOwners, int(owners.size()));
  EXPECT_EQ(p.ownerCenter, owners);
  int total = 0;
  for (std::size_t k = 0; k < owners.size(); ++k) {
    EXPECT_EQ(p.ownerPartStart[k], total);
    EXPECT_EQ(p.partsNeeded[k], p.centers[owners[k]].nParts);
    total += p.centers[owners[k]].nParts;
  }
  EXPECT_EQ(p.nPartsTotal, total);
  // Without owners the start table is empty, not a lone 0, so its back() may be read only when
  // there is an owner.
  if (owners.empty()) {
    EXPECT_TRUE(p.ownerPartStart.empty());
  } else {
    EXPECT_EQ(p.ownerPartStart.back(), total);
    EXPECT_EQ(p.partsAvail.size(), owners.size());
  }
  EXPECT_EQ(int(p.partDigits.size()), total);

  // Excluded volumes in row order.
  ASSERT_EQ(p.nExcl, int(exclRows.size()));
  for (std::size_t v = 0; v < exclRows.size(); ++v) {
    const CfdCenter& c = rows[exclRows[v]];
    EXPECT_EQ(p.exclXyz[3 * v], c.x);
    EXPECT_EQ(p.exclXyz[3 * v + 2], c.z);
    EXPECT_EQ(p.exclRad[v], c.radius);
  }

  // Windows of every pair, from the rows the positions came from.
  for (int i = 0; i < N; ++i) {
    for (int j = i + 1; j < N; ++j) {
      const CfdCenter& a = rows[p.centers[i].row];
      const CfdCenter& b = rows[p.centers[j].row];
      const double d = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
      const double low = std::max(0.0, d - 1.05 * (a.radius + b.radius));
      const double high = d + 1.05 * (a.radius + b.radius);
      EXPECT_NEAR(p.distMin[cell(p, i, j)], low, 1e-9);
      EXPECT_NEAR(p.distMax[cell(p, i, j)], high, 1e-9);
      // The tolerance is ten times wider for squares, as squaring scales an error by about twice
      // the value. With coordinates within 8 and radii up to 2, the upper bound can reach about
      // 27.7 + 4.2 = 31.9.
      EXPECT_NEAR(p.distMin[cell(p, j, i)], low * low, 1e-8);
      EXPECT_NEAR(p.distMax[cell(p, j, i)], high * high, 1e-8);
      const char both = a.priority == kMustFit && b.priority == kMustFit;
      EXPECT_EQ(p.mustPair[cell(p, i, j)], both);
      EXPECT_EQ(p.mustPair[cell(p, j, i)], both);
    }
  }

  // The matcher's scratch and an empty molecule setup.
  const std::size_t NN = std::size_t(N) * std::size_t(N);
  // The first two arrays are sized by input rows, not by positions, and bins by twice the rows
  // plus one. The violation tables have a cell per pair of positions.
  EXPECT_EQ(p.digits.size(), std::size_t(n));
  EXPECT_EQ(p.assignment.size(), std::size_t(n));
  EXPECT_EQ(p.ruleFlags.size(), std::size_t(N));
  EXPECT_EQ(p.violations.size(), NN);
  EXPECT_EQ(p.violationsSaved.size(), NN);
  EXPECT_EQ(p.violationCount.size(), std::size_t(N));
  ASSERT_EQ(p.bins.size(), std::size_t(2 * n + 1));
  for (const auto& bin : p.bins) EXPECT_TRUE(bin.empty());
  // A new template has no molecule set up: the mode is -1, and there are no molecule centres,
  // matches or slots.
  EXPECT_EQ(p.setupMode, -1);
  EXPECT_EQ(p.keepLevels, 2);
  EXPECT_EQ(p.molCenters, 0);
  EXPECT_EQ(p.bestMatched, 0);
  EXPECT_TRUE(p.slots.empty());
}

TEST(TemplateInvariants, HoldOnRandomValidTemplates) {
  std::mt19937 rng(20261226);
  int built = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::vector<CfdCenter> rows = randomTemplate(rng);
    SCOPED_TRACE(trial);
    std::string message;
    auto p = makePharm(rows, 0, &message);
    // Rows without a main centre are expected to fail. Ignored centres were given no parts, so the
    // error must be the one for missing centres and not the one for a part without an owner.
    bool anyMain = false;
    for (const CfdCenter& c : rows)
      anyMain |= c.priority != kIgnore && !isUnusedCode(c.code) && c.code != kExcl && !isSecondPartCode(c.code);
    if (!anyMain) {
      EXPECT_FALSE(p);
      EXPECT_EQ(message, "No legal pharmacaphore centers found.");
      continue;
    }
    ASSERT_TRUE(p) << message;
    ++built;
    checkInvariants(*p, rows);
    // A failed ASSERT in checkInvariants returns only to this point, so the loop has to stop by
    // itself.
    if (HasFatalFailure()) return;
  }
  // Enough templates must really be built, or the invariants would have been checked on too few.
  EXPECT_GT(built, 250);
}

}  // namespace
}  // namespace corvin
