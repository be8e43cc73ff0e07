#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "support/capture.h"
#include "support/group_kit.h"
#include "support/ladder_by_steps.h"
#include "support/molecules.h"
#include "support/symsearch_outputs.h"

namespace corvin {
namespace {

using test::CaptureOutput;
using test::Molecule;

using Search = test::SymsearchOutputs;

Search symsearch(const std::vector<double>& xyz, const std::vector<int>& types) {
  Search s;
  s.xyzA.assign(xyz.size(), -7.0);
  test::symsearchInto(static_cast<int>(types.size()), types.data(), xyz.data(), s);
  return s;
}

struct Exact {
  char grp[3];
  int norder = 0, nops = 0;
  std::vector<double> work, symops;
  std::vector<int> atmperm;
  double R[9];
};

Exact symtry(const Molecule& m, double tol = 1e-4) {
  Exact e;
  const int n = m.atoms(), on = 1;
  e.work.assign(m.xyz.size(), 0.0);
  e.symops.assign(9 * 48, 0.0);
  e.atmperm.assign(static_cast<std::size_t>(48 * n), -1);
  symtry_(&n, m.types.data(), m.xyz.data(), e.grp, &e.norder, e.work.data(), e.R, &e.nops, e.atmperm.data(),
          e.symops.data(), &tol, &on, &on, 3);
  return e;
}

// Every listed operation carries every atom onto its partner in the permutation table.
double worstImageError(const Exact& e, int natoms) {
  double worst = 0.0;
  for (int k = 0; k < e.nops; ++k) {
    const double* m = e.symops.data() + 9 * k;
    for (int i = 0; i < natoms; ++i) {
      const int j = e.atmperm[static_cast<std::size_t>(k + 48 * i)];
      if (j < 1 || j > natoms) return std::numeric_limits<double>::infinity();
      const double* x = e.work.data() + 3 * i;
      for (int c = 0; c < 3; ++c) {
        const double image = m[3 * c] * x[0] + m[3 * c + 1] * x[1] + m[3 * c + 2] * x[2];
        worst = std::max(worst, std::fabs(image - e.work[static_cast<std::size_t>(3 * (j - 1) + c)]));
      }
    }
  }
  return worst;
}

struct Expected {
  const char* display;
  int nops, nuniq, ndof;
};

// Operation counts, orbits and totally symmetric internal coordinates from the textbook groups.
const Expected kExpected[] = {
    {"C2v", 4, 2, 2},  {"C3v", 6, 2, 2},   {"Td ", 24, 2, 1},  {"D2h", 8, 2, 3},  {"D6h", 24, 2, 2},
    {"D3d", 12, 2, 3}, {"D3h", 12, 2, 3},  {"D2d", 8, 3, 3},   {"C2h", 4, 3, 5},  {"S4 ", 4, 3, 5},
    {"Ci ", 2, 4, 9},  {"Dih", 5, 2, 1},   {"Civ", 5, 3, 2},   {"D3h", 12, 2, 1}, {"Oh ", 48, 2, 1},
    {"Oh ", 48, 2, 2}, {"D5h", 20, 3, 4},  {"D5d", 20, 3, 4},  {"S10", 10, 4, 7},
};

TEST(SymmetrySearch, FixturesInAGeneralOrientation) {
  const auto molecules = test::allMolecules();
  ASSERT_EQ(molecules.size(), std::size(kExpected));
  for (std::size_t f = 0; f < molecules.size(); ++f) {
    const Molecule m = test::placedGenerally(molecules[f]);
    CaptureOutput quiet;
    const Search s = symsearch(m.xyz, m.types);
    EXPECT_STREQ(s.grp, kExpected[f].display) << m.name;
    EXPECT_EQ(s.nops, kExpected[f].nops) << m.name;
    EXPECT_EQ(s.nuniq, kExpected[f].nuniq) << m.name;
    EXPECT_EQ(s.ndof, kExpected[f].ndof) << m.name;

    const Exact e = symtry(m);
    EXPECT_EQ(e.nops, kExpected[f].nops) << m.name;
    EXPECT_LT(worstImageError(e, m.atoms()), 1e-6) << m.name;
    // work is R (xyz - centroid); R is orthogonal.
    const auto c = test::centroid(m);
    double worst = 0.0;
    for (int i = 0; i < m.atoms(); ++i) {
      for (int r = 0; r < 3; ++r) {
        double v = 0.0;
        for (int k = 0; k < 3; ++k) v += e.R[r + 3 * k] * (m.xyz[static_cast<std::size_t>(3 * i + k)] - c[static_cast<std::size_t>(k)]);
        worst = std::max(worst, std::fabs(v - e.work[static_cast<std::size_t>(3 * i + r)]));
      }
    }
    EXPECT_LT(worst, 1e-9) << m.name;
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        double d = 0.0;
        for (int k = 0; k < 3; ++k) d += e.R[k + 3 * a] * e.R[k + 3 * b];
        EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-12) << m.name;
      }
    }
  }
}

