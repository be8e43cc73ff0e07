// Registering single operations, the duplicate test, and the 48 places of a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "symmetry/operations/operation_list_fixture.h"
#include "symmetry/operations/operations.h"
#include "symmetry/partners/partner_checker.h"

namespace corvin::test::oplist {
namespace {

constexpr int kPlaces = kMaxOps;

struct Registry {
  explicit Registry(Molecule m, int nop = 1)
      : molecule(std::move(m)),
        nop(nop),
        atmperm(static_cast<std::size_t>(kPlaces * molecule.size()), -7),
        symops(9 * kPlaces, -7.0) {}
  void add(const Mat3& m) {
    const int n = molecule.size();
    chkatm_(&nop, m.data(), &n, molecule.types.data(), molecule.xyz.data(), atmperm.data(), symops.data());
  }
  int image(int k, int a) const { return atmperm[static_cast<std::size_t>((k - 1) + kPlaces * (a - 1))]; }
  Molecule molecule;
  int nop;
  std::vector<int> atmperm;
  std::vector<double> symops;
};

TEST(RegisterOperation, TakesTheFirstAtomOfEqualTypeAtTheImage) {
  buildTolerance(1e-6);
  // A bent triatomic in the xz plane, a second hydrogen stacked on the first image, and a
  // different atom there too: sigma(yz) sends hydrogen 2 to the first hydrogen at (-0.8, 0, -0.5)
  // and the type-2 atom onto a place where only a hydrogen sits.
  Registry r(
      molecule({8, 1, 1, 2, 1}, {0, 0, 0.1, 0.8, 0, -0.5, -0.8, 0, -0.5, -0.8, 0, -0.5, -0.8, 0, -0.5}));
  const Mat3 mirror = gk::reflection({1, 0, 0});
  r.add(mirror);
  ASSERT_EQ(r.nop, 2);
  const std::vector<int> expected = {1, 3, 2, 0, 2};
  for (int a = 1; a <= 5; ++a)
    EXPECT_EQ(r.image(2, a), expected[static_cast<std::size_t>(a - 1)]) << "atom " << a;
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(r.symops[static_cast<std::size_t>(9 + i)], mirror[static_cast<std::size_t>(i)]);
  EXPECT_EQ(r.symops[0], -7.0) << "place 1 untouched";
}

TEST(RegisterOperation, MatchesWithinTheToleranceOfTheLastBuild) {
  // Inversion of two equal atoms at (1, 0, 0) and (-1 - d, 0, 0): the images agree when
  // d <= tol/2 (|a| + |b| + 1), about 1.5 tol.
  struct Case {
    double tol, d;
    bool matched;
  };
  const std::vector<Case> cases = {{1e-4, 1e-4, true}, {1e-4, 2e-4, false}, {0, 0, true}, {0, 1e-12, false}};
  for (const Case& c : cases) {
    buildTolerance(c.tol);
    Registry r(molecule({6, 6}, {1, 0, 0, -1 - c.d, 0, 0}));
    r.add(gk::inversion());
    EXPECT_EQ(r.image(2, 1), c.matched ? 2 : 0) << "tol " << c.tol << " d " << c.d;
    EXPECT_EQ(r.image(2, 2), c.matched ? 1 : 0) << "tol " << c.tol << " d " << c.d;
  }
}

TEST(RegisterOperation, NoAtomsStillTakesAPlace) {
  Registry r(Molecule{}, 1);
  const Mat3 m = gk::reflection({0, 0, 1});
  r.add(m);
  EXPECT_EQ(r.nop, 2);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(r.symops[static_cast<std::size_t>(9 + i)], m[static_cast<std::size_t>(i)]);
}

TEST(RegisterOperation, FullOrNegativeListIsLeftAlone) {
  for (int nop : {kPlaces, kPlaces + 5, -1}) {
    Registry r(molecule({6, 6}, {1, 0, 0, -1, 0, 0}), nop);
    r.add(gk::inversion());
    EXPECT_EQ(r.nop, nop);
    for (double v : r.symops) ASSERT_EQ(v, -7.0) << "nop " << nop;
    for (int v : r.atmperm) ASSERT_EQ(v, -7) << "nop " << nop;
  }
}

TEST(DuplicateTest, ComparesPermutationColumnsOnly) {
  struct Case {
    std::string what;
    int natoms;
    std::vector<std::vector<int>> columns;  // columns 1..nop, one entry per atom
    int nop;
    int expected;
  };
  const std::vector<Case> cases = {
      {"a single operation", 2, {{1, 2}}, 1, -1},
      {"nothing registered", 2, {}, 0, -1},
      {"no atoms", 0, {{}, {}}, 2, 0},
      {"same as the identity", 3, {{1, 2, 3}, {2, 1, 3}, {1, 2, 3}}, 3, 0},
      {"same as a later earlier one", 3, {{1, 2, 3}, {2, 1, 3}, {2, 1, 3}}, 3, 0},
      {"differs in one atom", 3, {{1, 2, 3}, {2, 1, 3}, {2, 3, 1}}, 3, -1},
      {"empty like an earlier empty", 2, {{1, 2}, {0, 0}, {0, 0}}, 3, 0},
      {"empty unlike every earlier", 2, {{1, 2}, {0, 1}, {0, 0}}, 3, -1},
  };
  for (const Case& c : cases) {
    std::vector<int> atmperm(static_cast<std::size_t>(kPlaces * std::max(c.natoms, 1)), 0);
    for (std::size_t k = 0; k < c.columns.size(); ++k)
      for (std::size_t a = 0; a < c.columns[k].size(); ++a) atmperm[k + kPlaces * a] = c.columns[k][a];
    EXPECT_EQ(newop_(&c.nop, &c.natoms, atmperm.data()), c.expected) << c.what;
  }
}

TEST(DuplicateTest, PlaceBeyondTheListIsNeverNew) {
  const int natoms = 1, nop = kPlaces + 1;
  std::vector<int> atmperm(kPlaces, 1);
  atmperm[0] = 5;
  EXPECT_EQ(newop_(&nop, &natoms, atmperm.data()), 0);
}

TEST(ListCapacity, GroupsOverFortyEightOperationsAreRefused) {
  struct Case {
    const char* code;
    int n;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"DNH", 12, true},  {"DND", 12, true}, {"DNH", 13, false}, {"DND", 13, false}, {"DNH", 20, false},
      {"DND", 20, false}, {"CNV", 20, true}, {"CNH", 20, true},  {"S2N", 20, true},  {"DN ", 20, true},
      {"CN ", 20, true},  {"OH ", 4, true},  {"O  ", 4, true},   {"TD ", 3, true},   {"TH ", 2, true},
  };
  for (const Case& c : cases) EXPECT_EQ(operationListFits(c.code, c.n), c.fits) << c.code << c.n;

