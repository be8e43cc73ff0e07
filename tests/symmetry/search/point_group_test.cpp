// The point-group search symaxs_: group codes and orders of molecules whose symmetry is known
// from chemistry, the standard orientation checked against textbook symmetry elements built by
// the test, the frame bookkeeping (work = R (xyz - centroid), R a rotation), molecules with no atom
// on their elements in both frames, the tolerance hand-back and degenerate input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "support/group_kit.h"
#include "support/molecules.h"
#include "support/standard_elements.h"

namespace corvin {
namespace {

using test::groupkit::Mat3;
using test::groupkit::Vec3;
namespace gk = test::groupkit;

constexpr double kPi = 3.141592653589793;

struct Found {
  std::string code;
  int n = 0;
  std::vector<double> work;
  std::array<double, 9> R{};
  double tol = 0;
};

Found runSearch(const std::vector<int>& types, const std::vector<double>& xyz, double tol = 1e-4,
                int use1 = -1, int use2 = 0) {
  Found f;
  const int count = static_cast<int>(types.size());
  f.work.assign(xyz.size(), -99.0);
  f.R.fill(-99.0);
  char grp[4] = {'X', 'Y', 'Z', '\0'};
  f.n = -7;
  f.tol = tol;
  symaxs_(&count, types.data(), xyz.data(), f.work.data(), f.R.data(), grp, &f.n, &f.tol, &use1, &use2, 3);
  f.code.assign(grp, 3);
  return f;
}

// The molecule turned by a fixed general rotation and moved off the origin.
std::vector<double> generalOrientation(const std::vector<double>& xyz) {
  const Mat3 turn = gk::rotation({0.31, -0.52, 0.79}, 1.137);
  std::vector<double> out(xyz.size());
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
    const Vec3 p = gk::apply(turn, {xyz[i], xyz[i + 1], xyz[i + 2]});
    out[i] = p[0] + 1.3;
    out[i + 1] = p[1] - 0.7;
    out[i + 2] = p[2] + 2.1;
  }
  return out;
}

Vec3 centroid(const std::vector<double>& xyz) {
  Vec3 c{};
  const std::size_t n = xyz.size() / 3;
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) c[k] += xyz[3 * i + k];
  for (double& v : c) v /= static_cast<double>(n);
  return c;
}