TEST(SymmetrySearch, IcosahedralGroupDefaultsWithTwoMessageLines) {
  CaptureOutput capture;
  const Exact e = symtry(test::placedGenerally(test::dodecaborate()));
  EXPECT_EQ(std::string(e.grp, 3), "S2N");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"  Problems finding IH", "  ...Defaulting to S2N"}));
  EXPECT_EQ(capture.pieces(), (std::vector<std::string>{"  Problems finding ", "IH\n", "  ...Defaulting to ", "S2N\n"}));
}

// Nitrogen above three hydrogens, the first hydrogen pushed 0.002 A along x, turned and shifted.
std::vector<double> distortedAmmonia() {
  const double pi = 3.14159265358979323846;
  std::vector<double> local = {0, 0, 0.38};
  for (int k = 0; k < 3; ++k) {
    const double a = 2 * pi * k / 3;
    local.insert(local.end(), {0.94 * std::cos(a), 0.94 * std::sin(a), -0.1});
  }
  local[3] += 0.002;
  Molecule m{"ammonia, distorted", local, {7, 1, 1, 1}, "CS ", 1};
  return test::placedGenerally(m).xyz;
}

TEST(SymmetrySearch, LadderFindsTheNearbyHigherGroup) {
  CaptureOutput capture;
  const Search s = symsearch(distortedAmmonia(), {7, 1, 1, 1});
  EXPECT_EQ(s.result, 1);
  EXPECT_STREQ(s.grp, "Cs ");
  EXPECT_EQ(s.nops, 2);
  EXPECT_EQ(s.nuniq, 3);
  EXPECT_EQ(s.ndof, 4);
  EXPECT_STREQ(s.grpA, "C3v");
  EXPECT_EQ(s.nopsA, 6);
  EXPECT_EQ(s.nuniqA, 2);
  EXPECT_EQ(s.ndofA, 2);
  EXPECT_NEAR(s.dev, 0.0056, 0.0003);
  EXPECT_NEAR(s.rms, 0.0028, 0.00015);
  EXPECT_NEAR(s.rms, s.dev / 2.0, 1e-15);
  EXPECT_TRUE(capture.pieces().empty());
  // Accepted at the 81st step (tolerance about 0.0052) in this orientation, as the ladder run step by
  // step finds it.
  const test::LadderResult steps = test::ladderBySteps(distortedAmmonia(), {7, 1, 1, 1});
  EXPECT_EQ(steps.step, 81);
  EXPECT_EQ(steps.grpA, "C3v");
  EXPECT_EQ(steps.dev, s.dev);
  EXPECT_EQ(steps.rms, s.rms);
  EXPECT_EQ(steps.xyzA, s.xyzA);
}

