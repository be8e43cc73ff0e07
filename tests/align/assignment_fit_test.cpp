#include "align/assignment_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "align/fit_fixture.h"
#include "support/heap_hooks.h"
#include "support/capture.h"

namespace corvin {
namespace {

using test::CaptureOutput;
using test::centerRow;
using test::FitFixture;
using test::MolGroup;
using test::Motion;
using test::Vec3;

constexpr int kHpart = static_cast<int>(0x80000002u);  // a second-part code
constexpr int kExcl = static_cast<int>(0xC0000000u);   // an excluded volume

const std::vector<Vec3> kTriangle = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}};

// A quarter turn about z and a shift.
Motion quarterTurn() { return Motion{test::turn({0, 0, 1}, M_PI / 2), {1.0, 2.0, 3.0}}; }

std::vector<CfdCenter> triangleRows(int priority = 2) {
  return {centerRow(6, 0, 0, 0, 0, 1, 1, priority), centerRow(7, 1, 3, 0, 0, 1, 1, priority),
          centerRow(8, 2, 0, 4, 0, 1, 1, priority)};
}

std::vector<MolGroup> groupsAt(const std::vector<Vec3>& pts) {
  std::vector<MolGroup> out;
  for (const Vec3& p : pts) out.push_back({p, {}});
  return out;
}

void expectCarries(const CfdMatch& m, const std::vector<Vec3>& molecule, const std::vector<Vec3>& onto, double tol,
                   bool mirrored = false) {
  for (std::size_t i = 0; i < molecule.size(); ++i) {
    Vec3 x = molecule[i];
    if (mirrored) x[0] = -x[0];
    const Vec3 got = test::applyRowVector(m.rotx.m, x);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], onto[i][k], tol) << "point " << i << " axis " << k;
  }
}

// The quadratic and saturating objectives of the pose rotx, computed here (u = (0.6 r)^2).
struct Objectives {
  double quadratic = 0.0, saturating = 0.0;
};
Objectives objectivesAt(const CfdMatch& m, const std::vector<Vec3>& fixed, const std::vector<Vec3>& moving,
                        const std::vector<double>& rad, const std::vector<double>& weight) {
  Objectives o;
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    const double d = test::distance(fixed[i], test::applyRowVector(m.rotx.m, moving[i]));
    const double dd = d * d, u = (0.6 * rad[i]) * (0.6 * rad[i]);
    o.quadratic += weight[i] * dd / u;
    o.saturating += weight[i] * (dd <= u ? dd / (3 * u) : 1 - u / dd + u * u / (3 * dd * dd));
  }
  return o;
}

// A molecule that is the template moved rigidly fits exactly: score 1, every point matched, kept in
// the bin of its matched count with the assignment, and its transform carries the molecule back.
TEST(FitAssignment, RigidlyMovedCopyFitsExactlyAndIsKept) {
  FitFixture f(triangleRows());
  const std::vector<Vec3> molecule = quarterTurn()(kTriangle);
  f.setMolecule(groupsAt(molecule));
  f.assign({0, 1, 2});
  f.run.keptCount = 3;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);

  ASSERT_EQ(f.ph().bins[3].size(), 1u);
  const CfdMatch& m = f.ph().bins[3][0];
  EXPECT_NEAR(m.score, 1.0, 1e-9);
  EXPECT_NEAR(m.dist2, 0.0, 1e-9);
  EXPECT_EQ(m.nMatched, 3);
  EXPECT_EQ(m.nKept, 3);
  EXPECT_EQ(m.mirror, 0);
  EXPECT_EQ(m.exclVol, 0.0);
  EXPECT_EQ(m.assign, (std::vector<int>{0, 1, 2}));
  expectCarries(m, molecule, kTriangle, 1e-6);
  EXPECT_EQ(f.ph().bestMatched, 3);
  EXPECT_EQ(f.run.attempted, 1);
  EXPECT_EQ(f.run.scored, 1);
  EXPECT_EQ(f.run.nonunique, 0);  // a fit without second parts is no extra combination
}

