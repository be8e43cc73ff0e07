/*
 * Runs the rotation, improper rotation, mirror and inversion tests on molecules whose symmetry is
 * known and compares their 0 or 1 answers with a table. Each table row is tried on the fixture as
 * built, then on a turned and shifted copy that is centred again before testing. The tests take no
 * tolerance argument: it is shared state, so a ScopedSymtol has to be alive around the calls.
 * Smaller cases cover the inversion written as an improper rotation, molecules of zero to two
 * atoms, and a distortion that passes or fails with the tolerance.
 */
#include "symmetry/element_tests/element_tests.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "corvin/symmetry.h"
#include "support/colmajor.h"
#include "support/molecules.h"
#include "support/symtol.h"

namespace corvin {
namespace {

using test::Molecule;
using test::colmajor::Vec3;

enum class Element { Cn, Sn, Sigma, Inversion };

// One row of the table. The molecule is a function, so each row builds its own copy. Mirror and
// inversion rows leave n at 0, which runTest never passes on for them.
struct ElementCase {
  Molecule (*molecule)();
  Element element;
  int n;  // Cn: rotation order; Sn: half the improper order
  // The axis for Cn and Sn, but the normal of the plane for Sigma; it need not have unit length,
  // and the inversion ignores it.
  Vec3 direction;
  int present;
};

// The direction is an argument of its own, not read from c, because the placed copy needs it
// turned along with the molecule.
int runTest(const ElementCase& c, const Molecule& m, const Vec3& direction) {
  const Vec3 u = test::colmajor::normalized(direction);
  const int count = m.atoms();
  switch (c.element) {
    case Element::Cn:
      return tstcn_(&c.n, u.data(), &count, m.types.data(), m.coords());
    case Element::Sn:
      return tstsn_(&c.n, u.data(), &count, m.types.data(), m.coords());
    case Element::Sigma:
      return tstsig_(u.data(), &count, m.types.data(), m.coords());
    case Element::Inversion:
      return tstinv_(&count, m.types.data(), m.coords());
  }
  // Reached only by a value outside the enum; -99 matches neither 0 nor 1, so such a row fails.
  return -99;
}

// The caller appends n, so Sn with n = 3 reads "S2*3", the six-fold improper axis; mirrors and
// inversions end in a 0 that means nothing.
const char* elementName(Element e) {
  switch (e) {
    case Element::Cn: return "C";
    case Element::Sn: return "S2*";
    case Element::Sigma: return "sigma";
    case Element::Inversion: return "i";
  }
  return "?";
}

TEST(ElementTests, TextbookSymmetryElementsPresentAndAbsent) {
  using namespace test;
  // The golden ratio, about 1.618: five-fold axes of an icosahedron run along (0, 1, phi) and its
  // cyclic permutations, such as (phi, 0, 1).
  const double phi = (1 + std::sqrt(5.0)) / 2;
  // As a mirror normal, xy = (1, -1, 0) stands for the plane x = y.
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, diag{1, 1, 1}, xy{1, -1, 0};
  const Element Cn = Element::Cn, Sn = Element::Sn, Sig = Element::Sigma, Inv = Element::Inversion;
  // Many absent rows are near relatives of a present one: staggered ethane has Sn with n = 3 but
  // no C6, and methane has Sn with n = 2 but no C4. Linear molecules accept any order about their
  // axis, hence the 20 and 17.
  const ElementCase cases[] = {
      {water, Cn, 2, z, 1},
      {water, Sig, 0, x, 1},
      {water, Sig, 0, y, 1},
      {water, Inv, 0, z, 0},
      {water, Cn, 2, x, 0},
      {water, Sn, 2, z, 0},
      {ammonia, Cn, 3, z, 1},
      {ammonia, Sig, 0, y, 1},
      {ammonia, Sig, 0, x, 0},
      {ammonia, Sig, 0, z, 0},
      {methane, Cn, 3, diag, 1},
      {methane, Sn, 2, z, 1},
      {methane, Cn, 4, z, 0},
      {methane, Cn, 2, z, 1},
      {methane, Sig, 0, xy, 1},
      {methane, Sig, 0, z, 0},
      {methane, Inv, 0, z, 0},
      {ethylene, Cn, 2, x, 1},
      {ethylene, Cn, 2, y, 1},
      {ethylene, Cn, 2, z, 1},
      {ethylene, Inv, 0, z, 1},
      {ethylene, Cn, 4, z, 0},
      {benzene, Cn, 6, z, 1},
      {benzene, Sn, 3, z, 1},
      {benzene, Sig, 0, z, 1},
      {benzene, Cn, 2, x, 1},
      {benzene, Inv, 0, z, 1},
      {benzene, Cn, 12, z, 0},
      {ethaneStaggered, Sn, 3, z, 1},
      {ethaneStaggered, Cn, 3, z, 1},
      {ethaneStaggered, Inv, 0, z, 1},
      {ethaneStaggered, Sig, 0, z, 0},
      {ethaneStaggered, Cn, 6, z, 0},
      {ethaneEclipsed, Sig, 0, z, 1},
      {ethaneEclipsed, Cn, 3, z, 1},
      {ethaneEclipsed, Inv, 0, z, 0},
      {ethaneEclipsed, Sn, 3, z, 0},
      {allene, Sn, 2, z, 1},
      {allene, Cn, 2, z, 1},
      {allene, Cn, 4, z, 0},
      {allene, Sig, 0, y, 1},
      {allene, Cn, 2, {1, 1, 0}, 1},
      {allene, Inv, 0, z, 0},
      {dichloroethyleneTrans, Cn, 2, z, 1},
      {dichloroethyleneTrans, Sig, 0, z, 1},
      {dichloroethyleneTrans, Inv, 0, z, 1},
      {dichloroethyleneTrans, Cn, 2, x, 0},
      {dichloroethyleneTrans, Sig, 0, y, 0},
      {orthocarbonicAcidS4, Sn, 2, z, 1},
      {orthocarbonicAcidS4, Cn, 2, z, 1},
      {orthocarbonicAcidS4, Cn, 4, z, 0},
      {orthocarbonicAcidS4, Cn, 2, x, 0},
      {orthocarbonicAcidS4, Cn, 2, {1, 1, 0}, 0},
      {orthocarbonicAcidS4, Cn, 3, diag, 0},
      {orthocarbonicAcidS4, Sig, 0, x, 0},
      {orthocarbonicAcidS4, Sig, 0, xy, 0},
      {orthocarbonicAcidS4, Inv, 0, z, 0},
      {dichlorodifluoroethaneMeso, Inv, 0, z, 1},
      {dichlorodifluoroethaneMeso, Sn, 1, z, 1},
      {dichlorodifluoroethaneMeso, Cn, 2, z, 0},
      {dichlorodifluoroethaneMeso, Sig, 0, z, 0},
      {carbonDioxide, Inv, 0, z, 1},
      {carbonDioxide, Cn, 20, z, 1},
      {carbonDioxide, Cn, 2, x, 1},
      {hydrogenCyanide, Cn, 17, z, 1},
      {hydrogenCyanide, Sig, 0, y, 1},
      {hydrogenCyanide, Inv, 0, z, 0},
      {hydrogenCyanide, Cn, 2, x, 0},
      {boronTrifluoride, Cn, 3, z, 1},
      {boronTrifluoride, Sig, 0, z, 1},
      {boronTrifluoride, Cn, 2, x, 1},
      {boronTrifluoride, Cn, 2, y, 0},
      {boronTrifluoride, Inv, 0, z, 0},
      {sulfurHexafluoride, Cn, 4, x, 1},
      {sulfurHexafluoride, Cn, 3, diag, 1},
      {sulfurHexafluoride, Sn, 3, diag, 1},
      {sulfurHexafluoride, Sn, 2, y, 1},
      {sulfurHexafluoride, Cn, 2, {0, 1, 1}, 1},
      {sulfurHexafluoride, Inv, 0, z, 1},
      {sulfurHexafluoride, Cn, 8, z, 0},
      {cubane, Cn, 4, z, 1},
      {cubane, Cn, 3, {1, -1, 1}, 1},
      {cubane, Sig, 0, {1, 0, 1}, 1},
      {cubane, Inv, 0, z, 1},
      {cubane, Cn, 6, diag, 0},
      {ferroceneEclipsed, Cn, 5, z, 1},
      {ferroceneEclipsed, Sig, 0, z, 1},
      {ferroceneEclipsed, Cn, 2, x, 1},
      {ferroceneEclipsed, Inv, 0, z, 0},
      {ferroceneStaggered, Sn, 5, z, 1},
      {ferroceneStaggered, Inv, 0, z, 1},
      {ferroceneStaggered, Sig, 0, z, 0},
      {ferroceneStaggered, Cn, 10, z, 0},
      {dodecaborate, Cn, 5, {0, 1, phi}, 1},
      {dodecaborate, Sn, 5, {phi, 0, 1}, 1},
      {dodecaborate, Cn, 3, diag, 1},
      {dodecaborate, Cn, 2, x, 1},
      {dodecaborate, Inv, 0, z, 1},
      {dodecaborate, Cn, 4, x, 0},
      {dodecaborate, Cn, 5, z, 0},
  };
  ScopedSymtol tolerance(1e-5);
  const Placement placement = generalPlacement();
  for (const ElementCase& c : cases) {
    const Molecule m = c.molecule();
    SCOPED_TRACE(m.name + " " + elementName(c.element) + std::to_string(c.n));
    // Run on the fixture's own coordinates first, so a failure marked "placed" alone points to
    // dependence on orientation or position.
    EXPECT_EQ(runTest(c, m, c.direction), c.present);
    // The same element of the molecule turned and moved, once its centroid is back at the origin.
    Molecule moved = placed(m, placement);
    std::vector<double> cm(3);
    const int count = moved.atoms();
    // The elements are taken through the origin, so without this step the shift would make present
    // elements fail.
    center_(&count, moved.types.data(), moved.xyz.data(), cm.data());
    EXPECT_EQ(runTest(c, moved, colmajor::apply(placement.rotation, c.direction)), c.present) << "placed";
  }
}

// With n = 1 the operation is a half turn followed by reflection in the perpendicular plane. About
// z, (x, y, z) goes to (-x, -y, z) and then to (-x, -y, -z), which is the inversion; the same
// holds for any axis, so a skew one is used.
TEST(ElementTests, ImproperHalfTurnIsTheInversion) {
  test::ScopedSymtol tolerance(1e-5);
  const int one = 1;
  const Vec3 axis = test::colmajor::normalized({0.2, -0.7, 0.4});
  for (const Molecule& m : test::allMolecules()) {
    const int count = m.atoms();
    EXPECT_EQ(tstsn_(&one, axis.data(), &count, m.types.data(), m.coords()),
              tstinv_(&count, m.types.data(), m.coords()))
        << m.name;
  }
}

TEST(ElementTests, TinyMoleculesAndTypes) {
  test::ScopedSymtol tolerance(1e-5);
  const Vec3 axis = test::colmajor::normalized({1, 2, 3});
  const int two = 2, three = 3;
  struct Case {
    const char* what;
    std::vector<int> types;
    std::vector<double> xyz;
    int inversion, c2;  // c2 about axis
  };
  // The equal pair has no C2 here: (0.3, -1, 2) . (1, 2, 3) = 4.3, and a half turn keeps that
  // component while the partner has -4.3. The atom on the axis is 0.5 * (1, 2, 3), so the half
  // turn leaves it in place but the inversion does not.
  const Case cases[] = {
      {"no atoms", {}, {}, 1, 1},
      {"one atom at the origin", {6}, {0, 0, 0}, 1, 1},
      {"one atom off the origin", {6}, {1, 0, 0}, 0, 0},
      {"equal pair about the origin", {8, 8}, {0.3, -1, 2, -0.3, 1, -2}, 1, 0},
      {"unequal pair about the origin", {8, 7}, {0.3, -1, 2, -0.3, 1, -2}, 0, 0},
      {"atom on the axis", {9}, {0.5, 1, 1.5}, 0, 1},
  };
  for (const Case& c : cases) {
    const int count = static_cast<int>(c.types.size());
    EXPECT_EQ(tstinv_(&count, c.types.data(), c.xyz.data()), c.inversion) << c.what;
    EXPECT_EQ(tstcn_(&two, axis.data(), &count, c.types.data(), c.xyz.data()), c.c2) << c.what;
  }
  // Every test passes on an empty molecule, whatever the element.
  const int none = 0;
  // Null arrays are passed on purpose: with no atoms, neither types nor coordinates may be read.
  EXPECT_EQ(tstsig_(axis.data(), &none, nullptr, nullptr), 1);
  EXPECT_EQ(tstsn_(&three, axis.data(), &none, nullptr, nullptr), 1);
  // A negative count is answered like an empty molecule.
  const int minus = -3;
  EXPECT_EQ(tstinv_(&minus, nullptr, nullptr), 1);
}

TEST(ElementTests, ToleranceDecidesNearMisses) {
  // Water with one hydrogen pushed 0.001 A along x: a mirror under 1e-2, none under 1e-5.
  Molecule m = test::water();
  // Coordinates run three per atom, so index 3 is the x of the second atom.
  m.xyz[3] += 0.001;
  const Vec3 x{1, 0, 0};
  const int count = m.atoms();
  {
    // Each tolerance has its own block, so the two never overlap; the coordinates are the same in
    // both, and only the tolerance can change the answer.
    test::ScopedSymtol tolerance(1e-2);
    EXPECT_EQ(tstsig_(x.data(), &count, m.types.data(), m.coords()), 1);
  }
  {
    test::ScopedSymtol tolerance(1e-5);
    EXPECT_EQ(tstsig_(x.data(), &count, m.types.data(), m.coords()), 0);
  }
}

}  // namespace
}  // namespace corvin
