// The tetrahedral generator on methane: sign normalisation, the 24 operations of Td, and the room
// it needs in the list.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "corvin/symmetry.h"
#include "symmetry/operations/operation_list_fixture.h"
#include "symmetry/operations/operations.h"

namespace corvin::test::oplist {
namespace {

constexpr double kBond = 1.09;
constexpr double kTol = 1e-6;

// Methane with one C-H bond along +z and the second in the xz plane at negative x; the signs
// flip x and z of every atom, and inPlaneFirst lists the in-plane hydrogen before the one on z.
Molecule methane(double sx = 1, double sz = 1, bool inPlaneFirst = false) {
  Molecule m = molecule({6}, {0, 0, 0});
  std::vector<Vec3> bonds = methaneBonds();
  if (inPlaneFirst) std::swap(bonds[0], bonds[1]);
  for (const Vec3& b : bonds) {
    m.types.push_back(1);
    m.xyz.insert(m.xyz.end(), {sx * kBond * b[0], kBond * b[1], sz * kBond * b[2]});
  }
  return m;
}

struct Tetra {
  explicit Tetra(Molecule m, int start = 1) : molecule(std::move(m)), nop(start) {
    const int n = molecule.size();
    atmperm.assign(static_cast<std::size_t>(kMaxOps * n), -7);
    symops.assign(9 * kMaxOps, -7.0);
    // The places before `start` hold copies of the identity.
    for (int k = 0; k < start; ++k) {
      for (int a = 0; a < n; ++a) atmperm[static_cast<std::size_t>(k + kMaxOps * a)] = a + 1;
      for (int i = 0; i < 9; ++i) symops[static_cast<std::size_t>(9 * k + i)] = i % 4 == 0 ? 1 : 0;
    }
  }
  void run() {
    const int n = molecule.size();
    tetra_(&n, molecule.types.data(), molecule.xyz.data(), R.data(), &nop, atmperm.data(), symops.data(),
           &kTol);
  }
  Mat3 action(int k) const {
    Mat3 m{};
    for (int i = 0; i < 9; ++i)
      m[static_cast<std::size_t>(i)] = symops[static_cast<std::size_t>(9 * (k - 1) + i)];
    return transpose(m);
  }
  bool complete(int k) const {
    for (int a = 0; a < molecule.size(); ++a)
      if (atmperm[static_cast<std::size_t>((k - 1) + kMaxOps * a)] == 0) return false;
    return true;
  }
  Molecule molecule;
  int nop;
  std::vector<int> atmperm;
  std::vector<double> symops;
  Mat3 R = gk::identity3();
};

TEST(Tetrahedral, NormalisesSignsThenGivesTheTwentyFourOperationsOfTd) {
  buildTolerance(kTol);
  struct Case {
    std::string what;
    double sx, sz;
    bool inPlaneFirst;
  };
  // Listed first, the in-plane hydrogen of the last case is above the xy plane when the flip for the
  // hydrogen on -z comes: the flips by atoms leave it at +x, in the mirror image of the frame the
  // operations are built in, which a second flip of x mends.
  const std::vector<Case> cases = {
      {"standard", 1, 1, false},
      {"bond along -z", 1, -1, false},
      {"in-plane bond at +x below", -1, 1, false},
      {"both", -1, -1, false},
      {"bond along -z, in-plane hydrogen listed first", 1, -1, true},
      {"both, in-plane hydrogen listed first", -1, -1, true},
  };
  const std::vector<Mat3> td = gk::closure(tetrahedralGenerators());
  ASSERT_EQ(td.size(), 24u);
  for (const Case& c : cases) {
    const Molecule standard = methane(1, 1, c.inPlaneFirst);
    Tetra t(methane(c.sx, c.sz, c.inPlaneFirst));
    t.run();
    for (std::size_t i = 0; i < standard.xyz.size(); ++i)
      ASSERT_NEAR(t.molecule.xyz[i], standard.xyz[i], 1e-12) << c.what;
    // R turns input coordinates into the normalised ones: its rows flip with the axes.
    EXPECT_EQ(t.R, Mat3({c.sx, 0, 0, 0, 1, 0, 0, 0, c.sz})) << c.what;
    ASSERT_EQ(t.nop, 24) << c.what;
    std::vector<int> seen(24, 0);
    for (int k = 1; k <= 24; ++k) {
      EXPECT_TRUE(t.complete(k)) << c.what << " operation " << k;
      const int g = indexOf(td, t.action(k));
      ASSERT_GE(g, 0) << c.what << " operation " << k;
      EXPECT_EQ(seen[static_cast<std::size_t>(g)]++, 0);
    }
  }
}

TEST(Tetrahedral, NeedsTwentyNinePlaces) {
  buildTolerance(kTol);
  // Nineteen places taken: every candidate still has a place (the arrays hold exactly 48).
  Tetra room(methane(), 19);
  room.run();
  EXPECT_EQ(room.nop, 19 + 23);

  // Twenty taken: nothing changes, not even the sign normalisation.
  for (int start : {20, 48}) {
    const Molecule flipped = methane(-1, -1);
    Tetra full(flipped, start);
    const std::vector<double> symops = full.symops;
    const std::vector<int> atmperm = full.atmperm;
    full.run();
    EXPECT_EQ(full.nop, start);
    EXPECT_EQ(full.molecule.xyz, flipped.xyz);
    EXPECT_EQ(full.R, gk::identity3());
    EXPECT_EQ(full.symops, symops);
    EXPECT_EQ(full.atmperm, atmperm);
  }
  Tetra negative(methane(), -1);
  negative.run();
  EXPECT_EQ(negative.nop, -1);
}

}  // namespace
}  // namespace corvin::test::oplist