// An empty adds its weight w to the total W and to the penalty: a perfect fit of the other points
// scores 1 - w / W. An empty at a NEAR_FIT position is treated like one at an OK_TO_MISS position.
TEST(FitAssignment, EmptyPositionCostsItsWeight) {
  for (int priority : {4, 2}) {
    SCOPED_TRACE(priority);
    std::vector<CfdCenter> rows = triangleRows();
    rows.push_back(centerRow(9, 3, 0, 0, 5, 1, 2.0, priority));
    FitFixture f(rows);
    const std::vector<Vec3> molecule = quarterTurn()(kTriangle);
    f.setMolecule(groupsAt(molecule));
    f.assign({0, 1, 2, -1});
    ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
    ASSERT_EQ(f.ph().bins[3].size(), 1u);
    const CfdMatch& m = f.ph().bins[3][0];
    EXPECT_NEAR(m.score, 1.0 - 2.0 / 5.0, 1e-9);
    EXPECT_EQ(m.assign, (std::vector<int>{0, 1, 2, -1}));
  }
}

// Entries of assign past the template's positions (rows of second parts and excluded volumes) are -1.
TEST(FitAssignment, AssignEntriesPastThePositionsAreUnset) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kExcl, 9, 20, 20, 20, 1, 1, 2));
  FitFixture f(rows);
  f.setMolecule(groupsAt(kTriangle), true);
  f.ph().assignment[3] = 77;
  f.assign({0, 1, 2});
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  ASSERT_EQ(f.kept().size(), 1u);
  EXPECT_EQ(f.kept()[0].assign, (std::vector<int>{0, 1, 2, -1}));
}

// Four centres without a mirror plane against their mirror image: only the mirror pass fits all four;
// its match carries mirror 1, its transform applies after negating x, and its label reads "r>".
TEST(FitAssignment, MirrorPassFitsTheMirrorImage) {
  const std::vector<Vec3> chiral = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {1, 1, 5}};
  std::vector<CfdCenter> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(centerRow(6 + i, i, chiral[i][0], chiral[i][1], chiral[i][2]));
  FitFixture f(rows, 2);
  std::vector<Vec3> image = chiral;
  for (Vec3& p : image) p[0] = -p[0];
  const std::vector<Vec3> molecule = quarterTurn()(image);
  f.setMolecule(groupsAt(molecule));
  f.ph().tryMirror = 1;
  f.assign({0, 1, 2, 3}, "    0)  0  1  2  3 > ");
  CaptureOutput out;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);

  ASSERT_EQ(f.ph().bestMatched, 4);
  ASSERT_EQ(f.ph().bins[4].size(), 1u);
  const CfdMatch& m = f.ph().bins[4][0];
  EXPECT_EQ(m.mirror, 1);
  EXPECT_NEAR(m.score, 1.0, 1e-9);
  expectCarries(m, molecule, chiral, 1e-6, true);
  const std::vector<std::string> lines = out.lines();
  ASSERT_EQ(lines.size(), 3u);  // header, pass 0, pass 1
  EXPECT_EQ(lines[1].rfind("    0)  0  1  2  3 >  ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("    0)  0  1  2  3r>  ", 0), 0u);
}

// An owner with two OK_TO_MISS parts whose molecule group has one: three values for two digits give
// six combinations, fitted in the order of the level-2 selections, equal ones twice.
TEST(FitAssignment, SecondPartCombinationsComeInSelectionOrder) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kHpart, 0, 0, 0, 1, 1, 1, 4));
  rows.push_back(centerRow(kHpart, 0, 0, 0, -1, 1, 1, 4));
  FitFixture f(rows, 2);
  f.setMolecule({{kTriangle[0], {{0, 0, 1}}}, {kTriangle[1], {}}, {kTriangle[2], {}}});
  f.assign({0, 1, 2});
  CaptureOutput out;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);

  EXPECT_EQ(f.ph().partsAvail[0], 3);
  EXPECT_EQ(f.run.nonunique, 6);
  EXPECT_EQ(f.run.attempted, 6);
  const std::vector<std::string> lines = out.lines();
  ASSERT_EQ(lines.size(), 7u);
  const char* endings[] = {"{ a * }", "{ a * }", "{ * a }", "{ * * }", "{ * a }", "{ * * }"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(lines[static_cast<std::size_t>(i + 1)].rfind(std::string("    0)  0  1  2 >  ") + endings[i], 0), 0u)
        << lines[static_cast<std::size_t>(i + 1)];
  // The part on its own template part: 4 points, the missing template part costs its weight (W = 5);
  // with no part fitted both template parts cost theirs.
  ASSERT_EQ(f.ph().bins[4].size(), 2u);
  EXPECT_NEAR(f.ph().bins[4][0].score, 1.0 - 1.0 / 5.0, 1e-9);
  int exactThree = 0;
  for (const CfdMatch& m : f.ph().bins[3]) {
    if (m.dist2 > 1e-12) continue;  // a part laid on the wrong template part
    ++exactThree;
    EXPECT_NEAR(m.score, 1.0 - 2.0 / 5.0, 1e-9);
  }
  EXPECT_EQ(exactThree, 2);
}