TEST(SymmetrySearch, SmallAndDegenerateInput) {
  CaptureOutput capture;
  // One atom: nothing but the initial values and the terminator of grpA.
  Search s = symsearch({0.3, 0.2, 0.1}, {6});
  EXPECT_EQ(s.result, 0);
  EXPECT_STREQ(s.grp, "C1 ");
  EXPECT_EQ(s.nops, 1);
  EXPECT_EQ(s.nuniq, 1);
  EXPECT_EQ(s.ndof, 0);
  EXPECT_EQ(s.grpA[3], '\0');
  EXPECT_EQ(s.grpA[0], '?');
  EXPECT_EQ(s.nopsA, -1);

  // A heteronuclear diatomic: Civ, and no step of the ladder finds anything higher.
  s = symsearch({0, 0, 0, 0.3, 0.4, 1.0}, {6, 8});
  EXPECT_EQ(s.result, 0);
  EXPECT_STREQ(s.grp, "Civ");
  EXPECT_EQ(s.nops, 5);
  EXPECT_EQ(s.nuniq, 2);
  EXPECT_EQ(s.ndof, 1);
  EXPECT_EQ(s.nopsA, 0);
  EXPECT_EQ(s.rms, -1);
  EXPECT_EQ(s.dev, -1);

  // No atoms, or a negative count: no search, no degrees of freedom.
  const std::vector<int> oneType{6};
  const std::vector<double> origin{0, 0, 0};
  for (int n : {0, -3}) {
    Search z;
    z.xyzA.assign(3, 0.0);
    EXPECT_EQ(test::symsearchInto(n, oneType.data(), origin.data(), z), 0);
    EXPECT_EQ(z.ndof, 0);
    EXPECT_EQ(z.nopsA, -1);
  }

  const double nan = std::numeric_limits<double>::quiet_NaN();
  s = symsearch({nan, 0, 0, 1, nan, 0, 0, 0, nan, 1, 1, 1}, {6, 6, 6, 6});
  EXPECT_TRUE(s.result == 0 || s.result == 1);
  s = symsearch(std::vector<double>(3 * 5, 0.25), {6, 6, 6, 6, 6});
  EXPECT_TRUE(s.result == 0 || s.result == 1);
  EXPECT_LE(s.nops, 48);
}

TEST(SymmetrySearch, GroupsBeyondFortyEightOperationsDefault) {
  // A planar ring of 40 atoms would be D20h with 80 operations at best.
  std::vector<double> xyz;
  std::vector<int> types(40, 6);
  for (int k = 0; k < 40; ++k) {
    const double a = 2 * 3.14159265358979323846 * k / 40;
    xyz.insert(xyz.end(), {5 * std::cos(a), 5 * std::sin(a), 0});
  }
  CaptureOutput capture;
  const Exact e = symtry({"ring", xyz, types, "", 1});
  EXPECT_LE(e.nops, 48);
  EXPECT_EQ(std::string(e.grp, 3), "CNV");
  EXPECT_LT(worstImageError(e, 40), 1e-6);
  ASSERT_GE(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[1], "  ...Defaulting to CNV");
  capture.clear();
  const Search s = symsearch(xyz, types);
  EXPECT_LE(s.nops, 48);
  EXPECT_LE(s.nopsA, 48);
}

// Noise of 1e-3 A breaks the symmetry at the starting tolerance; the ladder climbs back to a higher
// group. Its coordinates are regenerated from one representative per orbit, so they stay within the
// noise of the (centred) input.
TEST(SymmetrySearch, NoisyMoleculesClimbToAHigherGroup) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
  int climbed = 0;
  for (const Molecule& ideal : test::allMolecules()) {
    Molecule m = test::placedGenerally(ideal);
    for (double& x : m.xyz) x += noise(rng);
    CaptureOutput quiet;
    const Search s = symsearch(m.xyz, m.types);
    const Search exact = symsearch(ideal.xyz, ideal.types);
    EXPECT_LE(s.nops, exact.nops) << m.name;
    if (s.result != 1) continue;
    ++climbed;
    EXPECT_TRUE(s.nopsA > s.nops || s.nuniqA < s.nuniq || (s.ndofA > 0 && s.ndofA < s.ndof) ||
                s.grpA[1] == 'i')
        << m.name << ' ' << s.grpA;
    EXPECT_LE(s.nopsA, 48) << m.name;
    const auto c = test::centroid(m);
    for (int i = 0; i < m.atoms(); ++i) {
      double d2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        d2 += std::pow(s.xyzA[static_cast<std::size_t>(3 * i + k)] - (m.xyz[static_cast<std::size_t>(3 * i + k)] - c[static_cast<std::size_t>(k)]), 2);
      }
      EXPECT_LT(std::sqrt(d2), 0.05) << m.name << " atom " << i;
    }
  }
  EXPECT_GE(climbed, 10);
}