// work = R (xyz - centroid) with R (column-major) a proper rotation.
void expectRotatedCopy(const Found& f, const std::vector<double>& xyz) {
  const auto& R = f.R;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double rrt = 0;
      for (int k = 0; k < 3; ++k) rrt += R[i + 3 * k] * R[j + 3 * k];
      EXPECT_NEAR(rrt, i == j ? 1.0 : 0.0, 1e-12) << "R R^T at " << i << "," << j;
    }
  }
  const double det = R[0] * (R[4] * R[8] - R[7] * R[5]) - R[3] * (R[1] * R[8] - R[7] * R[2]) +
                     R[6] * (R[1] * R[5] - R[4] * R[2]);
  EXPECT_NEAR(det, 1.0, 1e-12);
  const Vec3 c = centroid(xyz);
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
    for (int a = 0; a < 3; ++a) {
      double expected = 0;
      for (int b = 0; b < 3; ++b) expected += R[a + 3 * b] * (xyz[i + b] - c[b]);
      EXPECT_NEAR(f.work[i + a], expected, 1e-10) << "atom " << i / 3 << " component " << a;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The gate and the trivial sizes.

TEST(PointGroupGate, ClosedGateCopiesTheCoordinatesAndReportsNoSymmetry) {
  const std::vector<int> types{8, 1, 1};
  const std::vector<double> xyz{0.3, 0.2, 1.0, 1.0, 0.9, 0.4, -0.4, 0.9, 0.4};
  // Only bit 0 of use1 counts, and use2 only as zero or not.
  for (const int use1 : {0, 2, -2}) {
    const Found f = runSearch(types, xyz, 1e-4, use1, 0);
    EXPECT_EQ(f.code, "C1 ") << use1;
    EXPECT_EQ(f.n, 1);
    EXPECT_EQ(f.work, xyz) << "uncentred copy";
    EXPECT_EQ(f.R, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(f.tol, 1e-4);
  }
}

TEST(PointGroupGate, EitherSwitchOpensTheSearch) {
  // Water, planar C2v: found whichever switch asks for the search.
  const std::vector<int> types{8, 1, 1};
  const std::vector<double> xyz{0, 0, 0.1173, 0, 0.7572, -0.4692, 0, -0.7572, -0.4692};
  for (const auto& [use1, use2] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{3, 0},
                                   std::pair{0, 1}, std::pair{0, -5}, std::pair{2, 7}}) {
    const Found f = runSearch(types, xyz, 1e-4, use1, use2);
    EXPECT_EQ(f.code, "CNV") << use1 << " " << use2;
    EXPECT_EQ(f.n, 2);
  }
}

TEST(PointGroupGate, NoAtomOrOneAtom) {
  {
    const Found f = runSearch({}, {});
    EXPECT_EQ(f.code, "C1 ");
    EXPECT_EQ(f.n, 1);
    EXPECT_EQ(f.R, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(f.tol, 1e-4);
  }
  {
    const Found f = runSearch({26}, {1.5, -2.0, 3.25});
    EXPECT_EQ(f.code, "C1 ");
    EXPECT_EQ(f.n, 1);
    EXPECT_EQ(f.work, (std::vector<double>{0, 0, 0})) << "the atom goes to the origin";
    EXPECT_EQ(f.R, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  }
}


TEST(PointGroupGate, NonPositiveCountsReadNothing) {
  // No coordinates, types or work space are passed: none may be touched.
  const int count = -3, use1 = -1, use2 = 0;
  double tol = 1e-4;
  std::array<double, 9> R{};
  char grp[3] = {'Q', 'Q', 'Q'};
  int n = 0;
  symaxs_(&count, nullptr, nullptr, nullptr, R.data(), grp, &n, &tol, &use1, &use2, 3);
  EXPECT_EQ(std::string(grp, 3), "C1 ");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(R, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// ---------------------------------------------------------------------------------------------
// Molecules of known symmetry, in their textbook frame and in a general orientation: the code and
// order chemistry gives them, the frame bookkeeping, and the group's textbook elements in standard
// orientation mapping the oriented molecule onto itself.

struct Orientation {
  const char* name;
  bool general;
};
void PrintTo(const Orientation& o, std::ostream* os) { *os << o.name; }

class KnownMolecules : public ::testing::TestWithParam<Orientation> {};

TEST_P(KnownMolecules, AreNamedAndTurnedIntoTheStandardOrientation) {
  for (const test::Molecule& fixture : test::allMolecules()) {
    const test::Molecule m = GetParam().general ? test::placedGenerally(fixture) : fixture;
    SCOPED_TRACE(m.name);
    const Found f = runSearch(m.types, m.xyz);
    EXPECT_EQ(f.code, m.group);
    EXPECT_EQ(f.n, m.order);
    EXPECT_EQ(f.tol, 1e-4) << "exact symmetry needs no doubling";
    expectRotatedCopy(f, m.xyz);
    EXPECT_TRUE(test::hasStandardElements(m.group, m.order, f.work, m.types, 1e-6))
        << "elements of " << m.group << " in standard orientation";
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, KnownMolecules,
                         ::testing::Values(Orientation{"textbook", false}, Orientation{"general", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The codes no fixture molecule reaches, on orbits of points under the group (orbits of general
// points have exactly the symmetry of the group that generates them).
struct OrbitCase {
  const char* label;
  std::vector<Mat3> generators;
  std::vector<gk::Atom> seeds;
  const char* code;
  int n;
};

TEST(PointGroupOrbits, TheRemainingCodesAreNamedInBothFrames) {
  const Vec3 x{1, 0, 0}, z{0, 0, 1};
  const std::vector<OrbitCase> cases{
      // Bromochlorofluoromethane: four different substituents, no symmetry.
      {"CHFClBr", {}, {{6, {0, 0, 0}}, {1, {0.63, 0.63, 0.63}}, {9, {-0.78, -0.78, 0.78}}, {17, {1.02, -1.02, -1.02}},
                       {35, {-1.12, 1.12, -1.12}}}, "C1 ", 1},
      // A planar bent molecule (hypochlorous acid): its plane is the only element.
      {"HOCl", {}, {{8, {0, 0, 0}}, {1, {0.97, 0, 0}}, {17, {-0.31, 1.65, 0}}}, "CS ", 1},
      // A skew chain like hydrogen peroxide: one two-fold axis.
      {"C2 chain", {gk::rotation(z, kPi)}, {{8, {0.74, 0, 0.05}}, {1, {0.83, 0.88, 0.38}}}, "CN ", 2},
      // A propeller: one three-fold axis.
      {"C3 propeller", {gk::rotation(z, 2 * kPi / 3)}, {{7, {0, 0, 0.4}}, {6, {1.4, 0.3, -0.2}}, {1, {2.1, -0.4, 0.5}}},
       "CN ", 3},
      // A tris-chelate: three-fold axis and three perpendicular two-fold axes, with atoms on them
      // (the search looks for perpendicular axes along atom directions).
      {"D3 chelate", {gk::rotation(z, 2 * kPi / 3), gk::rotation(x, kPi)},
       {{27, {0, 0, 0}}, {7, {1.5, 0.6, 1.1}}, {6, {2.4, 0, 0}}}, "DN ", 3},
      // Rotations of the cube only, with atoms on the four-fold axes.
      {"O cluster", {gk::rotation(z, kPi / 2), gk::rotation(x, kPi / 2)},
       {{26, {0, 0, 0}}, {17, {2.3, 0, 0}}, {9, {1.9, 0.7, 0.3}}}, "O  ", 4},
  };
  for (const OrbitCase& c : cases) {
    const gk::Molecule m = gk::orbitMolecule(gk::closure(c.generators), c.seeds);
    for (const bool general : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (general ? " general" : " as built"));
      const std::vector<double> xyz = general ? generalOrientation(m.xyz) : m.xyz;
      const Found f = runSearch(m.types, xyz);
      EXPECT_EQ(f.code, c.code);
      EXPECT_EQ(f.n, c.n);
      expectRotatedCopy(f, xyz);
      EXPECT_TRUE(test::hasStandardElements(c.code, c.n, f.work, m.types, 1e-6));
      if (f.code == "C1 ") {
        EXPECT_EQ(f.R, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1})) << "no symmetry: centred, not turned";
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Documented orientations and the tolerance hand-back.

std::vector<double> turnedBy(const Mat3& turn, const std::vector<double>& xyz) {
  std::vector<double> out(xyz.size());
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
    const Vec3 p = gk::apply(turn, {xyz[i], xyz[i + 1], xyz[i + 2]});
    std::copy(p.begin(), p.end(), out.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return out;
}

// Ammonia with nitrogen on the axis, hydrogens 0.94 from it at azimuths 0, 120, 240 degrees.
std::vector<double> ammoniaAlongZ() {
  std::vector<double> xyz{0, 0, 0.38};
  for (int k = 0; k < 3; ++k) {
    const double a = 2 * kPi * k / 3;
    xyz.insert(xyz.end(), {0.94 * std::cos(a), 0.94 * std::sin(a), -0.1});
  }
  return xyz;
}

TEST(PointGroupOrientation, WaterInTheYzPlaneIsAlreadyStandard) {
  const std::vector<int> types{8, 1, 1};
  const std::vector<double> xyz{0, 0, 0.1173, 0, 0.7572, -0.4692, 0, -0.7572, -0.4692};
  const Found f = runSearch(types, xyz);
  EXPECT_EQ(f.code, "CNV");
  EXPECT_EQ(f.n, 2);
  EXPECT_EQ(f.R, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  const Vec3 c = centroid(xyz);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(f.work[i], xyz[i] - c[i % 3], 1e-15);
}

TEST(PointGroupOrientation, AMainAxisAlongXIsTurnedOntoZ) {
  // Ammonia with its axis along x: (x, y, z) -> (z, y, -x) is a quarter turn about y.
  std::vector<double> xyz = ammoniaAlongZ();
  for (std::size_t i = 0; i < xyz.size(); i += 3) {
    const double x = xyz[i];
    xyz[i] = xyz[i + 2];
    xyz[i + 2] = -x;
  }
  const std::vector<int> types{7, 1, 1, 1};
  const Found f = runSearch(types, xyz);
  EXPECT_EQ(f.code, "CNV");
  EXPECT_EQ(f.n, 3);
  expectRotatedCopy(f, xyz);
  EXPECT_NEAR(std::fabs(f.R[2 + 3 * 0]), 1.0, 1e-12) << "the input x axis goes onto z";
  EXPECT_TRUE(test::hasStandardElements("CNV", 3, f.work, types, 1e-6));
}

TEST(PointGroupOrientation, MethaneHasItsFirstHydrogenOnPlusZ) {
  for (const bool general : {false, true}) {
    const test::Molecule m = general ? test::placedGenerally(test::methane()) : test::methane();
    SCOPED_TRACE(general ? "general" : "textbook");
    const Found f = runSearch(m.types, m.xyz);
    ASSERT_EQ(f.code, "TD ");
    // The first atom off the centre (atom 1 is the carbon) defines the three-fold axis.
    int first = 0;
    while (std::hypot(f.work[3 * first], f.work[3 * first + 1], f.work[3 * first + 2]) < 1e-6) ++first;
    EXPECT_NEAR(f.work[3 * first], 0.0, 1e-10);
    EXPECT_NEAR(f.work[3 * first + 1], 0.0, 1e-10);
    EXPECT_GT(f.work[3 * first + 2], 1.0);
  }
}

TEST(PointGroupOrientation, TetrahedralRotationsAloneAreNamedLikeMethane) {
  // Symmetry T: a tetrahedron of atoms on the three-fold axes with an orbit of twelve in general
  // positions, which removes every mirror. The search has no code for T and names it "TD ".
  const auto t = gk::closure({gk::rotation({0, 0, 1}, kPi), gk::rotation({1, 1, 1}, 2 * kPi / 3)});
  ASSERT_EQ(t.size(), 12u);
  const gk::Molecule m = gk::orbitMolecule(t, {{14, {0, 0, 0}}, {8, {0.9, 0.9, 0.9}}, {1, {1.7, 0.6, 0.2}}});
  const Found f = runSearch(m.types, m.xyz);
  EXPECT_EQ(f.code, "TD ");
  EXPECT_EQ(f.n, 3);
  expectRotatedCopy(f, m.xyz);
  EXPECT_TRUE(test::mapsOntoItself(gk::rotation({0, 0, 1}, 2 * kPi / 3), f.work, m.types, 1e-6));
  EXPECT_FALSE(test::hasStandardElements("TD ", 3, f.work, m.types, 1e-6)) << "no mirror plane";
}

TEST(PointGroupOrientation, AnOddMainOrderBringsTheFirstAtomOntoACoordinatePlane) {
  // Boron trifluoride with the fluorines listed first: the second axis ends along the last
  // fluorine, and a symmetry turn about z then carries the first fluorine onto the xz plane.
  const test::Molecule bf3 = test::boronTrifluoride();
  std::vector<int> types;
  std::vector<double> xyz;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < bf3.atoms(); ++i) {
      if ((bf3.types[i] == 9) != (pass == 0)) continue;
      types.push_back(bf3.types[i]);
      xyz.insert(xyz.end(), bf3.xyz.begin() + 3 * i, bf3.xyz.begin() + 3 * i + 3);
    }
  }
  for (const bool general : {false, true}) {
    const std::vector<double> input = general ? generalOrientation(xyz) : xyz;
    const Found f = runSearch(types, input);
    EXPECT_EQ(f.code, "DNH");
    EXPECT_EQ(f.n, 3);
    expectRotatedCopy(f, input);
    EXPECT_TRUE(test::hasStandardElements("DNH", 3, f.work, types, 1e-6));
    EXPECT_NEAR(f.work[1], 0.0, 1e-9) << "first fluorine in the xz plane";
  }
}

TEST(PointGroupOrientation, TheTwoFoldAxisThroughAtomsGoesOntoX) {
  // Benzene has two classes of two-fold axes in its plane, through atoms and between them; among
  // equal orders the direction of an atom wins over the half-step turn, so x passes through atoms.
  for (const bool general : {false, true}) {
    const test::Molecule m = general ? test::placedGenerally(test::benzene()) : test::benzene();
    SCOPED_TRACE(general ? "general" : "textbook");
    const Found f = runSearch(m.types, m.xyz);
    ASSERT_EQ(f.code, "DNH");
    ASSERT_EQ(f.n, 6);
    int onX = 0;
    for (int i = 0; i < m.atoms(); ++i) {
      onX += std::fabs(f.work[3 * i + 1]) < 1e-9 && std::fabs(f.work[3 * i + 2]) < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(onX, 4) << "two carbons and two hydrogens on the x axis";
  }
}

// The tolerant comparison of one coordinate: |a - b| <= tol (|a| + |b| + 1) / 2.
bool agrees(double a, double b, double tol) { return std::fabs(a - b) <= 0.5 * tol * (std::fabs(a) + std::fabs(b) + 1); }

// C3 about the unit axis maps every atom onto one of the same type, coordinate by coordinate.
bool threeFoldHolds(const std::vector<double>& xyz, const std::vector<int>& types, const Vec3& axis, double tol) {
  const Mat3 c3 = gk::rotation(axis, 2 * kPi / 3);
  for (std::size_t i = 0; i < types.size(); ++i) {
    const Vec3 y = gk::apply(c3, {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    bool partner = false;
    for (std::size_t j = 0; j < types.size() && !partner; ++j) {
      partner = types[j] == types[i] && agrees(y[0], xyz[3 * j], tol) && agrees(y[1], xyz[3 * j + 1], tol) &&
                agrees(y[2], xyz[3 * j + 2], tol);
    }
    if (!partner) return false;
  }
  return true;
}

TEST(PointGroupTolerance, ANearlySymmetricMoleculeHandsBackTheDoubledTolerance) {
  // Ammonia with two hydrogen coordinates off by 4e-5 and 1e-5, tilted by 0.6 rad about (1, 1, 0).
  std::vector<double> xyz = ammoniaAlongZ();
  xyz[5] -= 4e-5;
  xyz[6] -= 1e-5;
  xyz = turnedBy(gk::rotation({1, 1, 0}, 0.6), xyz);
  const std::vector<int> types{7, 1, 1, 1};
  const Found f = runSearch(types, xyz, 1e-4);
  EXPECT_EQ(f.code, "CNV");
  EXPECT_EQ(f.n, 3);
  EXPECT_EQ(f.tol, 2e-4) << "one doubling";
  expectRotatedCopy(f, xyz);

  // Why: coordinate by coordinate the three-fold axis holds well within 1e-4 in the input frame,
  // but in the standard frame the same deviations fall on other coordinates and need more.
  const Vec3 c = centroid(xyz);
  std::vector<double> centred(xyz);
  for (std::size_t i = 0; i < centred.size(); ++i) centred[i] -= c[i % 3];
  const Vec3 axisInInput{f.R[2], f.R[5], f.R[8]};  // R^T z
  EXPECT_TRUE(threeFoldHolds(centred, types, axisInInput, 0.8e-4));
  EXPECT_FALSE(threeFoldHolds(f.work, types, {0, 0, 1}, 1.2e-4));
  EXPECT_TRUE(threeFoldHolds(f.work, types, {0, 0, 1}, 1.8e-4));
}

// ---------------------------------------------------------------------------------------------
// Molecules with no atom on the elements that the atom directions would find: the midpoints of
// pairs of equivalent atoms find them, so the result does not depend on the input frame.

// 24 equivalent atoms in general positions of Th (every cyclic permutation of (a, b, c) with every
// choice of signs) around a centre atom: no atom lies on an axis of order 3 or more, and the
// second-moment tensor is exactly spherical, so its principal axes are the input axes.
gk::Molecule thCluster() {
  const auto ops = gk::closure({gk::rotation({0, 0, 1}, kPi), gk::rotation({1, 1, 1}, 2 * kPi / 3),
                                gk::inversion()});
  return gk::orbitMolecule(ops, {{26, {0, 0, 0}}, {9, {1.9, 0.7, 0.3}}});
}

// Twelve atoms in general positions of D3d (C3 along z, a C2 along x): none on a mirror plane or
// a two-fold axis.
gk::Molecule d3dSet() {
  const auto ops = gk::closure({gk::rotation({0, 0, 1}, 2 * kPi / 3), gk::rotation({1, 0, 0}, kPi),
                                gk::inversion()});
  return gk::orbitMolecule(ops, {{6, {1.3, 0.4, 0.9}}});
}

TEST(PointGroupFrames, ThClusterIsFoundWhereverItsTwoFoldAxesLie) {
  const gk::Molecule m = thCluster();
  ASSERT_EQ(m.size(), 25);
  for (const bool general : {false, true}) {
    SCOPED_TRACE(general ? "general orientation" : "two-fold axes along x, y, z");
    const std::vector<double> xyz = general ? generalOrientation(m.xyz) : m.xyz;
    const Found f = runSearch(m.types, xyz);
    EXPECT_EQ(f.code, "TH ");
    EXPECT_EQ(f.n, 2) << "the restricted pass puts a two-fold axis along z";
    expectRotatedCopy(f, xyz);
    EXPECT_TRUE(test::hasStandardElements("TH ", 2, f.work, m.types, 1e-6));
  }
}

TEST(PointGroupFrames, D3dSetOffItsElementsIsFoundWhereverItsTwoFoldAxesLie) {
  const gk::Molecule m = d3dSet();
  ASSERT_EQ(m.size(), 12);
  for (const bool general : {false, true}) {
    SCOPED_TRACE(general ? "general orientation" : "two-fold axes on principal axes");
    const std::vector<double> xyz = general ? generalOrientation(m.xyz) : m.xyz;
    const Found f = runSearch(m.types, xyz);
    EXPECT_EQ(f.code, "DND");
    EXPECT_EQ(f.n, 3);
    expectRotatedCopy(f, xyz);
    EXPECT_TRUE(test::hasStandardElements("DND", 3, f.work, m.types, 1e-6));
  }
}

// ---------------------------------------------------------------------------------------------
// Degenerate input: a defined result, never a crash or a read outside the arrays.

TEST(PointGroupDegenerate, AtomsAtOnePointLookLikeAPointOfEverySymmetry) {
  // Every element test passes for atoms at the centre: the highest order tried, 20, with a mirror
  // perpendicular to it.
  const std::vector<int> types{6, 6, 6};
  const std::vector<double> xyz{0.5, -1, 2, 0.5, -1, 2, 0.5, -1, 2};
  const Found f = runSearch(types, xyz);
  EXPECT_EQ(f.code, "DNH");
  EXPECT_EQ(f.n, 20);
  expectRotatedCopy(f, xyz);
  for (double v : f.work) EXPECT_NEAR(v, 0.0, 1e-15);
}

TEST(PointGroupDegenerate, ADuplicatedAtomMovesTheCentroidOffTheAxis) {
  // Water with one hydrogen given twice: the unweighted centroid leaves the two-fold axis, and
  // only the molecular plane remains a symmetry about it.
  const std::vector<int> types{8, 1, 1, 1};
  const std::vector<double> xyz{0, 0, 0.1173, 0, 0.7572, -0.4692, 0, -0.7572, -0.4692, 0, 0.7572, -0.4692};
  const Found f = runSearch(types, xyz);
  EXPECT_EQ(f.code, "CS ");
  EXPECT_EQ(f.n, 1);
  expectRotatedCopy(f, xyz);
  EXPECT_TRUE(test::hasStandardElements("CS ", 1, f.work, types, 1e-6));
}

TEST(PointGroupDegenerate, NotANumberGivesNoSymmetry) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int bad = 0; bad < 9; bad += 4) {
    std::vector<double> xyz{0, 0, 0.1173, 0, 0.7572, -0.4692, 0, -0.7572, -0.4692};
    xyz[bad] = nan;
    const Found f = runSearch({8, 1, 1}, xyz);
    EXPECT_EQ(f.code, "C1 ") << bad;
    EXPECT_EQ(f.n, 1);
    EXPECT_EQ(f.tol, 1e-4);
  }
}

}  // namespace
}  // namespace corvin
