/*
 * Checks how a match call enumerates assignments of molecule groups to template positions, which
 * of them it filters out, and how it counts the matches kept. The tests build a template with
 * makePharm and pass runMatch a FitRecorder, which logs the assignments that reach the fit and
 * takes the matched counts to keep from its keep list, so the expected order and counts can be
 * written out by hand. Rejected assignments do not reach the recorder and show only in the printed
 * text. The filter tests therefore open a CaptureOutput before matching and, where they read that
 * text, build the template with verbosity 3.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "align/matcher.h"
#include "pharm/cfd_codes.h"
#include "pharm/pharm_record.h"
#include "support/capture.h"
#include "support/fit_recorder.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using namespace test::cfd;

using test::centerRow;
using test::FitRecorder;
using test::makePharm;
using test::recordedDigits;
using test::recordedGroups;
using test::runMatch;
using Rows = std::vector<CfdCenter>;
using Groups = std::vector<std::vector<int>>;

// The cases below expect the hydrophobe gap to act in mode 1 and the distance rules in mode 4.
// Mode 3 applies neither, which makes it the plain setting for the other tests, and mode 7 widens
// the window of counted bins.
constexpr int kMode1 = 1, kMode3 = 3, kMode4 = 4, kManyLevels = 7;

// Lines of the captured text that report a rejected assignment.
std::vector<std::string> rejections(const test::CaptureOutput& out) {
  // The search is case sensitive, so "Excluded" and "exclusion" are both needed. The conditions
  // are joined in one test so that a line holding two of the words is still listed once, which
  // keeps the size usable as a count of rejections.
  std::vector<std::string> lines;
  for (const std::string& line : out.lines())
    if (line.find("skipped") != std::string::npos || line.find("Excluded") != std::string::npos ||
        line.find("exclusion") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// The order of the expected groups matters as much as their content, since assignment numbers and
// the skipping of variations depend on it.
TEST(Enumeration, SelectionsWithinASetAndSetZeroAsTheFastestWheel) {
  struct Case {
    const char* what;
    Rows pharm, molecule;
    Groups groups;
  };
  // Within a set the last position varies fastest: 3 candidates for 2 positions give 3 * 2 = 6
  // ordered selections, from {0, 1} to {2, 1}. Across sets the first set varies fastest, so the
  // acceptor goes 0, 1 while the donor stays at 2, and only then does the donor move on to 3.
  const Case cases[] = {
      {"two hydrophobe positions, three molecule hydrophobes",
       {centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 6, 0, 0)},
       {centerRow(kHphobeGeneral, 0, 0, 0, 0), centerRow(kHphobeGeneral, 1, 0, 10, 0),
        centerRow(kHphobeGeneral, 2, 0, 0, 10)},
       {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}},
      {"two sets of one position with two candidates each",
       {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBDCenter, 1, 5, 0, 0)},
       {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 0, 9, 0), centerRow(kHBDCenter, 2, 5, 0, 0),
        centerRow(kHBDCenter, 3, 0, 0, 9)},
       {{0, 2}, {1, 2}, {0, 3}, {1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = makePharm(c.pharm);
    ASSERT_TRUE(p);
    FitRecorder rec;
    const auto call = runMatch(p.get(), c.molecule, kMode3, &rec);
    EXPECT_EQ(call.rc, 0) << call.message;
    EXPECT_EQ(call.message, "");
    EXPECT_EQ(recordedGroups(rec), c.groups);
  }
}

// Three candidates for two positions give six assignments, numbered 0 to 5. Numbers 1 (g0, E2) and
// 4 (E2, g0) repeat 0 and 2 with the other empty and are dropped.
TEST(EnumerationFilters, EmptiesAreUsedInTheirOwnOrderOnly) {
  // Two OK_TO_MISS positions and one molecule centre: candidates g0, E1, E2. Assignments using
  // E2 without E1 are redundant.
  test::CaptureOutput out;
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, 1, 1, kOkToMiss), centerRow(kHBA, 1, 4, 0, 0, 1, 1, kOkToMiss)}, 3);
  ASSERT_TRUE(p);
  FitRecorder rec;
  const auto call = runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0)}, kMode3, &rec);
  EXPECT_EQ(call.rc, 0);
  // Digits are candidate indices, so E1 and E2 appear as 1 and 2, while the groups below show both
  // as -1. The two all-empty assignments differ only in their digits, and both pass because E1 is
  // used in each.
  EXPECT_EQ(recordedDigits(rec), (Groups{{0, 1}, {1, 0}, {1, 2}, {2, 1}}));
  EXPECT_EQ(recordedGroups(rec), (Groups{{0, -1}, {-1, 0}, {-1, -1}, {-1, -1}}));
  EXPECT_EQ(rejections(out), (std::vector<std::string>{"    1)  0  * >  skipped, redudent skip pattern",
                                                       "    4)  *  0 >  skipped, redudent skip pattern"}));
  // The size is asserted first because the next line indexes the calls. A label carries the
  // assignment number and prints an empty as '*'.
  ASSERT_EQ(rec.calls.size(), 4u);
  EXPECT_EQ(rec.calls[0].label, "    0)  0  * > ");
}

// Two candidates in each of three sets make 2 * 2 * 2 = 8 assignments. Number 0 is {0, 2, 2}; its
// rejection also passes over {1, 2, 2}, because changing only the aromatic cannot resolve the
// clash.
TEST(EnumerationFilters, AGroupPlacedTwiceSkipsEveryFasterVariation) {
  // Sets: aromatic (fastest), HB_center, POS_HB_acceptor. The acceptor g2 fits both slower sets;
  // while both hold it, the variations of the aromatic set are skipped without being built.
  test::CaptureOutput out;
  auto p = makePharm({centerRow(kArom, 0, 0, 0, 0), centerRow(kHBCenter, 1, 5, 0, 0),
                      centerRow(kPosHBAcceptor, 2, 0, 5, 0)},
                     3);
  ASSERT_TRUE(p);
  FitRecorder rec;
  const Rows molecule = {centerRow(kArom, 0, 0, 0, 0), centerRow(kArom, 1, 0, 0, 9), centerRow(kHBA, 2, 5, 0, 0),
                         centerRow(kHBDCenter, 3, 9, 9, 0), centerRow(kPos, 4, 0, 5, 0)};
  const auto call = runMatch(p.get(), molecule, kMode3, &rec);
  EXPECT_EQ(call.rc, 0);
  EXPECT_EQ(recordedGroups(rec), (Groups{{0, 3, 2}, {1, 3, 2}, {0, 2, 4}, {1, 2, 4}, {0, 3, 4}, {1, 3, 4}}));
  EXPECT_EQ(rejections(out), (std::vector<std::string>{"    0)  0  2  2 >  skipped, group 2 used multiple times"}));
  // One assignment built and skipped, six passed.
  std::vector<std::string> summary;
  // rfind with position 0 matches only at the start of the line. The 7 nonunique are the one
  // rejected plus the six passed, so the eighth assignment, skipped unbuilt, is in neither figure.
  for (const std::string& line : out.lines())
    if (line.rfind("  Attempted", 0) == 0) summary.push_back(line);
  EXPECT_EQ(summary, (std::vector<std::string>{"  Attempted 0 of 6 possible matches. (7 nonunique)"}));
}

// One OK_TO_MISS position adds one empty to g0 and g1, again giving six assignments. Numbers 4 and
// 5 put the empty at position 0, which must fit; the message counts sites from 1. The empty at
// position 1 is accepted in numbers 1 and 3.
TEST(EnumerationFilters, AnEmptyAtAMustFitPositionIsSkipped) {
  test::CaptureOutput out;
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, 1, 1, kMustFit), centerRow(kHBA, 1, 4, 0, 0, 1, 1, kOkToMiss)}, 3);
  ASSERT_TRUE(p);
  FitRecorder rec;
  const auto call = runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, kMode3, &rec);
  EXPECT_EQ(call.rc, 0);
  EXPECT_EQ(recordedGroups(rec), (Groups{{0, 1}, {0, -1}, {1, 0}, {1, -1}}));
  EXPECT_EQ(rejections(out),
            (std::vector<std::string>{"    4)  *  0 >  skipped, empty found at a 'must-fit' site 1",
                                      "    5)  *  1 >  skipped, empty found at a 'must-fit' site 1"}));
}

// With y1 = 0 the molecule distances are 1 (0-1), 5 (1-2) and 6 (0-2), so only the pair 0-1 lies
// under 3.6. With y1 = 4 the nearest pair is sqrt(17), about 4.12 apart, and nothing is excluded.
TEST(EnumerationFilters, HydrophobesCloserThanTheGapAreNotPlacedTogether) {
  // Template hydrophobes 6 A apart with radius 1: gap 6 - 2.4 = 3.6.
  const Rows pharm = {centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 6, 0, 0)};
  struct Case {
    const char* what;
    int mode;
    double y1;  // molecule hydrophobe 1 sits at (1, y1, 0); 0 and 2 at the origin and (6, 0, 0)
    Groups groups;
    bool marked;
  };
  const Groups all = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  const Case cases[] = {
      {"1 A apart, mode 1", kMode1, 0.0, {{0, 2}, {1, 2}, {2, 0}, {2, 1}}, true},
      {"1 A apart, mode 2", 2, 0.0, {{0, 2}, {1, 2}, {2, 0}, {2, 1}}, true},
      {"1 A apart, mode 3 has no exclusion", kMode3, 0.0, all, true},
      {"no pair within the gap", kMode1, 4.0, all, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CaptureOutput out;
    auto p = makePharm(pharm, 3);
    ASSERT_TRUE(p);
    // The gap is kept squared and is already set once the template is built, before any molecule
    // is matched.
    EXPECT_DOUBLE_EQ(p->hphobeGap2, 3.6 * 3.6);
    FitRecorder rec;
    const auto call = runMatch(p.get(),
                               {centerRow(kHphobeGeneral, 0, 0, 0, 0), centerRow(kHphobeGeneral, 1, 1, c.y1, 0),
                                centerRow(kHphobeGeneral, 2, 6, 0, 0)},
                               c.mode, &rec);
    EXPECT_EQ(call.rc, 0);
    EXPECT_EQ(recordedGroups(rec), c.groups);
    if (c.marked) {
      // A 3 x 3 table by molecule hydrophobe, row times 3 plus column: the pair 0-1 marks entries
      // 1 and 3, both ways round. Mode 3 fills the table as well, although it rejects nothing by
      // it.
      const std::vector<char> close = {0, 'x', 0, 'x', 0, 0, 0, 0, 0};
      EXPECT_EQ(p->hphobeClose, close);
    } else {
      // Without a close pair the table stays empty instead of holding zeros, so its size must be
      // checked before it is indexed.
      EXPECT_TRUE(p->hphobeClose.empty());
    }
    const std::size_t rejected = all.size() - c.groups.size();
    EXPECT_EQ(rejections(out).size(), rejected);
    // The flag passed to the fit is on only when the mode excludes and a close pair exists: it is
    // 0 both in mode 3 and for the well-separated molecule.
    for (const test::FitCall& f : rec.calls) EXPECT_EQ(f.hphobeExclusion, rejected > 0 ? 1 : 0);
  }
}

// The template sides are 4 (0-1), 3 (0-2) and 5 (1-2). Assignment {0, 2, 1} offers 3, 4 and 5 for
// them, so only the last pair holds; the cyclic {1, 2, 0} offers 5, 4 and 3, and none holds.
TEST(EnumerationFilters, DistanceRulesRejectAssignmentsKeepingTooFewPositions) {
  // A 3-4-5 triangle with tight windows (radius 0.1); mode 4 asks three positions to keep 2.
  struct Case {
    const char* what;
    int priority;
    double scale;  // of the molecule's triangle
    int mode;
    Groups groups;
    // Expected keptCount at each fit, in the order of groups; -1 stands for rules that were not
    // applied.
    std::vector<int> kept;
  };
  const Case cases[] = {
      // The cyclic permutations break all three pairs and keep 1 position; the transpositions
      // break two pairs and keep 2.
      {"same triangle", kNearFit, 1.0, kMode4, {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}}, {3, 2, 2, 2}},
      // Every assignment keeps 1, which is the best kept so far, so all pass.
      {"triangle three times larger", kNearFit, 3.0, kMode4,
       {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}, {1, 1, 1, 1, 1, 1}},
      // A broken pair of MUST_FIT positions rejects whatever is kept.
      {"must-fit positions", kMustFit, 1.0, kMode4, {{0, 1, 2}}, {3}},
      {"rules off", kNearFit, 1.0, kMode3,
       {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}, {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CaptureOutput out;
    auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, 0.1, 1, c.priority), centerRow(kHBA, 1, 4, 0, 0, 0.1, 1, c.priority),
                        centerRow(kHBA, 2, 0, 3, 0, 0.1, 1, c.priority)},
                       3);
    ASSERT_TRUE(p);
    FitRecorder rec;
    const double s = c.scale;
    const auto call = runMatch(
        p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4 * s, 0, 0), centerRow(kHBA, 2, 0, 3 * s, 0)},
        c.mode, &rec);
    EXPECT_EQ(call.rc, 0);
    EXPECT_EQ(recordedGroups(rec), c.groups);
    std::vector<int> kept;
    // Only assignments that reached the fit are listed, so a rejected one leaves no entry and kept
    // lines up with the groups.
    for (const test::FitCall& f : rec.calls) kept.push_back(f.keptCount);
    EXPECT_EQ(kept, c.kept);
    // The must-fit text does not contain the other one, so a search for either cannot be satisfied
    // by the wrong rule.
    const std::string reason = c.priority == kMustFit ? "Excluded because of must-fit distance rules"
                                                      : "Excluded because of distance rules";
    for (const std::string& line : rejections(out)) EXPECT_NE(line.find(reason), std::string::npos) << line;
    // Three positions and three groups give 3! = 6 assignments, so the cases expect 2, 0, 5 and 0
    // rejections.
    EXPECT_EQ(rejections(out).size(), 6 - c.groups.size());
  }
}

TEST(EnumerationFilters, RedundancyIsTestedBeforeDoubleUse) {
  // E2 before E1 and a group twice: only the first filter reports it.
  test::CaptureOutput out;
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, 1, 1, kOkToMiss), centerRow(kHBA, 1, 4, 0, 0, 1, 1, kOkToMiss),
                      centerRow(kHBCenter, 2, 0, 4, 0)},
                     3);
  ASSERT_TRUE(p);
  FitRecorder rec;
  runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0)}, kMode3, &rec);
  // HBA set: g0, E1, E2; HB_center set: g0. g0 stands in the HB_center set in every assignment.
  EXPECT_EQ(recordedGroups(rec), (Groups{{-1, -1, 0}, {-1, -1, 0}}));
  // Assignments 1 and 4 use E2 alone and place g0 twice: only the first filter reports them.
  EXPECT_EQ(rejections(out), (std::vector<std::string>{"    0)  0  *  0 >  skipped, group 0 used multiple times",
                                                       "    1)  0  *  0 >  skipped, redudent skip pattern",
                                                       "    2)  *  0  0 >  skipped, group 0 used multiple times",
                                                       "    4)  *  0  0 >  skipped, redudent skip pattern"}));
}

// The counts are dictated by the recorder, which is why a two-position template can report 4
// matched. The list {2, 4, 3, 2, 4, 1} puts two matches in bin 4, one in 3, two in 2 and one in 1:
// bins 4 and 3 give 3, bins 4 to 2 give 5, and the single match is left out even by the wide
// window.
TEST(MatchCount, KCoversTheBinsWithinTheKeepWindow) {
  const Rows pharm = {centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 6, 0, 0)};
  const Rows molecule = {centerRow(kHphobeGeneral, 0, 0, 0, 0), centerRow(kHphobeGeneral, 1, 0, 10, 0),
                         centerRow(kHphobeGeneral, 2, 6, 0, 0)};
  struct Case {
    const char* what;
    int mode;
    std::vector<int> keep;  // matched count of the match kept at each fit
    int k;
  };
  const Case cases[] = {
      {"best 4, two levels: bins 4 and 3", kMode3, {2, 4, 3, 2, 4, 1}, 3},
      {"best 4, 99 levels: bins 2 to 4", kManyLevels, {2, 4, 3, 2, 4, 1}, 5},
      {"only matches of 1: none to read", kMode3, {1, 1}, 0},
      {"nothing kept", kMode3, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CaptureOutput out;
    auto p = makePharm(pharm, 1);
    ASSERT_TRUE(p);
    FitRecorder rec;
    rec.keep = c.keep;
    const auto call = runMatch(p.get(), molecule, c.mode, &rec);
    EXPECT_EQ(call.rc, 0);
    EXPECT_EQ(call.nMatches, c.k);
    EXPECT_EQ(countKeptMatches(*p), c.k);
    const std::vector<std::string> lines = out.lines();
    // The second figure is every match kept, also those outside the window, such as 3 of 6 in the
    // first case. The molecule allows six assignments, so a shorter keep list leaves the later
    // fits without a match.
    const std::string kept = "  Kept " + std::to_string(c.k) + " of " + std::to_string(c.keep.size()) + " matches.";
    EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << kept;
  }
}

TEST(MatchCount, TheVerbosityDecidesWhatIsPrinted) {
  // Any nonzero verbosity prints the setup report; only a positive one the summary.
  struct Case {
    int verbosity;
    bool report, summary;
  };
  const Case cases[] = {{0, false, false}, {-1, true, false}, {1, true, true}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verbosity);
    test::CaptureOutput out;
    auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, c.verbosity);
    ASSERT_TRUE(p);
    // Drops whatever building the template printed, so that the text checked below comes from the
    // matching alone.
    out.clear();
    FitRecorder rec;
    runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, kMode3, &rec);
    const std::string text = out.text();
    EXPECT_EQ(text.find(" CFD parsed.  Used 2 of 2 groups (2 centers) : \n") != std::string::npos, c.report);
    EXPECT_EQ(text.find("  Attempted 0 of 2 possible matches. (2 nonunique)\n  Kept 0 of 0 matches.\n") !=
                  std::string::npos,
              c.summary);
    EXPECT_EQ(text.empty(), c.verbosity == 0);
    // Labels are built for any nonzero verbosity.
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].label.empty(), c.verbosity == 0);
  }
}

// A single matched position counts here, unlike in the two-position template above, where matches
// of 1 give a count of 0.
TEST(MatchCount, AOneRowTemplateCountsItsSingleMatches) {
  FitRecorder rec;
  rec.keep = {1, 1};
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0)});
  ASSERT_TRUE(p);
  const auto call = runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 1, 0, 0)}, kMode3, &rec);
  EXPECT_EQ(call.rc, 0);
  EXPECT_EQ(call.nMatches, 2);
}

// The same record is matched twice. Had the best count of 4 survived from the first call, a window
// of bins 4 and 3 would miss the new match in bin 2; the second call has to reset both the best
// count and the bins.
TEST(MatchCount, EveryCallStartsWithEmptyBins) {
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)});
  ASSERT_TRUE(p);
  const Rows molecule = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)};
  FitRecorder first;
  first.keep = {4, 3};
  EXPECT_EQ(runMatch(p.get(), molecule, kMode3, &first).nMatches, 2);
  FitRecorder second;
  second.keep = {2};
  EXPECT_EQ(runMatch(p.get(), molecule, kMode3, &second).nMatches, 1);
  EXPECT_EQ(p->bestMatched, 2);
  EXPECT_TRUE(p->bins[4].empty());
  EXPECT_TRUE(p->bins[3].empty());
  // Entries of a match past the template's positions carry no group.
  ASSERT_EQ(p->bins[2].size(), 1u);
  EXPECT_EQ(p->bins[2][0].assign, (std::vector<int>{0, 1}));
}

// failAt counts fits from 0, so the first fit keeps a match of 2 and the second fails. The failing
// call is itself recorded, hence two calls, and the remaining four assignments are not tried.
TEST(MatchCount, AFailingFitEndsTheMatching) {
  test::CaptureOutput out;
  auto p = makePharm({centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 6, 0, 0)}, 1);
  ASSERT_TRUE(p);
  FitRecorder rec;
  rec.keep = {2};
  rec.failAt = 1;
  const auto call = runMatch(p.get(),
                             {centerRow(kHphobeGeneral, 0, 0, 0, 0), centerRow(kHphobeGeneral, 1, 0, 10, 0),
                              centerRow(kHphobeGeneral, 2, 6, 0, 0)},
                             kMode3, &rec);
  EXPECT_EQ(call.rc, 10);
  EXPECT_EQ(call.message, "Internal error in alignCoords 2");
  // The count reads 0 although bin 2 still holds a match, so a caller has to look at the return
  // code before using the record.
  EXPECT_EQ(call.nMatches, 0);
  EXPECT_EQ(rec.calls.size(), 2u);
  // Verbosity 1 would normally print the summary; a failed call returns without it.
  EXPECT_EQ(out.text().find("Attempted"), std::string::npos);
  // What was kept before the failure stays.
  EXPECT_EQ(p->bins[2].size(), 1u);
}

// Calls getCfdMatches itself, without a recorder, to pass nullptr for the count. The buffer starts
// uninitialised, so the empty string shows that the call writes it on success too.
TEST(MatchCount, ANullCountIsAllowed) {
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)});
  ASSERT_TRUE(p);
  const Rows molecule = {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)};
  char errbuf[256];
  EXPECT_EQ(getCfdMatches(p.get(), 2, molecule.data(), kMode3, 0, 0, nullptr, errbuf), 0);
  EXPECT_STREQ(errbuf, "");
}

// Three acceptor positions and two acceptors fail during setup: no fit is recorded, the count is 0
// and the best matched count stays 0.
TEST(MatchCount, TooFewCandidatesEndBeforeAnyAssignment) {
  // The matcher's own message has no exclamation mark (the check-only one has).
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0), centerRow(kHBA, 2, 0, 4, 0)});
  ASSERT_TRUE(p);
  FitRecorder rec;
  const auto call = runMatch(p.get(), {centerRow(kHBA, 0, 0, 0, 0), centerRow(kHBA, 1, 4, 0, 0)}, kMode3, &rec);
  EXPECT_EQ(call.rc, 8);
  EXPECT_EQ(call.message, "Not enough centers for type HBA_center. Template needs 3 but only have 2");
  EXPECT_EQ(call.nMatches, 0);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(p->bestMatched, 0);
}

}  // namespace
}  // namespace corvin