// Fits that cannot be made are reported at verbosity 3 and yield nothing.
TEST(FitAssignment, AssignmentsWithoutAFitAreReported) {
  struct Case {
    const char* name;
    std::vector<CfdCenter> rows;
    std::vector<MolGroup> groups;
    std::vector<int> assignment;
    std::string message;
  };
  std::vector<CfdCenter> needsTwo = triangleRows();
  needsTwo.push_back(centerRow(kHpart, 0, 0, 0, 1, 1, 1, 2));
  needsTwo.push_back(centerRow(kHpart, 0, 0, 0, -1, 1, 1, 2));
  std::vector<CfdCenter> withOptional = triangleRows();
  withOptional[2].priority = 4;
  const std::vector<Case> cases = {
      {"owner lacks parts", needsTwo, {{kTriangle[0], {{0, 0, 1}}}, {kTriangle[1], {}}, {kTriangle[2], {}}},
       {0, 1, 2}, "    0)  0  1  2 >  : not enough empties for 1 template group\n"},
      {"two points of three", withOptional, groupsAt({kTriangle[0], kTriangle[1]}), {0, 1, -1},
       "    0)  0  1  2 >  Not enough centers to try fit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitFixture f(c.rows, 3);
    f.setMolecule(c.groups);
    f.ph().tryMirror = 1;
    f.assign(c.assignment);
    CaptureOutput out;
    ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
    EXPECT_EQ(f.run.attempted, 0);
    EXPECT_TRUE(f.kept().empty());
    EXPECT_NE(out.text().find(c.message), std::string::npos) << out.text();
  }
}

// The point count is taken over the centres and second-part points fitted, against the template's
// centres: a two-centre template with an excluded volume fits its two points, and two base points
// with a matched part make the three a larger template needs.
TEST(FitAssignment, PointCountIncludesSecondPartsAndIgnoresOtherRows) {
  {
    std::vector<CfdCenter> rows = {centerRow(6, 0, 0, 0, 0), centerRow(7, 1, 3, 0, 0),
                                   centerRow(kExcl, 5, 30, 0, 0)};
    FitFixture f(rows);
    f.setMolecule(groupsAt({{0, 0, 0}, {3, 0, 0}}), true);
    f.assign({0, 1});
    ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
    EXPECT_EQ(f.run.attempted, 1);
    ASSERT_EQ(f.ph().bins[2].size(), 1u);
    EXPECT_NEAR(f.ph().bins[2][0].score, 1.0, 1e-9);
  }
  {
    std::vector<CfdCenter> rows = triangleRows();
    rows[2].priority = 4;
    rows.push_back(centerRow(kHpart, 0, 0, 0, 1, 1, 1, 2));
    FitFixture f(rows);
    f.setMolecule({{kTriangle[0], {{0, 0, 1}}}, {kTriangle[1], {}}});
    f.assign({0, 1, -1});
    ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
    EXPECT_EQ(f.run.attempted, 1);
    ASSERT_EQ(f.ph().bins[3].size(), 1u);
    EXPECT_NEAR(f.ph().bins[3][0].score, 1.0 - 1.0 / 4.0, 1e-9);
  }
}

// The kept dist2 is the quadratic objective of the returned pose and the score 1 - saturating / W, in
// fit mode 1 (where alignCoords hands the quadratic value first) as in the other modes.
TEST(FitAssignment, ScoresAreSaturatingAndQuadraticWhateverTheFitMode) {
  const std::vector<Vec3> tmpl = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {2, 2, 2}};
  std::vector<CfdCenter> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(centerRow(6 + i, i, tmpl[i][0], tmpl[i][1], tmpl[i][2], 1.0 + 0.2 * i));
  std::vector<Vec3> off = tmpl;
  off[3] = {2.3, 1.8, 2.4};
  const std::vector<Vec3> molecule = quarterTurn()(off);
  for (int fitMode : {1, 2, 3}) {
    SCOPED_TRACE(fitMode);
    FitFixture f(rows);
    f.setMolecule(groupsAt(molecule));
    f.run.fitMode = fitMode;
    f.assign({0, 1, 2, 3});
    ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
    const std::vector<CfdMatch> kept = f.kept();
    ASSERT_EQ(kept.size(), 1u);
    const Objectives o = objectivesAt(kept[0], tmpl, molecule, {1.0, 1.2, 1.4, 1.6}, {1, 1, 1, 1});
    EXPECT_GT(o.quadratic, 0.01);
    EXPECT_NEAR(kept[0].dist2, o.quadratic, 1e-7 * (1 + o.quadratic));
    EXPECT_NEAR(kept[0].score, 1.0 - o.saturating / 4.0, 1e-7);
  }
}

