// Matching through the exports alone: getPharm, getCfdMatches, getAlignRotx3, releasePharm.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "align/alignment_fixtures.h"
#include "corvin/pharm.h"
#include "support/capture.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using test::CaptureOutput;
using test::centerRow;
using test::Motion;
using test::Vec3;

constexpr int kHbaCenter = static_cast<int>(0x80000001u);
constexpr int kHbaPart = static_cast<int>(0x80000002u);
constexpr int kExcl = static_cast<int>(0xC0000000u);

const std::vector<Vec3> kTriangle = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}};

Motion quarterTurn() { return Motion{test::turn({0, 0, 1}, M_PI / 2), {1.0, 2.0, 3.0}}; }

std::vector<CfdCenter> templateRows(const std::vector<Vec3>& pts, int priority = 2) {
  std::vector<CfdCenter> rows;
  for (std::size_t i = 0; i < pts.size(); ++i)
    rows.push_back(centerRow(6 + static_cast<int>(i), static_cast<int>(i), pts[i][0], pts[i][1], pts[i][2], 1.0, 1.0,
                             priority));
  return rows;
}

// Molecule rows: only code, group and position count.
std::vector<CfdCenter> moleculeRows(const std::vector<Vec3>& pts) { return templateRows(pts, 0); }

struct Kept {
  int code = 99;
  double score = -1, dist2 = -1, exclVol = -1;
  int nMatched = -1, mirror = -1;
  std::array<double, 16> rot{};
  std::vector<int> assign;
};

Kept readMatch(const Pharm* p, int idx, int nRows) {
  Kept k;
  k.assign.assign(static_cast<std::size_t>(nRows), -9);
  k.code = getAlignRotx3(p, idx, &k.score, &k.dist2, &k.nMatched, k.rot.data(), k.assign.data(), &k.exclVol,
                         &k.mirror);
  return k;
}

struct Matching {
  int code = 99;
  int nMatches = -1;
  std::string errbuf;
};

Matching match(Pharm* p, const std::vector<CfdCenter>& mol, int mode = 0, int collisions = 0, int mirror = 0) {
  Matching m;
  char errbuf[256] = "x";
  m.code = getCfdMatches(p, static_cast<int>(mol.size()), mol.data(), mode, collisions, mirror, &m.nMatches, errbuf);
  m.errbuf = errbuf;
  return m;
}

void expectCarries(const Kept& k, std::vector<Vec3> molecule, const std::vector<Vec3>& onto, double tol) {
  for (std::size_t i = 0; i < onto.size(); ++i) {
    Vec3 x = molecule[i];
    if (k.mirror == 1) x[0] = -x[0];
    const Vec3 got = test::applyRowVector(k.rot.data(), x);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], onto[i][c], tol) << "point " << i << " axis " << c;
  }
}

// The template's three centres turned by a quarter turn and shifted are found exactly once.
TEST(MatchingEndToEnd, MovedCopyOfThreeCentres) {
  test::PharmPtr p = test::makePharm(templateRows(kTriangle));
  ASSERT_NE(p, nullptr);
  const std::vector<Vec3> molecule = quarterTurn()(kTriangle);
  const Matching m = match(p.get(), moleculeRows(molecule));
  ASSERT_EQ(m.code, 0) << m.errbuf;
  EXPECT_EQ(m.errbuf, "");
  ASSERT_EQ(m.nMatches, 1);
  const Kept k = readMatch(p.get(), 0, 3);
  ASSERT_EQ(k.code, 0);
  EXPECT_NEAR(k.score, 1.0, 1e-6);
  EXPECT_EQ(k.nMatched, 3);
  EXPECT_EQ(k.assign, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(k.mirror, 0);
  EXPECT_EQ(k.exclVol, 0.0);
  expectCarries(k, molecule, kTriangle, 1e-6);
  EXPECT_EQ(readMatch(p.get(), 1, 3).code, 1);
}

// An optional fourth centre that the molecule lacks costs its weight: 1 - 1/4.
TEST(MatchingEndToEnd, MissingOptionalCentre) {
  std::vector<CfdCenter> rows = templateRows({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 0, 5}});
  rows[3].priority = 4;
  test::PharmPtr p = test::makePharm(rows);
  ASSERT_NE(p, nullptr);
  const Matching m = match(p.get(), moleculeRows(quarterTurn()(kTriangle)));
  ASSERT_EQ(m.code, 0) << m.errbuf;
  ASSERT_EQ(m.nMatches, 1);
  const Kept k = readMatch(p.get(), 0, 4);
  EXPECT_NEAR(k.score, 0.75, 1e-6);
  EXPECT_EQ(k.nMatched, 3);
  EXPECT_EQ(k.assign, (std::vector<int>{0, 1, 2, -1}));
}

