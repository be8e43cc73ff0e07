/*
 * Checks how a molecule's rows are matched to a template: the setup built in the template record,
 * the parameters and assignments that reach the fit stage, and the error codes with their
 * messages. A call first builds a setup (slots, candidates per set, row map, bulk centres) or
 * reuses the one stored in the record, copies the positions through the row map, then passes
 * assignments to the fit stage, where a recorder notes them. Because the setup outlives the call,
 * the order of calls on one record matters, and several tests run two or three calls to show when
 * it is reused, rebuilt or refused. Modes from 100 up ask for the setup and its checks only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "align/cfd_matches.h"
#include "pharm/cfd_codes.h"
#include "pharm/pharm_record.h"
#include "support/heap_hooks.h"
#include "support/capture.h"
#include "support/fit_recorder.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using namespace test::cfd;

using test::centerRow;
using test::FitRecorder;
using test::makePharm;
using test::recordedGroups;
using test::runMatch;
using Rows = std::vector<CfdCenter>;
using Groups = std::vector<std::vector<int>>;

constexpr int kCarbon = 6, kNitrogen = 7;

// n template centres of n different codes 3 A apart, the first nMust of them MUST_FIT; the same
// rows serve as the molecule, which then has one assignment.
Rows distinctCenters(int n, int nMust) {
  // There are seven codes, so n may not exceed 7; the largest case below uses all of them.
  const int codes[] = {kHBA, kHBDCenter, kArom, kPos, kNeg, kCarbon, kNitrogen};
  Rows rows;
  // Row i is also group i, and no code repeats, so each template set has one position and one
  // candidate.
  for (int i = 0; i < n; ++i) rows.push_back(centerRow(codes[i], i, 3.0 * i, 0, 0, 1, 1, i < nMust ? kMustFit : kNearFit));
  return rows;
}

TEST(MatchModes, EachModeSetsItsMatcherParameters) {
  struct Case {
    int mode, nCenters, nMust;
    int prefitBase, fitMode, minRulePositions, keepLevels;
  };
  // With no must-fit centres mode 4 gives fit mode 3, with some of them 5, and with all of them 4.
  // The rule minimum follows the number of centres: 1 gives 0, 3 gives 2, and both 5 and 7 give 4.
  // Modes outside 0 to 4 get the values of mode 3, except that 99 levels are kept instead of 2.
  const Case cases[] = {
      {1, 3, 0, 1, 3, 0, 2},   {2, 3, 0, 0, 1, 0, 2},    {3, 3, 0, 0, 3, 0, 2},
      {4, 3, 0, 1, 3, 2, 2},   {0, 3, 0, 1, 3, 2, 2},    // 0 is mode 4
      {4, 3, 1, 1, 5, 2, 2},   {4, 3, 2, 1, 5, 2, 2},    {4, 3, 3, 1, 4, 2, 2},
      {4, 7, 0, 1, 3, 4, 2},   {4, 5, 0, 1, 3, 4, 2},    {4, 1, 0, 1, 3, 0, 2},  // rules off for one position
      {7, 3, 0, 0, 3, 0, 99},  {-3, 3, 0, 0, 3, 0, 99},  {99, 3, 0, 0, 3, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.nCenters << " centres, " << c.nMust
                                    << " must-fit");
    const Rows rows = distinctCenters(c.nCenters, c.nMust);
    auto p = makePharm(rows);
    ASSERT_TRUE(p);
    FitRecorder rec;
    const auto call = runMatch(p.get(), rows, c.mode, &rec);
    EXPECT_EQ(call.rc, 0) << call.message;
    // The codes all differ, so exactly one assignment may reach the fit stage; the reads of
    // calls[0] below depend on this being an ASSERT.
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].prefitBase, c.prefitBase);
    EXPECT_EQ(rec.calls[0].fitMode, c.fitMode);
    EXPECT_EQ(rec.calls[0].minRulePositions, c.minRulePositions);
    EXPECT_EQ(rec.calls[0].keepLevels, c.keepLevels);
    // A count of -1 marks that the distance rules did not run. When they do run, the molecule is
    // the template itself, so every position agrees and the count equals the number of centres.
    EXPECT_EQ(rec.calls[0].keptCount, c.minRulePositions == 0 ? -1 : c.nCenters);
  }
}

TEST(MatchModes, CheckOnlyBuildsAndChecksTheSetupWithoutMatching) {
  for (int mode : {100, 104, 103, 107, 200}) {
    SCOPED_TRACE(mode);
    const Rows rows = distinctCenters(3, 0);
    auto p = makePharm(rows);
    ASSERT_TRUE(p);
    FitRecorder rec;
    const auto call = runMatch(p.get(), rows, mode, &rec);
    EXPECT_EQ(call.rc, 0);
    EXPECT_EQ(call.nMatches, 0);
    EXPECT_TRUE(rec.calls.empty());
    // The stored mode is the requested one less 100, with 0 turned into 4: 100 is stored as 4, 103
    // as 3, and 200 as 100, which then counts as an unlisted mode and keeps 99 levels.
    EXPECT_EQ(p->setupMode, mode == 100 ? 4 : mode - 100);
    EXPECT_EQ(p->keepLevels, mode == 107 || mode == 200 ? 99 : 2);
    // Every set stands at its first selection.
    EXPECT_EQ(std::vector<int>(p->digits.begin(), p->digits.begin() + 3), (std::vector<int>{0, 0, 0}));
  }
}

TEST(MatchModes, TheMirrorFlagAndTheTraceLevelReachTheFitStage) {
  const Rows rows = distinctCenters(3, 0);
  test::CaptureOutput quiet;
  auto p = makePharm(rows, 5);
  ASSERT_TRUE(p);
  FitRecorder rec;
  // The last argument is the mirror flag. Both calls share the record, rows and mode, so the flag
  // has to be taken from each call and not from the stored setup.
  runMatch(p.get(), rows, 3, &rec, 0, 1);
  runMatch(p.get(), rows, 3, &rec, 0, 0);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].tryMirror, 1);
  EXPECT_EQ(rec.calls[1].tryMirror, 0);
  // The fit stage does not get the record's level unchanged: 5 in the record arrives as 2.
  EXPECT_EQ(rec.calls[0].traceLevel, 2);
}

TEST(MoleculeSetup, CentresFitTheSetsTheirCodeMeets) {
  struct Case {
    const char* what;
    int code;
    std::vector<int> fits;  // sets whose candidate the centre is
  };
  // Template sets in this order: carbon, HB_center, POS_HB_acceptor, HBD.
  const Case cases[] = {
      {"an element fits its own code only", kCarbon, {0}},
      {"an acceptor fits every set with its flag", kHBA, {1, 2}},
      {"a donor centre", kHBDCenter, {1}},
      {"a nitrogen fits nothing", kNitrogen, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = makePharm({centerRow(kCarbon, 0, 0, 0, 0), centerRow(kHBCenter, 1, 4, 0, 0),
                        centerRow(kPosHBAcceptor, 2, 0, 4, 0), centerRow(kHBD, 3, 0, 0, 4)});
    ASSERT_TRUE(p);
    // The return code is left unchecked on purpose: one centre cannot supply a candidate for all
    // four sets, and the test needs only the candidate counts, which are filled in even so.
    runMatch(p.get(), {centerRow(c.code, 0, 0, 0, 0)}, 104, nullptr);
    std::vector<int> fits;
    for (int s = 0; s < p->nSets; ++s)
      if (p->candCount[s] > 0) fits.push_back(s);
    EXPECT_EQ(fits, c.fits);
  }
}

TEST(MoleculeSetup, SlotsCandidatesRowMapAndReport) {
  // Sets: HBA (a NEAR_FIT and an OK_TO_MISS position), HB_center (OK_TO_MISS).
  test::CaptureOutput out;
  // Each set has one position that may be missed, so each gets one empty slot besides the
  // molecule's groups. That is where the two empties and the *** entries in the report come from.
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0, 1, 1, kOkToMiss),
                      centerRow(kHBCenter, 2, 0, 4, 0, 1, 1, kOkToMiss)},
                     3);
  ASSERT_TRUE(p);
  // Drops anything printed while the record was made, so that the comparison below sees the
  // matching call's lines alone.
  out.clear();
  Rows mol = {
      centerRow(kHBA, 0, 1, 0, 0),       centerRow(kLonePair, 0, 1, 1, 0), centerRow(kLonePair, 0, 1, 2, 0),
      centerRow(kHBDCenter, 1, 2, 0, 0), centerRow(kUnusedFlag, 12, 0, 0, 0),  // unused; takes no slot
      centerRow(kExcl, 0, 9, 9, 9),      centerRow(kHBA, 3, 3, 0, 0),
      centerRow(kLonePair, 5, 0, 0, 0),  // no centre claimed group 5
      centerRow(kCarbon, 4, 4, 0, 0),    // fits no set
      centerRow(kLonePair, 4, 0, 0, 0),  // its group was not claimed
  };
  const auto call = runMatch(p.get(), mol, 104, nullptr, 1);
  EXPECT_EQ(call.rc, 0) << call.message;
  // In "0+2" the group is 0 and 2 is its number of second parts. The count before "Groups"
  // includes the empty, so groups 0 and 3 plus one empty give 3. The excluded volume among the
  // molecule's rows is not counted in the last line; that number comes from the template.
  EXPECT_EQ(out.lines(), (std::vector<std::string>{
                             " Center  0 (group  0) HBA_center matches type 0 (HBA_center)",
                             " Center  0 (group  0) HBA_center matches type 1 (HB_center)",
                             " Center  3 (group  1) HBD_CENTER matches type 1 (HB_center)",
                             " Center  6 (group  3) HBA_center matches type 0 (HBA_center)",
                             " Center  6 (group  3) HBA_center matches type 1 (HB_center)",
                             " Center  8 (group  4)        C is not used",
                             "",
                             " CFD parsed.  Used 3 of 5 groups (10 centers) : ",
                             " Set  1   HBA_center   3 Groups:  0+2  3    *** ",
                             " Set  2    HB_center   4 Groups:  0+2  1    3    *** ",
                             " Using 4 centers for bulk, 0 excluded volumes",
                             "",
                         }));
  // Groups 0, 1 and 3 take slots 0, 1 and 2 in the order of their rows; the two empties follow.
  EXPECT_EQ(p->nSlots, 3);
  // Three claimed groups plus one empty for each of the two sets make five slots.
  ASSERT_EQ(p->slots.size(), 5u);
  // Candidates are slot indices, not group numbers: slot 2 holds group 3, and slots 3 and 4 are
  // the empties of the first and second set.
  EXPECT_EQ(p->candidates[0], (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(p->candidates[1], (std::vector<int>{0, 1, 2, 4}));
  // This reference is read again after the second matching call below, so it relies on that call
  // reusing the setup and leaving the slots vector where it is.
  const CfdGroup& g0 = p->slots[0];
  EXPECT_EQ(g0.code, kHBA);
  EXPECT_EQ(g0.row, 0);
  EXPECT_EQ(g0.nParts, 2);
  EXPECT_EQ(p->slots[2].group, 3);
  EXPECT_EQ(p->slots[2].row, 6);
  for (int empty : {3, 4}) {
    EXPECT_EQ(p->slots[empty].code, kUnusedFlag);
    EXPECT_EQ(p->slots[empty].group, -1);
    EXPECT_EQ(p->slots[empty].row, -1);  // the first empty of its set
  }
  // The columns are bulk index, slot and part, with -1 for none. Part 0 is the main centre and
  // lone pairs count from 1, so row 2 is part 2 of slot 0. The carbon in row 8 has no slot but
  // still counts as bulk centre 3, while lone pairs, the unused row and the excluded volume are
  // not bulk.
  const int expectedMap[10][3] = {{0, 0, 0},   {-1, 0, 1}, {-1, 0, 2},  {1, 1, 0},   {-1, -1, -1},
                                  {-1, -1, -1}, {2, 2, 0}, {-1, -1, -1}, {3, -1, -1}, {-1, -1, -1}};
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(p->centerMap[r].bulk, expectedMap[r][0]);
    EXPECT_EQ(p->centerMap[r].slot, expectedMap[r][1]);
    EXPECT_EQ(p->centerMap[r].part, expectedMap[r][2]);
  }

  // A matching call with the same mode copies this call's positions through the row map.
  for (std::size_t r = 0; r < mol.size(); ++r) mol[r].z = 10.0 + static_cast<double>(r);
  out.clear();
  FitRecorder rec;
  // The check-only call stored its setup as mode 4, and only z has changed since, so mode 4 with
  // the same collision flag reuses it. The missing report shows that nothing was rebuilt.
  EXPECT_EQ(runMatch(p.get(), mol, 4, &rec, 1).rc, 0);
  EXPECT_EQ(out.text().find("CFD parsed"), std::string::npos);
  EXPECT_EQ(g0.xyz, (Vec3{1, 0, 10}));
  // Parts are stored from index 0, so part 2 in the row map is partXyz[1]; it comes from row 2,
  // whose z is now 12.
  EXPECT_EQ(g0.partXyz[1], (Vec3{1, 2, 12}));
  EXPECT_EQ(p->slots[2].xyz, (Vec3{3, 0, 16}));
  // Bulk coordinates lie three to a centre, so bulk centre 3 starts at index 9. It is the carbon
  // of row 8, now at z 18.
  EXPECT_EQ(std::vector<double>(p->bulkXyz.begin() + 9, p->bulkXyz.begin() + 12), (std::vector<double>{4, 0, 18}));
}

TEST(MoleculeSetup, WithoutExcludedVolumesOrCollisionsNoBulkIsKept) {
  test::CaptureOutput out;
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 1);
  ASSERT_TRUE(p);
  const Rows mol = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)};
  EXPECT_EQ(runMatch(p.get(), mol, 3, nullptr).rc, 0);
  EXPECT_EQ(p->nBulk, 0);
  EXPECT_TRUE(p->bulkXyz.empty());
  EXPECT_EQ(out.text().find("bulk"), std::string::npos);
  // Asking for collisions on the same mode rebuilds the setup with bulk centres.
  out.clear();
  // The mode and rows are those of the first call, so the mode alone does not decide reuse: a
  // setup built without bulk centres cannot serve a call that needs them.
  EXPECT_EQ(runMatch(p.get(), mol, 3, nullptr, 1).rc, 0);
  EXPECT_EQ(p->nBulk, 2);
  EXPECT_NE(out.text().find(" Using 2 centers for bulk, 0 excluded volumes\n"), std::string::npos);
}

TEST(MoleculeSetup, ExcludedVolumesOfTheTemplateKeepTheBulk) {
  test::CaptureOutput out;
  // The excluded volume is in the template here, and that is enough to keep bulk centres although
  // the call does not ask for collisions.
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0), centerRow(kExcl, 0, 9, 0, 0)}, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 3, nullptr).rc, 0);
  EXPECT_EQ(p->nBulk, 2);
  EXPECT_NE(out.text().find(" Using 2 centers for bulk, 1 excluded volumes\n"), std::string::npos);
}

TEST(MoleculeSetup, RefusedMolecules) {
  Rows nineParts = {centerRow(kHBA, 0, 0, 0, 0)};
  for (int i = 0; i < 9; ++i) nineParts.push_back(centerRow(kLonePair, 0, 0, 1, i));
  // The template needs two acceptors, so this second one lets the variant with eight parts
  // succeed; only the number of parts then separates the two molecules.
  nineParts.push_back(centerRow(kHBA, 1, 4, 0, 0));
  Rows eightParts = nineParts;
  // Removes one lone pair and leaves the main centre first, so eight parts remain, the most a
  // group may have.
  eightParts.erase(eightParts.begin() + 1);
  struct Case {
    const char* what;
    Rows molecule;
    int mode;
    int rc;
    std::string message;
  };
  // A repeated group number is refused only when both centres fit a set: the carbon in group 0
  // claims nothing and is let through. A negative group fails in either kind of call.
  const Case cases[] = {
      {"negative group", {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, -2, 4, 0, 0)}, 4, 8,
       "Bad group number (-2) for center #1"},
      {"one group, two centres that fit", {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 0, 4, 0, 0)}, 4, 9,
       "Group number 0 used multiple times in CFD. (center #1)"},
      {"one group, the second centre fits no set",
       {centerRow(kHBA, 0, 0, 0, 0), centerRow(kCarbon, 0, 4, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 4, 0, ""},
      {"nine second parts", nineParts, 4, 7, "Too many 2nd parts for group 0 with center #10"},
      {"eight second parts", eightParts, 4, 0, ""},
      {"check-only, too few candidates", {centerRow(kHBA, 0, 0, 0, 0)}, 104, 8,
       "Not enough centers for type HBA_center. Template needs 2 but only have 1!"},
      {"check-only, enough candidates", {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 104, 0, ""},
      {"negative group, check-only", {centerRow(kHBA, -1, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 100, 8,
       "Bad group number (-1) for center #0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)});
    ASSERT_TRUE(p);
    // Both outputs start with values that no call would leave, so a success that does not empty
    // the message, or a failure that does not set the count to 0, shows up.
    char errbuf[256] = "not cleared";
    int n = -5;
    EXPECT_EQ(getCfdMatches(p.get(), static_cast<int>(c.molecule.size()), c.molecule.data(), c.mode, 0, 0, &n, errbuf),
              c.rc);
    EXPECT_EQ(std::string(errbuf), c.message);
    // A matching that runs keeps both orders of the two acceptors 4 A apart; failures and the
    // check-only form keep nothing.
    EXPECT_EQ(n, c.rc == 0 && c.mode < 100 ? 2 : 0);
  }
}

TEST(MoleculeSetup, BadArgumentsFailWithAMessage) {
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)});
  ASSERT_TRUE(p);
  const Rows mol = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)};
  struct Case {
    const char* what;
    Pharm* pharm;
    int n;
    const CfdCenter* rows;
    int rc;
  };
  // A missing template returns 7, and missing rows or a row count below one return 8.
  const Case cases[] = {
      {"NULL template", nullptr, 2, mol.data(), 7},
      {"no rows", p.get(), 0, mol.data(), 8},
      {"negative row count", p.get(), -1, mol.data(), 8},
      {"NULL rows", p.get(), 2, nullptr, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char errbuf[256] = "not cleared";
    int n = -5;
    EXPECT_EQ(getCfdMatches(c.pharm, c.n, c.rows, 4, 0, 0, &n, errbuf), c.rc);
    EXPECT_NE(errbuf[0], '\0');
    EXPECT_EQ(std::string(errbuf).find("not cleared"), std::string::npos);
    EXPECT_EQ(n, 0);
  }
  // None of them touched the record.
  EXPECT_EQ(p->setupMode, -1);
  char errbuf[256];
  // The match count and the message buffer are both optional; the call must succeed without either
  // of them.
  EXPECT_EQ(getCfdMatches(p.get(), 2, mol.data(), 4, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(getCfdMatches(p.get(), 2, mol.data(), 4, 0, 0, nullptr, errbuf), 0);
}

TEST(SetupReuse, NewPositionsOfTheSameRowsReuseTheSetup) {
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)});
  ASSERT_TRUE(p);
  FitRecorder rec;
  ASSERT_EQ(runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 3, &rec).rc, 0);
  EXPECT_EQ(p->setupReuses, 0);
  ASSERT_EQ(runMatch(p.get(), {centerRow(kHBA, 0, 1, 0, 0), centerRow(kHBA, 1, 5, 0, 0)}, 3, &rec).rc, 0);
  EXPECT_EQ(p->setupReuses, 1);
  EXPECT_EQ(p->slots[0].xyz, (Vec3{1, 0, 0}));
  // The recorder was not cleared between the two calls, so the list holds both orders of the
  // acceptors twice, once for each call.
  EXPECT_EQ(recordedGroups(rec), (Groups{{0, 1}, {1, 0}, {0, 1}, {1, 0}}));
  // Another row count on the same mode: the setup does not fit.
  const auto stale = runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0),
                                        centerRow(kHBA, 2, 0, 4, 0)},
                              3, &rec);
  // A different row count on the stored mode is an error and does not cause a rebuild. The message
  // gives the count passed in and then the stored one, here 3 and 2.
  EXPECT_EQ(stale.rc, 12);
  EXPECT_EQ(stale.message, "Internal init error 3 2\n");
  EXPECT_EQ(stale.nMatches, 0);
  // Another mode rebuilds from the rows given.
  rec.calls.clear();
  // Three rows are accepted this time because the mode differs from the stored 3, which forces a
  // rebuild. The carbon in group 0 fits no set, so only groups 1 and 2 are assigned.
  EXPECT_EQ(runMatch(p.get(), {centerRow(kCarbon, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0), centerRow(kHBA, 2, 0, 4, 0)},
                     1, &rec)
                .rc,
            0);
  EXPECT_EQ(recordedGroups(rec), (Groups{{1, 2}, {2, 1}}));
}

TEST(SetupReuse, RowsWithOtherCodesOrGroupsRebuildTheSetup) {
  const Rows acceptors = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)};
  Rows withPart = acceptors;
  // Group 1 now has a lone pair and no main centre, so the first call has a single acceptor; its
  // return code is not checked.
  withPart[1].code = kLonePair;
  struct Case {
    const char* what;
    Rows first;   // matched first, on the mode of the second call (4 for 0)
    Rows second;  // the same row count
    int mode;
    int rc;
    Groups groups;  // what the fit stage saw for the second rows
  };
  // Each pair of molecules has the same number of rows, so the count cannot reveal the change;
  // codes and groups must be compared. Replacing an acceptor by carbon leaves one where the
  // template needs two, hence 8.
  const Case cases[] = {
      {"a code that fits no set", acceptors, {centerRow(kCarbon, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 3, 8, {}},
      {"other group numbers", acceptors, {centerRow(kHBA, 7, 0, 0, 0), centerRow(kHBA, 9, 4, 0, 0)}, 3, 0,
       {{7, 9}, {9, 7}}},
      {"two groups exchanged", acceptors, {centerRow(kHBA, 1, 0, 0, 0), centerRow(kHBA, 0, 4, 0, 0)}, 3, 0,
       {{1, 0}, {0, 1}}},
      {"a second part become a main centre", withPart, acceptors, 3, 0, {{0, 1}, {1, 0}}},
      {"mode 0 after mode 4", acceptors, {centerRow(kHBA, 5, 0, 0, 0), centerRow(kHBA, 6, 4, 0, 0)}, 0, 0,
       {{5, 6}, {6, 5}}},
      {"check-only on the stored mode", acceptors, {centerRow(kCarbon, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 103,
       8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows tmpl = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)};
    // One record has already seen another molecule and the other has not. Equal results from both
    // show that nothing of the first molecule is left in the second match.
    auto p = makePharm(tmpl);
    auto fresh = makePharm(tmpl);
    ASSERT_TRUE(p && fresh);
    FitRecorder rec;
    // Puts the first call on the mode under which the second one will be stored: 0 becomes 4, 103
    // becomes 3, and 3 stays. A change of mode therefore cannot be what causes the rebuild.
    runMatch(p.get(), c.first, c.mode % 100 == 0 ? 4 : c.mode % 100, &rec);
    rec.calls.clear();
    const auto again = runMatch(p.get(), c.second, c.mode, &rec);
    FitRecorder freshRec;
    const auto alone = runMatch(fresh.get(), c.second, c.mode, &freshRec);
    EXPECT_EQ(again.rc, c.rc) << again.message;
    EXPECT_EQ(again.message, alone.message);
    EXPECT_EQ(again.nMatches, alone.nMatches);
    EXPECT_EQ(recordedGroups(rec), c.groups);
    EXPECT_EQ(recordedGroups(rec), recordedGroups(freshRec));
    EXPECT_EQ(p->setupReuses, 0);
  }
}

TEST(SetupReuse, CheckOnlyThenMatchingOnTheSameMode) {
  test::CaptureOutput out;
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 1);
  ASSERT_TRUE(p);
  const Rows mol = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)};
  FitRecorder rec;
  EXPECT_EQ(runMatch(p.get(), mol, 104, &rec).rc, 0);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(runMatch(p.get(), mol, 4, &rec).rc, 0);
  // Two acceptors on two equal positions give two orders, so each matching adds two calls to the
  // recorder; the next check expects 4 for that reason.
  EXPECT_EQ(rec.calls.size(), 2u);
  // A check-only call on the stored mode does not rebuild, so it matches.
  EXPECT_EQ(runMatch(p.get(), mol, 104, &rec).rc, 0);
  EXPECT_EQ(rec.calls.size(), 4u);
  std::size_t reports = 0;
  for (const std::string& line : out.lines())
    if (line.find("CFD parsed") != std::string::npos) ++reports;
  // The report is printed when a setup is built, so a single one over three calls shows that the
  // later two reused the first setup.
  EXPECT_EQ(reports, 1u);
}

TEST(SetupReuse, AFailedRebuildIsRebuiltOnTheNextCall) {
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)});
  ASSERT_TRUE(p);
  FitRecorder rec;
  // Both acceptors claim group 0, which fails with 9 partway through the build. The record must
  // then be marked as having no setup, or the next call on mode 4 could take the unfinished one
  // for its own.
  const auto bad = runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 0, 4, 0, 0)}, 4, &rec);
  EXPECT_EQ(bad.rc, 9);
  EXPECT_EQ(p->setupMode, -1);
  const auto good = runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, 4, &rec);
  EXPECT_EQ(good.rc, 0) << good.message;
  EXPECT_EQ(recordedGroups(rec), (Groups{{0, 1}, {1, 0}}));
}

TEST(SetupReuse, AllocationFailuresAreReportedAndLeaveAUsableRecord) {
  // Second parts, empties, close hydrophobes, the distance rules and bulk centres all take memory.
  auto p = makePharm({centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 6, 0, 0), centerRow(kHBA, 2, 0, 5, 0),
                      centerRow(kLonePair, 2, 0, 6, 0), centerRow(kHBA, 3, 5, 5, 0, 1, 1, kOkToMiss)});
  ASSERT_TRUE(p);
  // The first two hydrophobes are only 1 A apart, which makes them the close pair. There is one
  // acceptor for two template positions, so the position that may be missed takes an empty.
  const Rows mol = {centerRow(kHphobeGeneral, 0, 0, 0, 0), centerRow(kHphobeGeneral, 1, 1, 0, 0),
                    centerRow(kHphobeGeneral, 2, 6, 0, 0), centerRow(kHBA, 3, 0, 5, 0),
                    centerRow(kLonePair, 3, 0, 6, 0)};
  FitRecorder clean;
  ASSERT_EQ(runMatch(p.get(), mol, 4, &clean, 1).rc, 0);
  ASSERT_FALSE(clean.calls.empty());

  // Each round makes a later allocation fail. The loop ends at the first k that the call never
  // reaches, when every allocation has been tried and the call succeeds.
  for (long k = 0;; ++k) {
    SCOPED_TRACE(k);
    const int mode = k % 2 == 0 ? 1 : 4;  // alternate, so that every call rebuilds
    FitRecorder rec;
    // The stage is made and room for 64 calls is reserved before the failure is armed, so that the
    // recorder's own list does not have to grow inside the tested call.
    const FitStage stage = rec.stage();
    rec.calls.reserve(64);
    char errbuf[256] = "";
    int n = -5;
    int rc;
    bool fired;
    {
      // The inner block limits the failure to this one call, which takes plain pointers and a
      // stack buffer. It has to end before the checks below, since they may allocate too; fired is
      // copied out because the object is gone by then.
      test::FailNthAllocation fail(k);
      rc = matchCfdCenters(p.get(), static_cast<int>(mol.size()), mol.data(), mode, 1, 0, &n, errbuf, stage);
      fired = fail.fired();
    }
    if (!fired) {
      EXPECT_EQ(rc, 0);
      break;
    }
    EXPECT_EQ(rc, -1);
    EXPECT_STREQ(errbuf, "Unexpected exception [A]");
    EXPECT_EQ(n, 0);
    FitRecorder after;
    // Uses the same record that has just failed: a normal call must give the same assignments as
    // before any failure, whichever allocation was lost.
    ASSERT_EQ(runMatch(p.get(), mol, 4, &after, 1).rc, 0);
    EXPECT_EQ(recordedGroups(after), recordedGroups(clean));
  }
}

}  // namespace
}  // namespace corvin
