#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "align/distance_rules.h"
#include "align/molecule_setup.h"
#include "pharm/cfd_codes.h"
#include "pharm/pharm_record.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using namespace test::cfd;

using test::centerRow;
using test::makePharm;
using test::PharmPtr;


struct Point {
  double x, y, z;
};

// A template of HBA centres of radius 0.1 (windows of +-0.21 around each distance).
PharmPtr tightTemplate(const std::vector<Point>& at, const std::vector<int>& priorities) {
  std::vector<CfdCenter> rows;
  for (std::size_t i = 0; i < at.size(); ++i)
    rows.push_back(centerRow(kHBA, static_cast<int>(i), at[i].x, at[i].y, at[i].z, 0.1, 1.0, priorities[i]));
  return makePharm(rows);
}

// Sets up the molecule (one HBA per point, group = row) and places candidate i at position i,
// every position marked for testing.
void placeMolecule(Pharm& p, const std::vector<Point>& mol) {
  std::vector<CfdCenter> rows;
  for (std::size_t i = 0; i < mol.size(); ++i)
    rows.push_back(centerRow(kHBA, static_cast<int>(i), mol[i].x, mol[i].y, mol[i].z));
  char errbuf[256];
  ASSERT_EQ(buildMoleculeSetup(p, static_cast<int>(rows.size()), rows.data(), errbuf), 0) << errbuf;
  ASSERT_EQ(loadMoleculePositions(p, static_cast<int>(rows.size()), rows.data(), errbuf), 0) << errbuf;
  for (int i = 0; i < p.nCenters; ++i) p.digits[static_cast<std::size_t>(i)] = i;
  std::fill(p.ruleFlags.begin(), p.ruleFlags.end(), 'x');
  std::fill(p.violations.begin(), p.violations.end(), 0);
}

// A 3-4-5 right triangle.
const std::vector<Point> kTriangle = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};

TEST(DistanceRules, GreedyRemovalDropsTheMostConflictingPositions) {
  struct Case {
    const char* what;
    std::vector<Point> molecule;
    std::vector<int> priorities;
    int dropped;
    int mustViolations;
  };
  const std::vector<int> near(3, kNearFit), must(3, kMustFit);
  const Case cases[] = {
      {"same triangle", kTriangle, near, 0, 0},
      // Pairs (0,1), (0,2) and (1,2) all violate: every position counts 2, position 0 goes first,
      // then (1,2) is left and position 1 goes.
      {"every pair broken", {{0, 0, 0}, {1, 0, 0}, {20, 0, 0}}, near, 2, 0},
      {"every pair broken, all must-fit", {{0, 0, 0}, {1, 0, 0}, {20, 0, 0}}, must, 2, 3},
      // (0,1) and (1,2) broken: position 1 alone takes both.
      {"one position astray", {{0, 0, 0}, {10, 0, 0}, {0, 3, 0}}, near, 1, 0},
      {"one position astray, all must-fit", {{0, 0, 0}, {10, 0, 0}, {0, 3, 0}}, must, 1, 2},
      // Only (0,1) broken: both count 1 and the lower index is dropped.
      {"one pair broken", {{0, 0, 0}, {0, 8, 0}, {0, 3, 0}}, near, 1, 0},
      {"one pair broken, one must-fit pair", {{0, 0, 0}, {0, 8, 0}, {0, 3, 0}}, {kMustFit, kMustFit, kNearFit}, 1, 1},
      {"must-fit pair intact", {{0, 0, 0}, {4, 0, 0}, {10, 10, 0}}, {kMustFit, kMustFit, kNearFit}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = tightTemplate(kTriangle, c.priorities);
    ASSERT_TRUE(p);
    placeMolecule(*p, c.molecule);
    std::int32_t mustViolations = -7;
    EXPECT_EQ(checkDistanceRules(*p, &mustViolations), c.dropped);
    EXPECT_EQ(mustViolations, c.mustViolations);
    EXPECT_EQ(checkDistanceRules(*p, nullptr), c.dropped);
  }
}

TEST(DistanceRules, ABoundDistanceIsInsideTheWindow) {
  // Radii 0.5 at 4 A: window 2.95 .. 5.05.
  auto p = makePharm({centerRow(kHBA, 0, 0, 0, 0, 0.5), centerRow(kHBA, 1, 4, 0, 0, 0.5)});
  ASSERT_TRUE(p);
  const double low = p->distMin[1], high = p->distMax[1];
  EXPECT_NEAR(low, 2.95, 1e-12);
  EXPECT_NEAR(high, 5.05, 1e-12);
  const struct {
    double d;
    int dropped;
  } cases[] = {{low, 0}, {high, 0}, {4.0, 0}, {std::nextafter(high, 10.0), 1}, {std::nextafter(low, 0.0), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    placeMolecule(*p, {{0, 0, 0}, {c.d, 0, 0}});
    EXPECT_EQ(checkDistanceRules(*p, nullptr), c.dropped);
  }
}

TEST(DistanceRules, AnEmptyPositionBreaksNoWindow) {
  std::vector<CfdCenter> rows;
  for (std::size_t i = 0; i < kTriangle.size(); ++i)
    rows.push_back(centerRow(kHBA, static_cast<int>(i), kTriangle[i].x, kTriangle[i].y, kTriangle[i].z, 0.1, 1.0,
                             i == 2 ? kOkToMiss : kNearFit));
  auto p = makePharm(rows);
  ASSERT_TRUE(p);
  // Two molecule centres at the right distance; candidates are g0, g1 and the set's empty.
  placeMolecule(*p, {{0, 0, 0}, {4, 0, 0}});
  ASSERT_EQ(p->candCount[0], 3);
  EXPECT_EQ(checkDistanceRules(*p, nullptr), 0);
}

TEST(DistanceRules, OnlyMarkedPositionsAreRetested) {
  auto p = tightTemplate(kTriangle, std::vector<int>(3, kNearFit));
  ASSERT_TRUE(p);
  placeMolecule(*p, kTriangle);
  EXPECT_EQ(checkDistanceRules(*p, nullptr), 0);
  // Move the group at position 1 far away without marking it: the cached pairs stand.
  std::fill(p->ruleFlags.begin(), p->ruleFlags.end(), 0);
  p->slots[1].xyz = {10, 0, 0};
  EXPECT_EQ(checkDistanceRules(*p, nullptr), 0);
  p->ruleFlags[1] = 'x';
  EXPECT_EQ(checkDistanceRules(*p, nullptr), 1);
}

}  // namespace
}  // namespace corvin