// A pyritohedral cluster whose first atom lies on a three-fold axis is found as "TH " with n 3,
// whose operations are not built: it falls back to S6.
TEST(SymmetrySearch, PyritohedralGroupDefaultsToS6) {
  using namespace test::groupkit;
  const auto th = closure({rotation(kZ, kPi), rotation({1, 1, 1}, 2 * kPi / 3), inversion()});
  ASSERT_EQ(th.size(), 24u);
  const auto cluster = orbitMolecule(th, {{6, {1.5, 1.5, 1.5}}, {1, {2.0, 0.7, 0.3}}});
  CaptureOutput capture;
  const Exact e = symtry({"pyritohedral cluster", cluster.xyz, cluster.types, "", 1});
  EXPECT_EQ(std::string(e.grp, 3), "S2N");
  EXPECT_EQ(e.norder, 3);
  EXPECT_EQ(e.nops, 6);
  EXPECT_LT(worstImageError(e, cluster.size()), 1e-6);
  EXPECT_EQ(capture.pieces(), (std::vector<std::string>{"  Problems finding ", "TH\n", "  ...Defaulting to ", "S2N\n"}));
}

// A chiral octahedral cluster: a general orbit of the 24 rotations plus atoms on the four-fold axes.
TEST(SymmetrySearch, RotationGroupKeepsItsRotationsAfterTheRemovalReport) {
  using namespace test::groupkit;
  const auto rotations = closure({rotation(kZ, kPi / 2), rotation({1, 1, 1}, 2 * kPi / 3)});
  ASSERT_EQ(rotations.size(), 24u);
  const auto cluster = orbitMolecule(rotations, {{6, {2.0, 0, 0}}, {1, {2.3, 0.9, 0.4}}});
  CaptureOutput capture;
  const Exact e = symtry({"chiral octahedral cluster", cluster.xyz, cluster.types, "", 1});
  EXPECT_EQ(std::string(e.grp, 3), "O  ");
  EXPECT_EQ(e.nops, 24);
  EXPECT_LT(worstImageError(e, cluster.size()), 1e-6);
  for (int k = 0; k < e.nops; ++k) {
    const double* m = e.symops.data() + 9 * k;
    const double det = m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
                       m[6] * (m[1] * m[5] - m[4] * m[2]);
    EXPECT_NEAR(det, 1.0, 1e-9) << k;  // rotations only
  }
  // The list for "O  " holds improper candidates too; every one of them leaves atoms without partners.
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " System has approximate symmetry Group: O ");
  const std::string head = " Problems determining equivalent atoms.  Removing ", tail = " operations. ";
  ASSERT_GT(lines[1].size(), head.size() + tail.size());
  EXPECT_EQ(lines[1].substr(0, head.size()), head);
  EXPECT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail);
  const int removed = std::stoi(lines[1].substr(head.size()));
  EXPECT_GT(removed, 0);
}

// ---------------------------------------------------------------------------------------------
// Higher groups: a whole group that holds the exact one.