// A match is kept while its matched count exceeds the best count minus keepLevels; a new best is
// always kept and raises the best. Matches outside the window are still scored.
TEST(FitAssignment, KeepWindowFollowsTheBestMatchedCount) {
  const std::vector<Vec3> tmpl = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {2, 2, 2}, {-2, 1, 3}, {1, -3, -1}};
  std::vector<CfdCenter> rows;
  for (int i = 0; i < 6; ++i) rows.push_back(centerRow(6 + i, i, tmpl[i][0], tmpl[i][1], tmpl[i][2]));
  const std::vector<Vec3> away = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {9, -7, 8}, {-8, 9, 7}, {7, 8, -9}};
  struct Case {
    int matched;
    bool kept;
    int best;
  };
  for (const Case c : {Case{3, false, 5}, Case{4, true, 5}, Case{6, true, 6}}) {
    // The plain enumeration scores every fit; the default one may skip a fit it proves will not be
    // kept, with the same bins and best count.
    for (const bool exhaustive : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.matched << (exhaustive ? " exhaustive" : " default"));
      std::vector<Vec3> mol = tmpl;
      for (int i = c.matched; i < 6; ++i)
        for (int k = 0; k < 3; ++k) mol[static_cast<std::size_t>(i)][k] += away[static_cast<std::size_t>(i)][k];
      FitFixture f(rows);
      f.setMolecule(groupsAt(quarterTurn()(mol)));
      f.ph().bestMatched = 5;
      f.run.exhaustive = exhaustive;
      f.assign({0, 1, 2, 3, 4, 5});
      ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
      if (exhaustive || c.kept) {
        EXPECT_EQ(f.run.scored, 1);
      }
      EXPECT_EQ(f.ph().bestMatched, c.best);
      EXPECT_EQ(f.ph().bins[static_cast<std::size_t>(c.matched)].size(), c.kept ? 1u : 0u);
    }
  }
}

// A bulk centre within 3 A of a group's second part and within 60 degrees of the direction from the
// group's centre to that part is a collision: the score drops by 0.25 and, without excluded-volume
// clashes, the collision count becomes the excluded-volume value.
TEST(FitAssignment, InternalCollisionLowersTheScore) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kHpart, 0, 0, 0, 1, 1, 1, 2));
  FitFixture f(rows, 2);
  // Bulk at 4.7 degrees off the part's direction (collides), at 90 degrees, and the group's own centre.
  f.setMolecule({{kTriangle[0], {{0, 0, 1}}}, {kTriangle[1], {}}, {kTriangle[2], {}}}, true,
                {{0.2, 0, 2.5}, {0, 1.5, 0}});
  f.ph().checkCollisions = 1;
  f.assign({0, 1, 2});
  CaptureOutput out;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  ASSERT_EQ(f.ph().bins[4].size(), 1u);
  const CfdMatch& m = f.ph().bins[4][0];
  EXPECT_NEAR(m.score, 0.75, 1e-9);
  EXPECT_EQ(m.exclVol, 1.0);
  const std::vector<std::string> lines = out.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "DEBUG: Pharmacaphore cannot have empties while CFD is checking for internal Collisions");
  EXPECT_NE(lines[2].find(" <1> [XXXX] "), std::string::npos) << lines[2];
}