// A moved, slightly perturbed copy of a template whose first three centres lie within 0.1 A of a
// line. The single fit of mode 2 starts from their frame, turned far from the best pose about the
// near line; it must still find the 4-of-4 match with the score of the closed-form rigid fit (the
// quadratic fit of mode 2 is the weighted Kabsch fit), as the triplet search of mode 3 does.
TEST(MatchingEndToEnd, TemplateWithNearlyCollinearAnchorsIsMatchedBySingleFit) {
  const std::vector<Vec3> tmpl = {{-0.17, -0.30, -1.10}, {-0.17, 0.48, 0.58}, {-0.21, 1.34, 2.37}, {2.58, -0.92, -1.56}};
  const std::vector<Vec3> molecule = {{-0.49, 1.28, -0.85}, {0.58, 1.35, -2.18}, {2.20, 1.35, -3.73}, {-1.33, -1.55, -0.85}};
  // Centre 1 lies within 0.1 A of the line through centres 0 and 2.
  Vec3 along{}, off{};
  for (int k = 0; k < 3; ++k) along[k] = tmpl[2][k] - tmpl[0][k], off[k] = tmpl[1][k] - tmpl[0][k];
  const Vec3 cross{along[1] * off[2] - along[2] * off[1], along[2] * off[0] - along[0] * off[2],
                   along[0] * off[1] - along[1] * off[0]};
  ASSERT_LT(test::distance(cross, {0, 0, 0}) / test::distance(along, {0, 0, 0}), 0.1);

  // Closed form: radius 1 and weight 1 everywhere, so the weighted Kabsch fit is the plain one; the
  // score is 1 - S / 4 with S the saturating sum of that pose.
  const test::RigidFit fit = test::weightedKabsch(tmpl, molecule, std::vector<double>(4, 1.0));
  const std::vector<Vec3> placed = Motion{fit.rotation, fit.translation}(molecule);
  const double u = 0.36;
  double S = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double dd = std::pow(test::distance(placed[i], tmpl[i]), 2);
    ASSERT_LE(dd, 3 * u) << "centre " << i << " is matched in the closed-form pose";
    S += dd <= u ? dd / (3 * u) : 1 - u / dd + u * u / (3 * dd * dd);
  }
  const double closedScore = 1.0 - S / 4.0;

  test::PharmPtr p = test::makePharm(templateRows(tmpl));
  ASSERT_NE(p, nullptr);
  for (int mode : {2, 3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const Matching m = match(p.get(), moleculeRows(molecule), mode);
    ASSERT_EQ(m.code, 0) << m.errbuf;
    ASSERT_EQ(m.nMatches, 1);
    const Kept k = readMatch(p.get(), 0, 4);
    EXPECT_EQ(k.nMatched, 4);
    EXPECT_EQ(k.assign, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_NEAR(k.score, closedScore, 1e-6);
    expectCarries(k, molecule, placed, 1e-3);
  }
}

// A chiral template against its mirror image: with mirror on, the best match is the mirror fit, and its
// transform carries the molecule with x negated onto the template; without, no fit matches all four.
TEST(MatchingEndToEnd, MirrorImageOfAChiralTemplate) {
  const std::vector<Vec3> chiral = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {1, 1, 5}};
  std::vector<Vec3> image = chiral;
  for (Vec3& v : image) v[0] = -v[0];
  const std::vector<Vec3> molecule = quarterTurn()(image);
  for (int mirror : {0, 1}) {
    SCOPED_TRACE(mirror);
    test::PharmPtr p = test::makePharm(templateRows(chiral));
    const Matching m = match(p.get(), moleculeRows(molecule), 0, 0, mirror);
    ASSERT_EQ(m.code, 0) << m.errbuf;
    ASSERT_GE(m.nMatches, 1);
    const Kept best = readMatch(p.get(), 0, 4);
    if (mirror == 1) {
      EXPECT_EQ(best.mirror, 1);
      EXPECT_EQ(best.nMatched, 4);
      EXPECT_NEAR(best.score, 1.0, 1e-6);
      expectCarries(best, molecule, chiral, 1e-6);
    } else {
      EXPECT_EQ(best.mirror, 0);
      EXPECT_LT(best.nMatched, 4);
    }
  }
}

