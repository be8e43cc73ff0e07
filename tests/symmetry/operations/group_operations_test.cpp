// The operation lists of the point groups, checked against groups the test builds itself from
// generators: the right elements, each once, closed under products, in the fixed order, with
// permutation columns that follow the geometry and compose like the operations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "symmetry/operations/operation_list_fixture.h"

namespace corvin::test::oplist {
namespace {

// A class of an orthogonal matrix: determinant and trace (E 3, C2 -1, C3 0, sigma 1 with det -1,
// S4 -1, inversion -3).
using Class = std::pair<int, int>;
const Class E{1, 3}, C2{1, -1}, C3{1, 0}, I{-1, -3}, SG{-1, 1}, S4{-1, -1};

std::vector<Class> repeat(const std::vector<Class>& block, int times) {
  std::vector<Class> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), block.begin(), block.end());
  return all;
}
std::vector<Class> join(std::vector<std::vector<Class>> parts) {
  std::vector<Class> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct GroupCase {
  std::string code;
  int n;
  int order;  // the group's order from group theory
  std::function<std::vector<Mat3>(int)> generators;
  std::vector<Mat3> positions;  // the expected action (x' = A x) of each position, when spelled out
  std::vector<Class> classes;   // the expected class of each position, when spelled out
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << '"' << c.code << "\" n=" << c.n; }

std::string caseName(const testing::TestParamInfo<GroupCase>& info) {
  std::string name = info.param.code + std::to_string(info.param.n);
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

const std::array<Vec3, 3> kAxes = {kX, kY, kZ};
// The two face diagonals across each axis (component along the axis zero), in list order.
const std::array<std::array<Vec3, 2>, 3> kFaceDiagonals = {
    {{{{0, 1, 1}, {0, -1, 1}}}, {{{1, 0, 1}, {-1, 0, 1}}}, {{{1, 1, 0}, {-1, 1, 0}}}}};

// Per body diagonal u (1,1,1), (1,1,-1), (1,-1,1), (1,-1,-1): the two turns by 2pi/3 about it,
// between the improper turns by pi/3 of the groups with inversion. Each stored turn by +t acts
// as the turn by -t.
std::vector<Mat3> bodyDiagonalMembers(bool withInversion) {
  std::vector<Mat3> members;
  for (const Vec3& u : std::vector<Vec3>{{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}}) {
    if (withInversion) members.push_back(gk::improper(u, -kPi / 3));
    members.push_back(gk::rotation(u, -2 * kPi / 3));
    members.push_back(gk::rotation(u, -4 * kPi / 3));
    if (withInversion) members.push_back(gk::improper(u, -5 * kPi / 3));
  }
  return members;
}

// "TH ": E, i, per axis the half turn and the plane perpendicular to it, then the body diagonals.
std::vector<Mat3> pyritohedralMembers() {
  std::vector<Mat3> members = {gk::identity3(), gk::inversion()};
  for (const Vec3& e : kAxes) {
    members.push_back(gk::rotation(e, kPi));
    members.push_back(gk::reflection(e));
  }
  for (const Mat3& m : bodyDiagonalMembers(true)) members.push_back(m);
  return members;
}

// "OH ": E, i, per axis N the quarter turn, its S4, the half turn, the three-quarter turn, its
// S4, the plane perpendicular to N, the half turns about the two face diagonals across N (their
// component along N zero) and the two diagonal planes through N; then the body diagonals.
std::vector<Mat3> octahedralMembers() {
  std::vector<Mat3> members = {gk::identity3(), gk::inversion()};
  for (std::size_t n = 0; n < 3; ++n) {
    const Vec3& e = kAxes[n];
    const Vec3& next = kAxes[(n + 1) % 3];
    members.push_back(gk::rotation(e, -kPi / 2));
    members.push_back(gk::improper(e, -kPi / 2));
    members.push_back(gk::rotation(e, kPi));
    members.push_back(gk::rotation(e, -3 * kPi / 2));
    members.push_back(gk::improper(e, -3 * kPi / 2));
    members.push_back(gk::reflection(e));
    members.push_back(gk::rotation(kFaceDiagonals[n][0], kPi));
    members.push_back(gk::rotation(kFaceDiagonals[n][1], kPi));
    members.push_back(gk::reflection(gk::apply(gk::rotation(e, -kPi / 4), next)));
    members.push_back(gk::reflection(gk::apply(gk::rotation(e, kPi / 4), next)));
  }
  for (const Mat3& m : bodyDiagonalMembers(true)) members.push_back(m);
  return members;
}

std::vector<GroupCase> groupCases() {
  const auto cn = [](int n) { return std::vector<Mat3>{gk::rotation(kZ, 2 * kPi / n)}; };
  const auto cnv = [](int n) { return std::vector<Mat3>{gk::rotation(kZ, 2 * kPi / n), gk::reflection(kY)}; };
  const auto cnh = [](int n) { return std::vector<Mat3>{gk::rotation(kZ, 2 * kPi / n), gk::reflection(kZ)}; };
  const auto s2n = [](int n) { return std::vector<Mat3>{gk::improper(kZ, kPi / n)}; };
  const auto dn = [](int n) {
    return std::vector<Mat3>{gk::rotation(kZ, 2 * kPi / n), gk::rotation(kX, kPi)};
  };
  const auto dnh = [](int n) {
    return std::vector<Mat3>{gk::rotation(kZ, 2 * kPi / n), gk::rotation(kX, kPi), gk::reflection(kZ)};
  };
  const auto dnd = [](int n) {
    return std::vector<Mat3>{gk::rotation(kZ, 2 * kPi / n), gk::rotation(kX, kPi), gk::improper(kZ, kPi / n)};
  };
  const auto td = [](int) { return tetrahedralGenerators(); };
  const auto th = [](int) {
    return std::vector<Mat3>{gk::rotation(kZ, kPi), gk::rotation(kX, kPi),
                             gk::rotation({1, 1, 1}, 2 * kPi / 3), gk::inversion()};
  };
  const auto oh = [](int) {
    return std::vector<Mat3>{gk::rotation(kZ, kPi / 2), gk::rotation(kX, kPi / 2), gk::inversion()};
  };
  const Mat3 e = gk::identity3();
  const auto z = [](double t) { return gk::rotation(kZ, t); };
  const auto sz = [](double t) { return gk::improper(kZ, t); };
  const auto halfTurn = [](double t) { return gk::rotation({std::cos(t), std::sin(t), 0}, kPi); };

  return {
      {"CS ", 1, 2, [](int) { return std::vector<Mat3>{gk::reflection(kY)}; }, {e, gk::reflection(kY)}, {}},
      {"CI ", 1, 2, [](int) { return std::vector<Mat3>{gk::inversion()}; }, {e, gk::inversion()}, {}},
      {"CN ", 1, 1, cn, {e}, {}},
      {"CN ", 2, 2, cn, {}, {}},
      {"CN ", 5, 5, cn, {e, z(-2 * kPi / 5), z(-4 * kPi / 5), z(-6 * kPi / 5), z(-8 * kPi / 5)}, {}},
      {"CN ", 6, 6, cn, {}, {}},
      {"CNV", 2, 4, cnv, {e, z(kPi), verticalMirror(kPi / 2), verticalMirror(kPi)}, {}},
      {"CNV",
       3,
       6,
       cnv,
       {e, z(-2 * kPi / 3), z(-4 * kPi / 3), verticalMirror(kPi / 3), verticalMirror(2 * kPi / 3),
        verticalMirror(kPi)},
       {E, C3, C3, SG, SG, SG}},
      {"CNV", 6, 12, cnv, {}, {}},
      {"CNH", 2, 4, cnh, {e, z(kPi), gk::reflection(kZ), gk::inversion()}, {}},
      {"CNH",
       3,
       6,
       cnh,
       {e, z(-2 * kPi / 3), z(-4 * kPi / 3), gk::reflection(kZ), sz(-2 * kPi / 3), sz(-4 * kPi / 3)},
       {}},
      {"CNH", 4, 8, cnh, {}, {}},
      {"S2N", 2, 4, s2n, {e, z(kPi), sz(-kPi / 2), sz(-3 * kPi / 2)}, {}},
      {"S2N",
       3,
       6,
       s2n,
       {e, z(-2 * kPi / 3), z(-4 * kPi / 3), sz(-kPi / 3), gk::inversion(), sz(-5 * kPi / 3)},
       {}},
      {"S2N", 4, 8, s2n, {}, {}},
      {"DN ", 1, 2, dn, {e, gk::rotation(kX, kPi)}, {}},
      {"DN ",
       3,
       6,
       dn,
       {e, z(-2 * kPi / 3), z(-4 * kPi / 3), halfTurn(kPi / 3), halfTurn(2 * kPi / 3), gk::rotation(kX, kPi)},
       {}},
      {"DN ", 5, 10, dn, {}, {}},
      {"DNH",
       2,
       8,
       dnh,
       {e, z(kPi), gk::rotation(kY, kPi), gk::rotation(kX, kPi), gk::reflection(kX), gk::reflection(kY),
        gk::reflection(kZ), gk::inversion()},
       {E, C2, C2, C2, SG, SG, SG, I}},
      {"DNH", 3, 12, dnh, {}, {}},
      {"DNH", 6, 24, dnh, {}, {}},
      {"DNH", 12, 48, dnh, {}, {}},
      {"DND",
       2,
       8,
       dnd,
       {e, z(kPi), gk::rotation(kY, kPi), gk::rotation(kX, kPi), verticalMirror(3 * kPi / 4),
        verticalMirror(5 * kPi / 4), sz(-kPi / 2), sz(-3 * kPi / 2)},
       {}},
      {"DND",
       3,
       12,
       dnd,
       {e, z(-2 * kPi / 3), z(-4 * kPi / 3), halfTurn(kPi / 3), halfTurn(2 * kPi / 3), gk::rotation(kX, kPi),
        verticalMirror(kPi / 2), verticalMirror(5 * kPi / 6), verticalMirror(7 * kPi / 6), sz(-kPi / 3),
        gk::inversion(), sz(-5 * kPi / 3)},
       {}},
      {"DND", 4, 16, dnd, {}, {}},
      {"DND", 12, 48, dnd, {}, {}},
      {"TD ",
       3,
       24,
       td,
       {},
       join({{E, C3, C3, SG, SG, SG, C3, C3, SG, SG, C3, C3, SG, C3, C3}, repeat({C2, S4, S4}, 3)})},
      {"TH ", 2, 24, th, pyritohedralMembers(), {}},
      {"OH ", 4, 48, oh, octahedralMembers(), {}},
  };
}

std::vector<GroupCase> spelledOutCases() {
  std::vector<GroupCase> spelled;
  for (const GroupCase& c : groupCases())
    if (!c.positions.empty() || !c.classes.empty()) spelled.push_back(c);
  return spelled;
}

class GroupList : public testing::TestWithParam<GroupCase> {};
class GroupListOrder : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupList, IsTheWholeGroupWithConsistentPermutations) {
  const GroupCase& c = GetParam();
  const std::vector<Mat3> group = gk::closure(c.generators(c.n));
  ASSERT_EQ(static_cast<int>(group.size()), c.order) << "the test's own generators";
  const BuiltList list = build(c.code.c_str(), c.n, orbitMolecule(group));
  ASSERT_TRUE(list.fits);
  ASSERT_EQ(list.nop, c.order);

  // Position 1 is the exact identity; every position is a distinct element of the group.
  EXPECT_EQ(list.stored(1), gk::identity3());
  std::vector<int> seen(group.size(), 0);
  for (int k = 1; k <= list.nop; ++k) {
    const int g = indexOf(group, list.action(k));
    ASSERT_GE(g, 0) << "position " << k << " is no element of the group";
    EXPECT_EQ(seen[static_cast<std::size_t>(g)]++, 0) << "position " << k << " repeats an element";
  }

  // Each column sends every atom to the atom of equal type at its image.
  const Molecule& mol = list.molecule;
  for (int k = 1; k <= list.nop; ++k)
    for (int a = 1; a <= mol.size(); ++a) {
      const int b = list.image(k, a);
      ASSERT_GE(b, 1) << "operation " << k << " atom " << a;
      const Vec3 to = gk::apply(list.action(k), position(mol, a));
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(to[j], mol.xyz[static_cast<std::size_t>(3 * (b - 1) + j)], 1e-9);
      EXPECT_EQ(mol.types[static_cast<std::size_t>(a - 1)], mol.types[static_cast<std::size_t>(b - 1)]);
    }

  // Closed under products, and the permutation of a product is the composition: the stored product
  // M_i M_j acts as M_j^T M_i^T, first operation i, then operation j.
  std::vector<Mat3> stored;
  for (int k = 1; k <= list.nop; ++k) stored.push_back(list.stored(k));
  for (int i = 1; i <= list.nop; ++i)
    for (int j = 1; j <= list.nop; ++j) {
      const int p = indexOf(stored, gk::multiply(list.stored(i), list.stored(j))) + 1;
      ASSERT_GE(p, 1) << "product of " << i << " and " << j << " is not in the list";
      for (int a = 1; a <= mol.size(); ++a) ASSERT_EQ(list.image(p, a), list.image(j, list.image(i, a)));
    }
}

TEST_P(GroupListOrder, MembersStandInTheFixedOrder) {
  const GroupCase& c = GetParam();
  const BuiltList list = build(c.code.c_str(), c.n, orbitMolecule(gk::closure(c.generators(c.n))));
  if (!c.positions.empty()) {
    ASSERT_EQ(list.nop, static_cast<int>(c.positions.size()));
    for (int k = 1; k <= list.nop; ++k)
      EXPECT_TRUE(same(list.action(k), c.positions[static_cast<std::size_t>(k - 1)])) << "position " << k;
  }
  if (!c.classes.empty()) {
    ASSERT_EQ(list.nop, static_cast<int>(c.classes.size()));
    for (int k = 1; k <= list.nop; ++k) {
      const Class expected = c.classes[static_cast<std::size_t>(k - 1)];
      EXPECT_NEAR(det3(list.action(k)), expected.first, 1e-9) << "position " << k;
      EXPECT_NEAR(trace(list.action(k)), expected.second, 1e-9) << "position " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, GroupList, testing::ValuesIn(groupCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Codes, GroupListOrder, testing::ValuesIn(spelledOutCases()), caseName);

TEST(GroupLists, CyclicTurnsGoClockwiseUnderTheTransposeRule) {
  // Operation k of "CN " takes (1, 0, 0) to (cos 2pi(k-1)/n, -sin 2pi(k-1)/n, 0).
  for (int n = 1; n <= 20; ++n) {
    const BuiltList list = build("CN ", n, orbitMolecule(gk::closure({gk::rotation(kZ, 2 * kPi / n)})));
    ASSERT_EQ(list.nop, n);
    for (int k = 1; k <= n; ++k) {
      const double t = 2 * kPi * (k - 1) / n;
      const Vec3 to = gk::apply(list.action(k), kX);
      EXPECT_NEAR(to[0], std::cos(t), 1e-12) << "n " << n << " k " << k;
      EXPECT_NEAR(to[1], -std::sin(t), 1e-12) << "n " << n << " k " << k;
      EXPECT_NEAR(to[2], 0, 1e-12);
    }
  }
}

TEST(GroupLists, RotationGroupOfTheCubeKeepsItsRotationsInOrder) {
  // "O  " also registers the axis planes times the turns; on a chiral molecule these leave atoms
  // without partners (only the first of them survives the duplicate test, as all its columns are
  // empty alike). The complete columns are the 24 rotations in their fixed order: E, per axis the
  // three turns and the two face-diagonal half turns, then the body diagonals.
  const std::vector<Mat3> group = gk::closure({gk::rotation(kZ, kPi / 2), gk::rotation(kX, kPi / 2)});
  ASSERT_EQ(group.size(), 24u);
  std::vector<Mat3> rotations = {gk::identity3()};
  for (std::size_t n = 0; n < 3; ++n) {
    for (double t : {-kPi / 2, kPi, -3 * kPi / 2}) rotations.push_back(gk::rotation(kAxes[n], t));
    for (const Vec3& d : kFaceDiagonals[n]) rotations.push_back(gk::rotation(d, kPi));
  }
  for (const Mat3& m : bodyDiagonalMembers(false)) rotations.push_back(m);

  const BuiltList list = build("O  ", 4, orbitMolecule(group));
  std::vector<Mat3> complete;
  int incomplete = 0;
  for (int k = 1; k <= list.nop; ++k) {
    if (list.complete(k)) {
      complete.push_back(list.action(k));
    } else {
      ++incomplete;
      EXPECT_NEAR(det3(list.action(k)), -1, 1e-9) << "only improper candidates lack partners";
    }
  }
  EXPECT_EQ(incomplete, 1);
  EXPECT_FALSE(list.complete(3)) << "the first improper candidate follows the first quarter turn";
  ASSERT_EQ(complete.size(), rotations.size());
  for (std::size_t k = 0; k < complete.size(); ++k)
    EXPECT_TRUE(same(complete[k], rotations[k])) << "rotation " << k + 1;
}

TEST(GroupLists, LinearGroupsHaveFiveFixedMembers) {
  // A linear molecule along z: every member fixes every atom.
  const Molecule chain = molecule({6, 8, 1}, {0, 0, -1.2, 0, 0, 0.1, 0, 0, 1.3});
  const BuiltList civ = build("CIV", 1, chain);
  ASSERT_EQ(civ.nop, 5);
  EXPECT_EQ(civ.stored(2), gk::identity3()) << "an exact second identity";
  const std::vector<Mat3> civMembers = {gk::identity3(), gk::identity3(), gk::rotation(kZ, -kPi / 2),
                                        gk::reflection(kX), gk::reflection(kY)};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_TRUE(same(civ.action(k), civMembers[static_cast<std::size_t>(k - 1)])) << k;
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(civ.image(k, a), a);
  }

  const Molecule symmetric = molecule({8, 6, 8}, {0, 0, -1.16, 0, 0, 0, 0, 0, 1.16});
  const BuiltList dih = build("DIH", 1, symmetric);
  ASSERT_EQ(dih.nop, 5);
  const std::vector<Mat3> dihMembers = {gk::identity3(), gk::reflection(kX), gk::reflection(kY),
                                        gk::inversion(), gk::reflection(kZ)};
  const std::vector<int> swapped = {3, 2, 1};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_TRUE(same(dih.action(k), dihMembers[static_cast<std::size_t>(k - 1)])) << k;
    const bool flips = k >= 4;  // inversion and sigma(xy) exchange the ends
    for (int a = 1; a <= 3; ++a)
      EXPECT_EQ(dih.image(k, a), flips ? swapped[static_cast<std::size_t>(a - 1)] : a);
  }
}

TEST(GroupLists, SingleMirrorIsTheFirstCoordinatePlaneThatFits) {
  struct Case {
    const char* what;
    Molecule molecule;
    Mat3 plane;
    bool complete;
  };
  // Formyl-fluoride-like planar molecules without other symmetry, in each coordinate plane.
  const std::vector<Case> cases = {
      {"in the xz plane", molecule({6, 8, 9}, {0.1, 0, 0.2, 1.2, 0, 0.5, -0.7, 0, -0.9}), gk::reflection(kY),
       true},
      {"in the yz plane", molecule({6, 8, 9}, {0, 0.1, 0.2, 0, 1.2, 0.5, 0, -0.7, -0.9}), gk::reflection(kX),
       true},
      {"in the xy plane", molecule({6, 8, 9}, {0.1, 0.2, 0, 1.2, 0.5, 0, -0.7, -0.9, 0}), gk::reflection(kZ),
       true},
      {"in no coordinate plane", molecule({6, 8, 9}, {0.1, 0.2, 0.3, 1.2, 0.5, -0.4, -0.7, -0.9, 0.6}),
       gk::reflection(kZ), false},
  };
  for (const Case& c : cases) {
    const BuiltList list = build("CS ", 1, c.molecule);
    ASSERT_EQ(list.nop, 2) << c.what;
    EXPECT_TRUE(same(list.action(2), c.plane)) << c.what;
    EXPECT_EQ(list.complete(2), c.complete) << c.what;
  }
}

TEST(GroupLists, SingleAtomAndUnknownCodesKeepTheIdentityAlone) {
  for (const char* code : {"KH ", "C1 ", "XYZ"}) {
    const BuiltList list = build(code, 1, molecule({6, 1}, {0, 0, 0, 0.5, 0.6, 0.7}));
    EXPECT_TRUE(list.fits) << code;
    ASSERT_EQ(list.nop, 1) << code;
    EXPECT_EQ(list.stored(1), gk::identity3());
    EXPECT_EQ(list.image(1, 1), 1);
    EXPECT_EQ(list.image(1, 2), 2);
  }
}

}  // namespace
}  // namespace corvin::test::oplist
