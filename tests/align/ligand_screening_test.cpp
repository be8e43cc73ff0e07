// Several molecules matched in turn against one template, as a host screening ligands does it:
// each must come out as on a fresh template, group numbers are only names, and the assign arrays
// map back to the template's rows by the position order the header documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "align/alignment_fixtures.h"
#include "corvin/pharm.h"
#include "pharm/pharm_record.h"
#include "support/capture.h"
#include "support/heap_hooks.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using namespace test::cfd;
using test::centerRow;
using test::Vec3;
using Rows = std::vector<CfdCenter>;

constexpr int kCarbon = 6;

struct Kept {
  double score = -1, dist2 = -1, exclVol = -1;
  int nMatched = -1, mirror = -1;
  std::array<double, 16> rot{};
  std::vector<int> assign;
  bool operator==(const Kept& o) const {
    return score == o.score && dist2 == o.dist2 && exclVol == o.exclVol && nMatched == o.nMatched &&
           mirror == o.mirror && rot == o.rot && assign == o.assign;
  }
};

// Everything a host can read back from one matching call: the result, the message and every
// kept match (also those past K).
struct Outcome {
  int rc = 99;
  int nMatches = -1;
  std::string message;
  std::vector<Kept> kept;
  bool operator==(const Outcome& o) const {
    return rc == o.rc && nMatches == o.nMatches && message == o.message && kept == o.kept;
  }
};

Outcome matchAll(Pharm* p, int templateRows, const Rows& mol, int mode, int collisions = 0, int mirror = 0) {
  Outcome out;
  char errbuf[256] = "x";
  out.rc = getCfdMatches(p, static_cast<int>(mol.size()), mol.data(), mode, collisions, mirror, &out.nMatches, errbuf);
  out.message = errbuf;
  for (int idx = 0;; ++idx) {
    Kept k;
    k.assign.assign(static_cast<std::size_t>(templateRows), -9);
    if (getAlignRotx3(p, idx, &k.score, &k.dist2, &k.nMatched, k.rot.data(), k.assign.data(), &k.exclVol,
                      &k.mirror) != 0)
      break;
    out.kept.push_back(k);
  }
  return out;
}

Outcome onFreshTemplate(const Rows& tmpl, const Rows& mol, int mode, int collisions = 0, int mirror = 0) {
  test::PharmPtr fresh = test::makePharm(tmpl);
  EXPECT_NE(fresh, nullptr);
  return matchAll(fresh.get(), static_cast<int>(tmpl.size()), mol, mode, collisions, mirror);
}

// The acceptor, donor and ring of a small template; the donor and acceptor must fit.
Rows threeCentreTemplate() {
  return {centerRow(kHBA, 0, 0.0, 0.0, 0.0, 1.0, 1.0, kMustFit), centerRow(kHBDCenter, 1, 4.0, 0.0, 0.0, 1.0, 1.0, kMustFit),
          centerRow(kArom, 2, 1.5, 3.5, 0.0, 1.2, 1.0, kNearFit)};
}

Rows ligand(std::array<int, 3> codes, const std::vector<Vec3>& xyz) {
  Rows rows;
  for (std::size_t i = 0; i < 3; ++i) rows.push_back(centerRow(codes[i], static_cast<int>(i), xyz[i][0], xyz[i][1], xyz[i][2]));
  return rows;
}

TEST(LigandScreening, EachLigandMatchesAsOnAFreshTemplate) {
  const Rows tmpl = threeCentreTemplate();
  const std::vector<Vec3> site = {{1.5, 3.5, 2.0}, {0.0, 0.0, 2.0}, {4.0, 0.0, 2.0}};  // the template 2 A up
  const Rows fitting = ligand({kArom, kHBA, kHBDCenter}, site);
  const Rows noRing = ligand({kCarbon, kHBA, kHBDCenter}, site);  // alone: code 8, no ring candidate
  const Rows swapped = ligand({kArom, kHBDCenter, kHBA}, site);    // donor and acceptor exchanged
  std::vector<Vec3> bent = site;
  bent[0][1] += 0.3;
  const Rows conformer = ligand({kArom, kHBA, kHBDCenter}, bent);

  struct Step {
    const char* what;
    const Rows* rows;
    int mode;
    bool reuses;  // same rows as the call before, same mode
  };
  const Step steps[] = {
      {"fitting ligand", &fitting, 0, false},   {"ligand without ring", &noRing, 0, false},
      {"donor and acceptor swapped", &swapped, 4, false}, {"fitting ligand again", &fitting, 4, false},
      {"its conformer", &conformer, 0, true},   {"check-only, ligand without ring", &noRing, 104, false},
      {"swapped, check-only then matching", &swapped, 100, false}, {"swapped again", &swapped, 4, true},
  };
  test::PharmPtr p = test::makePharm(tmpl);
  ASSERT_NE(p, nullptr);
  std::int64_t reuses = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Outcome inTurn = matchAll(p.get(), 3, *s.rows, s.mode);
    // A check-only call runs no matching, so the matches of the call before stay readable.
    if (s.mode >= 100) inTurn.kept.clear();
    EXPECT_EQ(inTurn, onFreshTemplate(tmpl, *s.rows, s.mode));
    if (s.reuses) ++reuses;
    EXPECT_EQ(p->setupReuses, reuses);
  }
  // What the fresh answers are: the ring-less ligand is refused, the swapped one fits worse.
  EXPECT_EQ(onFreshTemplate(tmpl, noRing, 0).rc, 8);
  const Outcome good = onFreshTemplate(tmpl, fitting, 0);
  const Outcome bad = onFreshTemplate(tmpl, swapped, 0);
  ASSERT_FALSE(good.kept.empty());
  ASSERT_FALSE(bad.kept.empty());
  EXPECT_NEAR(good.kept[0].score, 1.0, 1e-6);
  EXPECT_LT(bad.kept[0].score, 0.95) << bad.kept[0].score;
}