// Molecule centres that the matched pose puts inside excluded volumes give the clash count; second
// parts and excluded volumes together still fit (their rows do not count as points).
TEST(MatchingEndToEnd, ExcludedVolumesWithSecondParts) {
  std::vector<CfdCenter> rows = templateRows(kTriangle);
  rows[0].code = kHbaCenter;
  rows.push_back(centerRow(kHbaPart, 0, 0, 0, 1.2, 1.0, 1.0, 2));
  rows.push_back(centerRow(kExcl, 9, 6, 0, 0, 1.0, 1.0, 2));
  rows.push_back(centerRow(kExcl, 9, 0, 7, 0, 1.0, 1.0, 2));
  rows.push_back(centerRow(kExcl, 9, 20, 20, 20, 1.0, 1.0, 2));
  test::PharmPtr p = test::makePharm(rows);
  ASSERT_NE(p, nullptr);

  // In the template's frame: the three centres, the acceptor's part, and two bulk atoms (codes that fit
  // no set) at 0.5 A and 1.5 A from the first two volumes (both closer than 1 + 1).
  std::vector<Vec3> pts = {kTriangle[0], kTriangle[1], kTriangle[2], {0, 0, 1.2}, {6.5, 0, 0}, {0, 8.5, 0}};
  const std::vector<Vec3> moved = quarterTurn()(pts);
  std::vector<CfdCenter> mol = moleculeRows(moved);
  mol[0].code = kHbaCenter;
  mol[3].code = kHbaPart;
  mol[3].group = 0;
  mol[4].code = 17;
  mol[5].code = 35;
  const Matching m = match(p.get(), mol);
  ASSERT_EQ(m.code, 0) << m.errbuf;
  ASSERT_GE(m.nMatches, 1);
  const Kept k = readMatch(p.get(), 0, static_cast<int>(rows.size()));
  EXPECT_EQ(k.nMatched, 4);
  EXPECT_NEAR(k.score, 1.0, 1e-6);
  EXPECT_EQ(k.exclVol, 2.0);
  EXPECT_EQ(k.assign, (std::vector<int>{0, 1, 2, -1, -1, -1, -1}));
  expectCarries(k, moved, pts, 1e-6);
}

// What the host receives at verbosity 1 (the two summary lines) and 2 (the match table as well).
TEST(MatchingEndToEnd, SummaryAndMatchTable) {
  const std::vector<CfdCenter> mol = moleculeRows(quarterTurn()(kTriangle));
  {
    test::PharmPtr p = test::makePharm(templateRows(kTriangle), 1);
    CaptureOutput out;
    ASSERT_EQ(match(p.get(), mol).code, 0);
    const std::string text = out.text();
    const std::string summary = "\n  Attempted 1 of 1 possible matches. (1 nonunique)\n  Kept 1 of 1 matches.\n\n";
    ASSERT_GE(text.size(), summary.size());
    EXPECT_EQ(text.substr(text.size() - summary.size()), summary);
    EXPECT_EQ(text.find("Score"), std::string::npos);
  }
  {
    test::PharmPtr p = test::makePharm(templateRows(kTriangle), 2);
    CaptureOutput out;
    ASSERT_EQ(match(p.get(), mol).code, 0);
    const std::vector<std::string> lines = out.lines();
    const auto header = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.find("Score") != std::string::npos; });
    ASSERT_NE(header, lines.end());
    ASSERT_GE(lines.end() - header, 5);
    EXPECT_EQ(header[0], "    --  -  -  - -   Score   S1      Dist^2   RMS    M");
    EXPECT_EQ(header[1], "    0)  0  1  2 >    0.00 1.000        0.0   0.00   3 [XXX] ");
    EXPECT_EQ(header[2], "");
    EXPECT_EQ(header[3], "  Attempted 1 of 1 possible matches. (1 nonunique)");
    EXPECT_EQ(header[4], "  Kept 1 of 1 matches.");
  }
}

// Thousands of template, match and release cycles leave nothing behind (checked by the leak checker of
// the sanitizer build).
TEST(MatchingEndToEnd, RepeatedMatchAndReleaseCycles) {
  std::vector<CfdCenter> rows = templateRows({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 0, 5}});
  rows[0].code = kHbaCenter;
  rows.push_back(centerRow(kHbaPart, 0, 0, 0, 1.2, 1.0, 1.0, 4));
  rows.push_back(centerRow(kExcl, 9, 6, 0, 0, 1.0, 1.0, 2));
  std::vector<CfdCenter> mol = moleculeRows(quarterTurn()({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 0, 5}, {0, 0, 1.2}}));
  mol[0].code = kHbaCenter;
  mol[4].code = kHbaPart;
  mol[4].group = 0;
  CaptureOutput quiet;  // collision counting with second parts prints its DEBUG line at every verbosity
  for (int cycle = 0; cycle < 2000; ++cycle) {
    char errbuf[256];
    Pharm* p = getPharm(static_cast<int>(rows.size()), rows.data(), 0, errbuf);
    ASSERT_NE(p, nullptr) << errbuf;
    int n = 0;
    ASSERT_EQ(getCfdMatches(p, static_cast<int>(mol.size()), mol.data(), cycle % 5, cycle % 2, cycle % 3 == 0, &n,
                            errbuf),
              0)
        << errbuf;
    ASSERT_GE(n, 1);
    ASSERT_EQ(releasePharm(p), 0);
  }
}

}  // namespace
}  // namespace corvin