// The DEBUG line of an owner fitted with collision counting goes out at every verbosity.
TEST(FitAssignment, CollisionDebugLineIgnoresVerbosity) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kHpart, 0, 0, 0, 1, 1, 1, 2));
  FitFixture f(rows, 0);
  f.setMolecule({{kTriangle[0], {{0, 0, 1}}}, {kTriangle[1], {}}, {kTriangle[2], {}}}, true);
  f.ph().checkCollisions = 1;
  f.assign({0, 1, 2});
  CaptureOutput out;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  EXPECT_EQ(out.text(), "DEBUG: Pharmacaphore cannot have empties while CFD is checking for internal Collisions\n");
}

// The bulk centres moved by the match's transform are counted against the excluded volumes: a centre
// 0.5 A from a volume of radius 1 clashes (0.5 < 1 + 1), one 2.5 A away does not.
TEST(FitAssignment, ExcludedVolumesCountTheMovedBulk) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kExcl, 7, 10, 0, 0, 1.0, 1, 2));
  rows.push_back(centerRow(kExcl, 8, 0, 10, 0, 1.0, 1, 2));
  const Motion move = quarterTurn();
  for (int mirror : {0, 1}) {
    SCOPED_TRACE(mirror);
    FitFixture f(rows);
    // In the template's frame: one bulk centre near each volume.
    std::vector<Vec3> mol = kTriangle;
    std::vector<Vec3> extra = {{10.5, 0, 0}, {0, 12.5, 0}};
    if (mirror) {
      for (Vec3& p : mol) p[0] = -p[0];
      for (Vec3& p : extra) p[0] = -p[0];
    }
    f.setMolecule(groupsAt(move(mol)), true, move(extra));
    f.ph().tryMirror = mirror;
    f.assign({0, 1, 2});
    ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
    const std::vector<CfdMatch> kept = f.kept();
    ASSERT_FALSE(kept.empty());
    bool seen = false;
    for (const CfdMatch& m : kept) {
      if (m.mirror != mirror || m.score < 1.0 - 1e-9) continue;
      seen = true;
      EXPECT_EQ(m.exclVol, 1.0);
    }
    EXPECT_TRUE(seen);
  }
}

// A must-match point that the first fit of mode 4 leaves unmatched gives "(no matches)"; nothing is
// kept and the matching goes on.
TEST(FitAssignment, UnmatchedMustFitPointYieldsNoMatch) {
  const std::vector<Vec3> tmpl = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {2, 2, 2}};
  std::vector<CfdCenter> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(centerRow(6 + i, i, tmpl[i][0], tmpl[i][1], tmpl[i][2], 1, 1, 1));
  std::vector<Vec3> mol = tmpl;
  mol[3] = {8, -6, 7};
  FitFixture f(rows, 3);
  f.setMolecule(groupsAt(mol));
  f.run.fitMode = 3;  // with must-fit points this becomes 4
  f.assign({0, 1, 2, 3}, "    0)  0  1  2  3 > ");
  CaptureOutput out;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  EXPECT_EQ(f.run.attempted, 1);
  EXPECT_EQ(f.run.scored, 0);
  EXPECT_TRUE(f.kept().empty());
  EXPECT_EQ(out.text(), "    0)  0  1  2  3 >  (no matches)\n");
}

// Second parts of priority MUST_FIT count as must-match points of the full fit even when the template
// has no MUST_FIT centre: a must-fit part left far from its partner gives no match, a matched one is kept.
TEST(FitAssignment, MustFitSecondPartsAreMustMatchPoints) {
  std::vector<CfdCenter> rows = {centerRow(6, 0, 0, 0, 0), centerRow(7, 1, 3, 0, 0), centerRow(8, 2, 0, 4, 0),
                                 centerRow(9, 3, 2, 2, 2), centerRow(kHpart, 0, 0, 0, 1.2, 1, 1, 1)};
  const std::vector<Vec3> base = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {2, 2, 2}};
  for (const bool far : {true, false}) {
    SCOPED_TRACE(far);
    FitFixture f(rows, 3);
    const Vec3 part = far ? Vec3{0, -4, -4} : Vec3{0, 0, 1.2};
    f.setMolecule({{base[0], {part}}, {base[1], {}}, {base[2], {}}, {base[3], {}}});
    f.assign({0, 1, 2, 3}, "    0)  0  1  2  3 > ");
    CaptureOutput out;
    ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
    EXPECT_EQ(f.run.attempted, 1);
    if (far) {
      EXPECT_TRUE(f.kept().empty());
      EXPECT_EQ(out.text(), "    0)  0  1  2  3 >  { a } (no matches)\n");
    } else {
      ASSERT_EQ(f.ph().bins[5].size(), 1u);
      EXPECT_NEAR(f.ph().bins[5][0].score, 1.0, 1e-9);
    }
  }
}