// The template of the allocation tests: hydrophobes, an acceptor with its lone pair, an optional
// acceptor; the molecule adds a close hydrophobe pair and a second part.
Rows richTemplate() {
  return {centerRow(kHphobe, 0, 0, 0, 0), centerRow(kHphobe, 1, 6, 0, 0), centerRow(kHBA, 2, 0, 5, 0),
          centerRow(kLonePair, 2, 0, 6, 0), centerRow(kHBA, 3, 5, 5, 0, 1, 1, kOkToMiss)};
}

// The molecule's rows with group g renamed to name(g).
template <typename Rename>
Rows richMolecule(Rename name) {
  Rows rows = {centerRow(kHphobeGeneral, 0, 0.1, 0, 0), centerRow(kHphobeGeneral, 1, 1, 0.2, 0),
               centerRow(kHphobeGeneral, 2, 6, 0, 0.1), centerRow(kHBA, 3, 0, 5, 0.2),
               centerRow(kLonePair, 3, 0, 6, 0),       centerRow(kHBA, 4, 5.2, 5, 0),
               centerRow(kCarbon, 5, 3, 3, 0)};
  for (CfdCenter& r : rows) r.group = name(r.group);
  return rows;
}

TEST(LigandScreening, GroupNumbersAreOnlyNames) {
  const Rows tmpl = richTemplate();
  test::CaptureOutput quiet;  // collision counting with second parts prints a DEBUG line
  const Outcome dense = onFreshTemplate(tmpl, richMolecule([](int g) { return g; }), 4, 1, 1);
  ASSERT_EQ(dense.rc, 0) << dense.message;
  ASSERT_GE(dense.nMatches, 1);

  struct Case {
    const char* what;
    int (*name)(int);
  };
  const Case cases[] = {
      {"from 1e7", [](int g) { return 10000000 + g; }},
      {"from 1e9", [](int g) { return 1000000000 + g; }},
      {"up to INT_MAX", [](int g) { return INT_MAX - g; }},
      {"sparse, descending", [](int g) { return 700000000 - 99991 * g; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::PharmPtr p = test::makePharm(tmpl);
    ASSERT_NE(p, nullptr);
    Outcome renamed;
    std::size_t bytes = 0;
    {
      test::CountAllocatedBytes count;
      renamed = matchAll(p.get(), static_cast<int>(tmpl.size()), richMolecule(c.name), 4, 1, 1);
      bytes = count.bytes();
    }
    // The same matches, each group under its new name.
    Outcome expected = dense;
    for (Kept& k : expected.kept)
      for (int& g : k.assign)
        if (g >= 0) g = c.name(g);
    EXPECT_EQ(renamed, expected);
    // The setup and the matching ask for kilobytes, not for tables indexed by group number.
    EXPECT_LT(bytes, 256u * 1024u);
  }
}

// The documented position order, computed from the rows alone: the main centres grouped into sets
// by code in the order the codes first appear; the sets exchange-sorted by key (999 when all of a
// set's centres are MUST_FIT, else their count), a later set taking the place of an earlier one
// whenever its key is greater; within a set of two or more, row order with every later MUST_FIT
// centre exchanged in turn into each place that does not hold one.
std::vector<int> positionRows(const Rows& rows) {
  auto isMain = [](const CfdCenter& c) {
    const unsigned code = static_cast<unsigned>(c.code);
    const bool secondPart = code == 0x80000002u || code == 0x80000040u || code == 0x80000042u ||
                            code == 0x80000080u || code == 0x80020000u || code == 0x80020042u;
    return c.priority != 5 && code != 0 && code != 0x80000000u && code != 0xC0000000u && !secondPart;
  };
  std::vector<int> codes;
  std::vector<std::vector<int>> sets;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (!isMain(rows[r])) continue;
    const auto found = std::find(codes.begin(), codes.end(), rows[r].code);
    if (found == codes.end()) {
      codes.push_back(rows[r].code);
      sets.push_back({r});
    } else {
      sets[static_cast<std::size_t>(found - codes.begin())].push_back(r);
    }
  }
  auto mustFit = [&](int r) { return rows[static_cast<std::size_t>(r)].priority == 1; };
  auto key = [&](const std::vector<int>& set) {
    const auto n = std::count_if(set.begin(), set.end(), mustFit);
    return n == static_cast<long>(set.size()) ? 999L : n;
  };
  for (std::size_t i = 0; i + 1 < sets.size(); ++i)
    for (std::size_t j = i + 1; j < sets.size(); ++j)
      if (key(sets[j]) > key(sets[i])) std::swap(sets[i], sets[j]);
  std::vector<int> order;
  for (std::vector<int>& set : sets) {
    for (std::size_t k = 0; k + 1 < set.size(); ++k) {
      if (mustFit(set[k])) continue;
      for (std::size_t l = k + 1; l < set.size(); ++l)
        if (mustFit(set[l])) std::swap(set[k], set[l]);
    }
    order.insert(order.end(), set.begin(), set.end());
  }
  return order;
}

TEST(LigandScreening, AssignMapsBackToTemplateRowsByThePositionOrder) {
  // Codes first seen: donor (key 1), cation (key 1), acceptor (key 2), ring (key 0); the exchange
  // sort gives acceptor, cation, donor, ring, and the MUST_FIT centres come first in their sets.
  const std::vector<std::pair<int, int>> kinds = {
      {kHBDCenter, kNearFit}, {kPos, kMustFit}, {kHBA, kNearFit}, {kArom, kNearFit}, {kHBA, kMustFit},
      {kHBDCenter, kMustFit}, {kHBA, kNearFit}, {kPos, kNearFit}, {kHBA, kMustFit}};
  std::vector<Vec3> xyz = test::chiralSet();
  xyz.push_back({-1.8, 1.9, -0.7});
  for (Vec3& v : xyz)
    for (double& c : v) c *= 2.5;
  Rows tmpl;
  for (std::size_t r = 0; r < kinds.size(); ++r)
    tmpl.push_back(centerRow(kinds[r].first, static_cast<int>(r), xyz[r][0], xyz[r][1], xyz[r][2], 1.0, 1.0,
                             kinds[r].second));
  tmpl.push_back(centerRow(kLonePair, 2, xyz[2][0], xyz[2][1], xyz[2][2] + 1.0));  // a second part: no position
  tmpl.push_back(centerRow(kExcl, 0, 30, 30, 30));                                // an excluded volume: none
  const std::vector<int> order = positionRows(tmpl);
  ASSERT_EQ(order, (std::vector<int>{8, 4, 6, 2, 1, 7, 5, 0, 3}));

  // The molecule: an exact copy of the centres, moved, in reverse row order, groups renamed.
  const test::Motion motion{test::turn({1, 2, 3}, 0.7), {4.0, -1.0, 2.0}};
  Rows mol;
  for (int r = static_cast<int>(kinds.size()) - 1; r >= 0; --r) {
    const Vec3 m = motion(xyz[static_cast<std::size_t>(r)]);
    mol.push_back(centerRow(kinds[static_cast<std::size_t>(r)].first, 100 + 3 * r, m[0], m[1], m[2]));
  }
  const Vec3 part = motion({xyz[2][0], xyz[2][1], xyz[2][2] + 1.0});
  mol.push_back(centerRow(kLonePair, 100 + 3 * 2, part[0], part[1], part[2]));
  test::PharmPtr p = test::makePharm(tmpl);
  ASSERT_NE(p, nullptr);
  const Outcome out = matchAll(p.get(), static_cast<int>(tmpl.size()), mol, 0);
  ASSERT_EQ(out.rc, 0) << out.message;
  ASSERT_GE(out.nMatches, 1);
  const Kept& best = out.kept[0];
  EXPECT_NEAR(best.score, 1.0, 1e-9);
  EXPECT_EQ(best.nMatched, 10);  // the nine centres and the lone pair
  for (std::size_t pos = 0; pos < order.size(); ++pos) {
    SCOPED_TRACE(pos);
    const CfdCenter& row = tmpl[static_cast<std::size_t>(order[pos])];
    const auto centre = std::find_if(mol.begin(), mol.end(), [&](const CfdCenter& c) { return c.group == best.assign[pos]; });
    ASSERT_NE(centre, mol.end());
    const Vec3 moved = test::applyRowVector(best.rot.data(), {centre->x, centre->y, centre->z});
    EXPECT_LT(std::hypot(moved[0] - row.x, moved[1] - row.y, moved[2] - row.z), 1e-6);
  }
  for (std::size_t e = order.size(); e < tmpl.size(); ++e) EXPECT_EQ(best.assign[e], -1);
}

}  // namespace
}  // namespace corvin
