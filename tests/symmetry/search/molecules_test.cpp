/*
 * Checks the molecule fixtures without running the symmetry search. One test compares each
 * molecule's atom counts with a table keyed by name, then checks pair distances and the centroid.
 * The other compares pair distances before and after the general placement, and relies on the
 * centroid starting at the origin.
 */
#include "support/molecules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace corvin {
namespace {

using test::Molecule;

double distance(const Molecule& m, int i, int j) {
  // Coordinates are packed as x, y, z per atom, counted from zero, so atom 2 starts at xyz[6].
  double s = 0;
  for (int k = 0; k < 3; ++k) s += std::pow(m.xyz[3 * i + k] - m.xyz[3 * j + k], 2);
  return std::sqrt(s);
}

std::map<int, int> formula(const Molecule& m) {
  std::map<int, int> f;
  // A type seen for the first time starts at zero; types 8, 1, 1 give {1: 2, 8: 1}.
  for (int t : m.types) ++f[t];
  return f;
}

TEST(MoleculeFixtures, FormulasSeparationAndCentroid) {
  const std::map<std::string, std::map<int, int>> formulas{
      {"water", {{8, 1}, {1, 2}}},
      {"ammonia", {{7, 1}, {1, 3}}},
      {"methane", {{6, 1}, {1, 4}}},
      {"ethylene", {{6, 2}, {1, 4}}},
      {"benzene", {{6, 6}, {1, 6}}},
      {"ethane, staggered", {{6, 2}, {1, 6}}},
      {"ethane, eclipsed", {{6, 2}, {1, 6}}},
      {"allene", {{6, 3}, {1, 4}}},
      {"trans-1,2-dichloroethylene", {{6, 2}, {1, 2}, {17, 2}}},
      {"orthocarbonic acid, S4", {{6, 1}, {8, 4}, {1, 4}}},
      {"meso-1,2-dichloro-1,2-difluoroethane, anti", {{6, 2}, {1, 2}, {9, 2}, {17, 2}}},
      {"carbon dioxide", {{6, 1}, {8, 2}}},
      {"hydrogen cyanide", {{1, 1}, {6, 1}, {7, 1}}},
      {"boron trifluoride", {{5, 1}, {9, 3}}},
      {"sulfur hexafluoride", {{16, 1}, {9, 6}}},
      {"cubane", {{6, 8}, {1, 8}}},
      {"ferrocene, eclipsed", {{26, 1}, {6, 10}, {1, 10}}},
      {"ferrocene, staggered", {{26, 1}, {6, 10}, {1, 10}}},
      {"dodecaborate B12H12(2-)", {{5, 12}, {1, 12}}},
  };
  const auto all = test::allMolecules();
  EXPECT_EQ(all.size(), formulas.size());
  for (const Molecule& m : all) {
    SCOPED_TRACE(m.name);
    // These two assertions stop the test before distance() could index past the coordinates or
    // at() could throw on an unlisted name.
    ASSERT_EQ(m.xyz.size(), 3 * m.types.size());
    ASSERT_TRUE(formulas.count(m.name));
    EXPECT_EQ(formula(m), formulas.at(m.name));
    // No two atoms closer than the shortest bond (an H-C bond): no duplicated or misplaced atom.
    for (int i = 0; i < m.atoms(); ++i)
      for (int j = 0; j < i; ++j) EXPECT_GT(distance(m, i, j), 0.95) << i << " " << j;
    for (double c : test::centroid(m)) EXPECT_NEAR(c, 0.0, 1e-12);
  }
}

TEST(MoleculeFixtures, PlacementIsRigidAndMovesTheCentroid) {
  const test::Placement p = test::generalPlacement();
  // Pair distances are the same after a reflection, so only the determinant of +1 rules out a
  // mirrored placement.
  EXPECT_NEAR(test::colmajor::determinant(p.rotation), 1.0, 1e-12);
  for (const Molecule& m : test::allMolecules()) {
    const Molecule moved = test::placedGenerally(m);
    for (int i = 0; i < m.atoms(); ++i)
      for (int j = 0; j < i; ++j) EXPECT_NEAR(distance(moved, i, j), distance(m, i, j), 1e-12);
    const test::colmajor::Vec3 c = test::centroid(moved);
    // A rotation leaves the origin fixed, so a molecule centred there ends with its centroid at
    // the shift.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], p.shift[k], 1e-12) << m.name;
    EXPECT_EQ(moved.types, m.types);
  }
}

}  // namespace
}  // namespace corvin