// With prefit on, base points that cannot reach the keep window even with every part matched end the
// pass before any part combination is fitted.
TEST(FitAssignment, PrefitRejectsBasePointsOutsideTheWindow) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kHpart, 0, 0, 0, 1, 1, 1, 2));
  FitFixture f(rows, 3);
  f.setMolecule({{kTriangle[0], {{0, 0, 1}}}, {kTriangle[1], {}}, {kTriangle[2], {}}});
  f.run.prefitBase = 1;
  f.ph().bestMatched = 7;  // 3 base + 1 part < 7 - 2
  f.assign({0, 1, 2});
  CaptureOutput out;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  EXPECT_EQ(f.run.attempted, 0);
  EXPECT_EQ(out.text(), "    0)  0  1  2 >  Base centers did not pass: 3 of 3 \n");

  f.ph().bestMatched = 6;  // 3 + 1 reaches 6 - 2
  out.clear();
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  EXPECT_EQ(f.run.attempted, 1);
}

// A total weight of 0 or less cannot be scored: the fit is not kept and no NaN reaches a match.
TEST(FitAssignment, NonPositiveTotalWeightIsNotScored) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kHpart, 0, 0, 0, 1, 1, -10.0, 2));
  FitFixture f(rows);
  f.setMolecule({{kTriangle[0], {{0, 0, 1}}}, {kTriangle[1], {}}, {kTriangle[2], {}}});
  f.assign({0, 1, 2});
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  EXPECT_EQ(f.run.attempted, 1);
  EXPECT_EQ(f.run.scored, 0);
  EXPECT_TRUE(f.kept().empty());
}

// Any other failure of alignCoords (here its search store) ends the matching with 10 and the message.
TEST(FitAssignment, AlignmentFailureIsReportedWithCode10) {
  const std::vector<Vec3> tmpl = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {2, 2, 2}};
  std::vector<CfdCenter> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(centerRow(6 + i, i, tmpl[i][0], tmpl[i][1], tmpl[i][2]));
  std::vector<Vec3> mol = tmpl;
  mol[1] = {9, 9, 9};  // the first fit leaves points unmatched, so the search runs
  FitFixture f(rows);
  f.setMolecule(groupsAt(mol));
  f.assign({0, 1, 2, 3});
  char errbuf[256] = "";
  f.run.errbuf = errbuf;
  int code = 0;
  {
    test::FailNthAllocation fail(0);
    code = fitAssignment(f.ph(), f.run);
    EXPECT_TRUE(fail.fired());
  }
  EXPECT_EQ(code, kFitAlignFailed);
  EXPECT_STREQ(errbuf, "Internal error in alignCoords 3");
  EXPECT_TRUE(f.kept().empty());
}

// The match table as the host receives it: the header once before the first row, with the first 64
// characters of the label dashed; each row's items as separate pieces.
TEST(FitAssignment, MatchTableHeaderAndRows) {
  std::vector<CfdCenter> rows = triangleRows();
  rows.push_back(centerRow(kExcl, 7, 30, 0, 0, 1.0, 1, 2));
  FitFixture f(rows, 2);
  f.setMolecule(groupsAt(kTriangle), true);
  f.ph().checkCollisions = 1;
  const std::string label = std::string(70, 'q').replace(10, 1, " ") + " > ";
  f.assign({0, 1, 2}, label);
  CaptureOutput out;
  ASSERT_EQ(fitAssignment(f.ph(), f.run), 0);
  std::string dashed = std::string(64, '-').replace(10, 1, " ") + "qqqqqq > ";
  const std::vector<std::string> want = {dashed + "  Score   S1      Dist^2   RMS    M",
                                         "    Excl Vol.",
                                         "\n",
                                         label + "   0.00 1.000        0.0   0.00   3",
                                         "       0.0000",
                                         " <0>",
                                         " [",
                                         "X",
                                         "X",
                                         "X",
                                         "] \n"};
  EXPECT_EQ(out.pieces(), want);
}

}  // namespace
}  // namespace corvin