// What symsearch_ hands back agrees with the ladder run step by step, and a higher group it returns is
// a whole group: as many operations as its code and order say, its permutations closed under
// products, holding every permutation of the exact group.
void expectWholeHigherGroup(const std::vector<double>& xyz, const std::vector<int>& types, const std::string& what) {
  SCOPED_TRACE(what);
  CaptureOutput quiet;
  const Search s = symsearch(xyz, types);
  const test::LadderResult steps = test::ladderBySteps(xyz, types);
  ASSERT_EQ(s.result, steps.result);
  EXPECT_EQ(s.grp, steps.grp);
  EXPECT_EQ(s.nops, steps.nops);
  if (s.result == 0) return;
  EXPECT_EQ(s.grpA, steps.grpA);
  EXPECT_EQ(s.nopsA, steps.nopsA);
  EXPECT_EQ(s.nuniqA, steps.nuniqA);
  EXPECT_EQ(s.ndofA, steps.ndofA);
  EXPECT_EQ(s.xyzA, steps.xyzA);
  EXPECT_EQ(s.dev, steps.dev);
  EXPECT_GE(s.ndofA, 0);
  if (steps.codeA[1] == 'I' && steps.codeA != "CI ") return;  // a linear molecule's list is no group
  const int n = static_cast<int>(types.size());
  std::vector<std::vector<int>> columns;
  for (int k = 0; k < s.nopsA; ++k) columns.push_back(test::column(steps.atmpermA, n, k));
  EXPECT_EQ(s.nopsA, test::wholeGroupOrder(steps.codeA, steps.norderA)) << steps.codeA << steps.norderA;
  const auto known = [&](const std::vector<int>& c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
  for (std::size_t a = 0; a < columns.size(); ++a) {
    for (std::size_t b = 0; b < columns.size(); ++b) {
      std::vector<int> product(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const int image = columns[b][static_cast<std::size_t>(i)];
        ASSERT_GE(image, 1);
        product[static_cast<std::size_t>(i)] = columns[a][static_cast<std::size_t>(image - 1)];
      }
      EXPECT_TRUE(known(product)) << "operations " << a + 1 << " after " << b + 1;
    }
  }
  for (int k = 0; k < s.nops; ++k) EXPECT_TRUE(known(test::column(steps.atmperm, n, k))) << "exact operation " << k + 1;
}

// A centre atom with four equal ligands at the corners of a regular tetrahedron (Td).
Molecule tetrahedral(const char* name, int centre, int ligand, double bond) {
  std::vector<double> xyz{0, 0, 0};
  for (const std::array<double, 3>& d : {std::array<double, 3>{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}) {
    for (double c : d) xyz.push_back(bond * c / std::sqrt(3.0));
  }
  return test::placedGenerally({name, xyz, {centre, ligand, ligand, ligand, ligand}, "TD ", 3});
}

TEST(SymmetrySearch, HigherGroupsAreWholeGroupsHoldingTheExactOne) {
  const std::vector<Molecule> special = {
      tetrahedral("CF4", 6, 9, 1.32), tetrahedral("CCl4", 6, 17, 1.77), tetrahedral("SiH4", 14, 1, 1.48),
      test::placedGenerally({"CHFClBr",
                             {0, 0, 0, 0.63, 0.63, 0.63, -0.78, -0.78, 0.78, 1.02, -1.02, -1.02, -1.12, 1.12, -1.12},
                             {6, 1, 9, 17, 35}, "C1 ", 1}),
  };
  for (const Molecule& m : special) expectWholeHigherGroup(m.xyz, m.types, m.name);
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
  for (const Molecule& ideal : test::allMolecules()) {
    Molecule m = test::placedGenerally(ideal);
    expectWholeHigherGroup(m.xyz, m.types, m.name);
    for (double& x : m.xyz) x += noise(rng);
    expectWholeHigherGroup(m.xyz, m.types, m.name + " with noise");
  }
}

// A cloud of atoms in random places: the wide windows of the late steps once gave a "C20" whose
// columns sent several atoms to one image, with a negative count of degrees of freedom.
TEST(SymmetrySearch, ARandomCloudGetsNoListThatIsNoGroup) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  std::vector<double> xyz;
  std::vector<int> types;
  for (int i = 0; i < 1000; ++i) {
    xyz.insert(xyz.end(), {coord(rng), coord(rng), coord(rng)});
    types.push_back(6 + i % 3);
  }
  CaptureOutput quiet;
  const Search s = symsearch(xyz, types);
  EXPECT_STREQ(s.grp, "C1 ");
  if (s.result == 1) {
    EXPECT_GE(s.ndofA, 0);
    EXPECT_LE(s.nuniqA, 1000);
  }
}

}  // namespace
}  // namespace corvin