  // A D13h molecule: the builder writes the identity only and says the group does not fit. The
  // arrays hold exactly 48 places, so the sanitizer build sees any write past them.
  const double pi = kPi;
  for (const char* code : {"DNH", "DND"}) {
    for (int n = 13; n <= 20; ++n) {
      const auto group = gk::closure(
          {gk::rotation({0, 0, 1}, 2 * pi / n), gk::rotation({1, 0, 0}, pi), gk::reflection({0, 0, 1})});
      const BuiltList list = build(code, n, orbitMolecule(group));
      EXPECT_FALSE(list.fits) << code << n;
      ASSERT_EQ(list.nop, 1);
      EXPECT_EQ(list.stored(1), gk::identity3());
      for (int a = 1; a <= list.molecule.size(); ++a) ASSERT_EQ(list.image(1, a), a);
      for (std::size_t i = 9; i < list.symops.size(); ++i) ASSERT_EQ(list.symops[i], -7.0);
    }
  }
}

}  // namespace
}  // namespace corvin::test::oplist

namespace corvin {
namespace {

// A list that stops at its first column sending two atoms to one may leave that column unfinished,
// but only when every atom has a partner: a column that also misses a partner is an operation the
// list may still drop (the first mirror that fits), so it stands whole, as without the stop.
TEST(StoppingRegistration, StopsOnlyOnAWholeColumnThatSendsTwoAtomsToOne) {
  // Four atoms of one type on the x axis, and one of another type on it farther out.
  const std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 10, 0, 0};
  const std::vector<int> types = {1, 1, 1, 1, 2};
  const double squash[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};  // x -> (0, y, z): every atom onto the first
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    const char* what;
    int atoms;
    const double* map;
    bool stops;
  };
  const Case cases[] = {
      {"two atoms share one, every atom has one", 4, squash, true},
      {"two atoms share one, the last has none", 5, squash, false},
      {"a permutation", 5, identity, false},
  };
  for (const Case& c : cases) {
    PartnerChecker checker;
    const PartnerChecker::Registrar list(checker, c.atoms, types.data(), xyz.data(), 1e-4);
    std::vector<int> plain(static_cast<std::size_t>(c.atoms), -7), stopping(plain), marks(plain);
    list.lowestPartners(c.map, plain.data(), 1);
    EXPECT_EQ(list.lowestPartners(c.map, stopping.data(), 1, marks.data()), c.stops) << c.what;
    if (!c.stops) {
      EXPECT_EQ(stopping, plain) << c.what;
    }
  }
}

}  // namespace
}  // namespace corvin
