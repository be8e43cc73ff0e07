// Orbital labels as a host receives them: orbitals built in a minimal basis on textbook molecules,
// symmetric by construction (a p lobe along a direction, hydrogen combinations that follow the same
// direction, d functions as quadratic forms), labelled with the operations of the molecule's group.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "support/atomic_basis.h"
#include "support/colmajor.h"
#include "support/molecule_operations.h"
#include "support/molecules.h"

namespace {

using corvin::test::AtomicBasis;
using corvin::test::BasisOptions;
using corvin::test::Molecule;
using corvin::test::MoleculeOperations;
using corvin::test::OrbitalWriter;
using corvin::test::colmajor::Mat3;
using corvin::test::colmajor::Vec3;
namespace cm = corvin::test::colmajor;

constexpr int kSentinel = -55;

// One getsyml_ call with every argument in hand, so that a test can spoil one of them.
struct LabelCall {
  int natoms = 0, nbf = 0, nshell = 0, nops = 0, norder = 0;
  std::string grp;
  std::vector<shellrec> shells;
  std::vector<int> atmperm;
  std::vector<double> symops;
  std::vector<double> cmo;  // nbf x nbf
  std::vector<int> ifirst, ichr;
  std::string labels;

  LabelCall(const Molecule& m, const MoleculeOperations& ops, const AtomicBasis& basis,
            const std::vector<std::vector<double>>& orbitals)
      : natoms(m.atoms()), nbf(basis.nbf), nshell(static_cast<int>(basis.shells.size())), nops(ops.nops),
        norder(ops.norder), grp(ops.grp), shells(basis.shells), atmperm(ops.atmperm), symops(ops.symops) {
    cmo.assign(static_cast<std::size_t>(nbf) * nbf, 0.0);
    for (std::size_t i = 0; i < orbitals.size(); ++i)
      for (int f = 0; f < nbf; ++f) cmo[i * nbf + f] = orbitals[i][f];
  }

  void run() {
    ifirst.assign(natoms > 0 ? natoms : 1, kSentinel);
    ichr.assign(48 * static_cast<std::size_t>(nbf > 0 ? nbf : 1), kSentinel);
    labels.assign(3 * static_cast<std::size_t>(nbf > 0 ? nbf : 1), '#');
    getsyml_(&natoms, &nbf, &nshell, shells.data(), &nops, grp.c_str(), &norder, atmperm.data(), symops.data(),
             ifirst.data(), ichr.data(), cmo.data(), labels.data(), 3, 3);
  }
  std::string label(int i) const { return labels.substr(3 * (i - 1), 3); }
  std::vector<int> ichrColumn(int i) const {
    return std::vector<int>(ichr.begin() + nops * (i - 1), ichr.begin() + nops * i);
  }
  bool ichrColumnUntouched(int i) const {
    for (int v : ichrColumn(i))
      if (v != kSentinel) return false;
    return true;
  }
  bool untouched() const {
    for (int v : ifirst)
      if (v != kSentinel) return false;
    for (int v : ichr)
      if (v != kSentinel) return false;
    return true;
  }
};

// ---------------------------------------------------------------------------------------------
// Labels that chemistry predicts

// What an orbital builder may use: the molecule's geometry in its own frame and the writer.
struct Scene {
  const MoleculeOperations& ops;
  OrbitalWriter& w;
  Vec3 at(int atom) const { return ops.position(atom); }
  // Hydrogen (or other s) coefficients that follow the direction u, as a p lobe along u would:
  // each atom's share is k times the component of its position along u.
  void sAlong(const std::vector<int>& atoms, const Vec3& u, double k) const {
    for (int a : atoms) w.s(a, k * cm::dot(u, at(a)));
  }
};

struct OrbitalCase {
  const char* what;
  Molecule (*molecule)();
  BasisOptions basis;
  std::function<void(const Scene&)> build;
  const char* expected;
  bool anyFrame = true;  // false: the label names a direction of the frame
};

const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
Vec3 times(double k, const Vec3& v) { return {k * v[0], k * v[1], k * v[2]}; }
Mat3 combine(double a, const Mat3& p, double b, const Mat3& q) {
  Mat3 r{};
  for (int i = 0; i < 9; ++i) r[i] = a * p[i] + b * q[i];
  return r;
}

const std::vector<int> kAmmoniaH{2, 3, 4}, kMethaneH{2, 3, 4, 5}, kWaterH{2, 3};

const BasisOptions kPlain{};
const BasisOptions kSp{true, 0, false, {}};
const BasisOptions kCartesianDOnFirst{false, 1, false, {}};
const BasisOptions kSphericalDOnFirst{false, 1, true, {}};

std::vector<OrbitalCase> chemistryCases() {
  using namespace corvin::test;
  const Vec3 tilted = cm::normalized({0.3, -0.8, 0.5});
  const double c30 = std::sqrt(3.0) / 2, s30 = 0.5;
  return {
      // Ammonia, C3v: the nitrogen s and pz are totally symmetric, px and py a degenerate pair.
      {"NH3 N 2s", ammonia, kPlain, [](const Scene& s) { s.w.s(1, 0.6).p(1, times(0.3, Z)); s.sAlong(kAmmoniaH, Z, -0.2); }, "A1 "},
      {"NH3 N pz", ammonia, kPlain, [](const Scene& s) { s.w.p(1, times(0.7, Z)); }, "A1 "},
      {"NH3 N px", ammonia, kPlain, [](const Scene& s) { s.w.p(1, times(0.7, X)); s.sAlong(kAmmoniaH, X, 0.3); }, "E  "},
      {"NH3 N py", ammonia, kPlain, [](const Scene& s) { s.w.p(1, times(0.7, Y)); s.sAlong(kAmmoniaH, Y, 0.3); }, "E  "},
      {"NH3 px/py mixture", ammonia, kPlain,
       [=](const Scene& s) { const Vec3 u{c30, s30, 0}; s.w.p(1, times(0.7, u)); s.sAlong(kAmmoniaH, u, 0.3); }, "E  "},
      {"NH3 H 1s like x, no N part", ammonia, kPlain, [](const Scene& s) { s.sAlong(kAmmoniaH, X, 0.5); }, "E  "},
      {"NH3 H 1s like y, no N part", ammonia, kPlain, [](const Scene& s) { s.sAlong(kAmmoniaH, Y, 0.5); }, "E  "},
      {"NH3 H 1s in phase, N below 0.1", ammonia, kPlain,
       [](const Scene& s) { s.w.s(1, 0.05); for (int h : kAmmoniaH) s.w.s(h, 0.5); }, "A1 "},
      {"NH3 sp shell, s part leads", ammonia, kSp, [](const Scene& s) { s.w.s(1, 0.6).p(1, times(0.3, Z)); }, "A1 "},
      {"NH3 sp shell, px leads", ammonia, kSp, [](const Scene& s) { s.w.p(1, times(0.7, X)); s.sAlong(kAmmoniaH, X, 0.3); }, "E  "},

      // Methane, Td: carbon s A1, carbon p T2 in any direction, and so the hydrogen combinations
      // that follow a direction; d splits into E (z^2, x^2-y^2) and T2 (xy, xz, yz).
      {"CH4 C 2s", methane, kPlain, [](const Scene& s) { s.w.s(1, 0.6); for (int h : kMethaneH) s.w.s(h, 0.2); }, "A1 "},
      {"CH4 C px", methane, kPlain, [](const Scene& s) { s.w.p(1, times(0.6, X)); s.sAlong(kMethaneH, X, 0.3); }, "T2 "},
      {"CH4 C py", methane, kPlain, [](const Scene& s) { s.w.p(1, times(0.6, Y)); s.sAlong(kMethaneH, Y, 0.3); }, "T2 "},
      {"CH4 C pz", methane, kPlain, [](const Scene& s) { s.w.p(1, times(0.6, Z)); s.sAlong(kMethaneH, Z, 0.3); }, "T2 "},
      {"CH4 C p mixture", methane, kPlain,
       [=](const Scene& s) { s.w.p(1, times(0.6, tilted)); s.sAlong(kMethaneH, tilted, 0.3); }, "T2 "},
      {"CH4 H 1s like z, no C part", methane, kPlain, [](const Scene& s) { s.sAlong(kMethaneH, Z, 0.5); }, "T2 "},
      {"CH4 H 1s like a tilted direction", methane, kPlain, [=](const Scene& s) { s.sAlong(kMethaneH, tilted, 0.5); }, "T2 "},
      {"CH4 Cartesian d z2", methane, kCartesianDOnFirst, [](const Scene& s) { s.w.d(1, dz2Form()); }, "E  "},
      {"CH4 Cartesian d x2-y2", methane, kCartesianDOnFirst, [](const Scene& s) { s.w.d(1, dx2y2Form()); }, "E  "},
      {"CH4 Cartesian d E mixture", methane, kCartesianDOnFirst,
       [](const Scene& s) { s.w.d(1, combine(0.6, dz2Form(), 0.8, dx2y2Form())); }, "E  "},
      {"CH4 Cartesian d xy", methane, kCartesianDOnFirst, [](const Scene& s) { s.w.d(1, productForm(0, 1)); }, "T2 "},
      {"CH4 Cartesian d xz", methane, kCartesianDOnFirst, [](const Scene& s) { s.w.d(1, productForm(0, 2)); }, "T2 "},
      {"CH4 Cartesian d yz", methane, kCartesianDOnFirst, [](const Scene& s) { s.w.d(1, productForm(1, 2)); }, "T2 "},
      {"CH4 Cartesian d T2 mixture", methane, kCartesianDOnFirst,
       [](const Scene& s) { s.w.d(1, combine(0.48, productForm(0, 1), 0.6, combine(1, productForm(1, 2), -0.8, productForm(0, 2)))); },
       "T2 "},
      {"CH4 spherical d z2", methane, kSphericalDOnFirst, [](const Scene& s) { s.w.d(1, dz2Form()); }, "E  "},
      {"CH4 spherical d x2-y2", methane, kSphericalDOnFirst, [](const Scene& s) { s.w.d(1, dx2y2Form()); }, "E  "},
      {"CH4 spherical d E mixture", methane, kSphericalDOnFirst,
       [](const Scene& s) { s.w.d(1, combine(-0.3, dz2Form(), 0.95, dx2y2Form())); }, "E  "},
      {"CH4 spherical d xy", methane, kSphericalDOnFirst, [](const Scene& s) { s.w.d(1, productForm(0, 1)); }, "T2 "},
      {"CH4 spherical d xz", methane, kSphericalDOnFirst, [](const Scene& s) { s.w.d(1, productForm(0, 2)); }, "T2 "},
      {"CH4 spherical d T2 mixture", methane, kSphericalDOnFirst,
       [](const Scene& s) { s.w.d(1, combine(0.48, productForm(1, 2), 0.6, combine(1, productForm(0, 1), -0.8, productForm(0, 2)))); },
       "T2 "},

      // Carbon dioxide, D-infinity-h (O at +z is atom 2).
      {"CO2 sigma g+", carbonDioxide, kPlain, [](const Scene& s) { s.w.s(1, 0.5).s(2, 0.4).s(3, 0.4); }, "Sg+"},
      {"CO2 sigma u+", carbonDioxide, kPlain, [](const Scene& s) { s.w.p(1, times(0.6, Z)).s(2, -0.3).s(3, 0.3); }, "Su+"},
      {"CO2 pi u, C px", carbonDioxide, kPlain, [](const Scene& s) { s.w.p(1, times(0.5, X)).p(2, times(0.4, X)).p(3, times(0.4, X)); }, "Piu"},
      {"CO2 pi u, C py", carbonDioxide, kPlain, [](const Scene& s) { s.w.p(1, times(0.5, Y)).p(2, times(0.4, Y)).p(3, times(0.4, Y)); }, "Piu"},
      {"CO2 pi u, oxygens only", carbonDioxide, kPlain, [](const Scene& s) { s.w.p(2, times(0.7, X)).p(3, times(0.7, X)); }, "Piu"},
      {"CO2 pi g, oxygen px", carbonDioxide, kPlain, [](const Scene& s) { s.w.p(2, times(0.7, X)).p(3, times(-0.7, X)); }, "Pig"},
      {"CO2 pi g, oxygen py", carbonDioxide, kPlain, [](const Scene& s) { s.w.p(2, times(0.7, Y)).p(3, times(-0.7, Y)); }, "Pig"},
      {"CO2 pi g, carbon dxz", carbonDioxide, kCartesianDOnFirst,
       [](const Scene& s) { s.w.d(1, productForm(0, 2)).p(2, times(0.3, X)).p(3, times(-0.3, X)); }, "Pig"},

      // Water, C2v: s and pz totally symmetric; the p functions perpendicular to the axis are the
      // two B irreps (which is which: see WaterPlaneDecidesB1AndB2).
      {"H2O O 2s", water, kPlain, [](const Scene& s) { s.w.s(1, 0.7); for (int h : kWaterH) s.w.s(h, 0.2); }, "A1 "},
      {"H2O O pz", water, kPlain, [](const Scene& s) { s.w.p(1, times(0.7, Z)); s.sAlong(kWaterH, Z, 0.2); }, "A1 "},
      {"H2O H 1s in phase only", water, kPlain, [](const Scene& s) { for (int h : kWaterH) s.w.s(h, 0.6); }, "A1 "},

      // Linear without inversion centre (H-C-N along z): a pi orbital is labelled by its direction.
      {"HCN pi along x", hydrogenCyanide, kPlain, [](const Scene& s) { s.w.p(2, times(0.6, X)).p(3, times(0.5, X)); }, "E1x", false},
      {"HCN pi along y", hydrogenCyanide, kPlain, [](const Scene& s) { s.w.p(2, times(0.6, Y)).p(3, times(0.5, Y)); }, "E1y", false},
      {"HCN sigma", hydrogenCyanide, kPlain, [](const Scene& s) { s.w.s(1, 0.3).s(2, 0.5).p(3, times(0.5, Z)); }, "A1 "},
  };
}

std::vector<std::vector<double>> writeOrbital(const OrbitalCase& c, const MoleculeOperations& ops,
                                              const AtomicBasis& basis, const Mat3& turn) {
  OrbitalWriter w(basis, turn);
  c.build(Scene{ops, w});
  return {w.coefficients()};
}

TEST(OrbitalLabels, LabelsThatChemistryPredicts) {
  const Mat3 general = corvin::test::generalPlacement().rotation;
  for (const OrbitalCase& c : chemistryCases()) {
    const Molecule m = c.molecule();
    const MoleculeOperations ops = corvin::test::operationsOf(m);
    ASSERT_EQ(ops.grp, m.group) << c.what;
    const AtomicBasis basis = corvin::test::minimalBasis(m.types, c.basis);
    // The same orbital and operations in the molecule's own frame and turned into a general one.
    for (const Mat3& turn : {cm::identity3(), general}) {
      if (!c.anyFrame && turn == general) continue;
      LabelCall call(m, corvin::test::turned(ops, turn), basis, writeOrbital(c, ops, basis, turn));
      call.run();
      EXPECT_EQ(call.label(1), c.expected) << c.what << (turn == general ? ", turned" : "");
      for (int i = 2; i <= call.nbf; ++i) EXPECT_EQ(call.label(i), "???") << c.what << ": empty orbital " << i;
    }
  }
}

// C2v labels B1 by the operation at position 3: +1 there. A p function perpendicular to the
// molecular plane is symmetric under the other plane (the one exchanging the hydrogens) and
// antisymmetric under the molecular plane; the in-plane one the reverse.
TEST(OrbitalLabels, WaterPlaneDecidesB1AndB2) {
  using namespace corvin::test;
  const Molecule m = water();
  const MoleculeOperations ops = operationsOf(m);
  ASSERT_EQ(ops.nops, 4);
  const bool thirdExchangesHydrogens = ops.image(3, 2) == 3;
  ASSERT_NE(thirdExchangesHydrogens, ops.image(4, 2) == 3) << "one plane exchanges the hydrogens";
  const char* outOfPlane = thirdExchangesHydrogens ? "B1 " : "B2 ";
  const char* inPlane = thirdExchangesHydrogens ? "B2 " : "B1 ";

  // The normal of the molecular plane and the in-plane direction perpendicular to the axis.
  const Vec3 h2 = ops.position(2), h3 = ops.position(3);
  const Vec3 hh = cm::normalized({h2[0] - h3[0], h2[1] - h3[1], h2[2] - h3[2]});
  const Vec3 normal = cm::normalized(cm::cross(hh, Z));
  const AtomicBasis basis = minimalBasis(m.types);
  OrbitalWriter perpendicular(basis), parallel(basis), hydrogens(basis);
  perpendicular.p(1, times(0.8, normal));
  parallel.p(1, times(0.6, hh)).s(2, 0.3).s(3, -0.3);
  hydrogens.s(2, 0.6).s(3, -0.6);
  LabelCall call(m, ops, basis, {perpendicular.coefficients(), parallel.coefficients(), hydrogens.coefficients()});
  call.run();
  EXPECT_EQ(call.label(1), outOfPlane);
  EXPECT_EQ(call.label(2), inPlane);
  EXPECT_EQ(call.label(3), inPlane);
}

// A labelled orbital's ichr column holds its irrep's characters. Computed from the operations: a
// p orbital spans the vector representation, whose character is the trace; in Td that is T2 itself,
// in C3v it is A1 + E, so E has the trace minus 1.
TEST(OrbitalLabels, LabelledColumnsHoldTheCharacters) {
  using namespace corvin::test;
  struct Case {
    Molecule (*molecule)();
    double traceShift;
  };
  for (const Case& c : {Case{methane, 0.0}, Case{ammonia, -1.0}}) {
    const Molecule m = c.molecule();
    const MoleculeOperations ops = operationsOf(m);
    const AtomicBasis basis = minimalBasis(m.types);
    OrbitalWriter w(basis);
    w.p(1, times(0.8, X));
    LabelCall call(m, ops, basis, {w.coefficients()});
    call.run();
    std::vector<int> expected;
    for (int k = 1; k <= ops.nops; ++k)
      expected.push_back(static_cast<int>(std::lround(ops.op(k)[0] + ops.op(k)[4] + ops.op(k)[8] + c.traceShift)));
    EXPECT_EQ(call.ichrColumn(1), expected) << m.name;
    EXPECT_EQ(call.ifirst, basis.first) << m.name;
  }
}

// Degenerate orbitals of groups that the class sums do not cover keep "???"; so does a pi orbital of
// a linear molecule without inversion centre that lies between x and y.
TEST(OrbitalLabels, DegenerateSetsBeyondTheHeuristic) {
  using namespace corvin::test;
  struct Case {
    const char* what;
    Molecule (*molecule)();
    Vec3 lobe;
    int atom;
    const char* expected;
  };
  const Case cases[] = {
      {"S4 central px", orthocarbonicAcidS4, X, 1, "???"},
      {"S4 central py", orthocarbonicAcidS4, Y, 1, "???"},
      {"S4 central pz", orthocarbonicAcidS4, Z, 1, "B  "},
      {"HCN pi at 45 degrees", hydrogenCyanide, cm::normalized({1, 1, 0}), 2, "???"},
  };
  for (const Case& c : cases) {
    const Molecule m = c.molecule();
    const MoleculeOperations ops = operationsOf(m);
    const AtomicBasis basis = minimalBasis(m.types);
    OrbitalWriter w(basis);
    w.p(c.atom, times(0.7, c.lobe));
    LabelCall call(m, ops, basis, {w.coefficients()});
    call.run();
    EXPECT_EQ(call.label(1), c.expected) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// The first function of each atom, atoms without shells

TEST(OrbitalLabels, FirstFunctionsOfAtomsWithShells) {
  using namespace corvin::test;
  // H-C-N with a bare carbon: the hydrogen's s is function 1, the nitrogen's shells 2..5; the
  // carbon keeps the caller's value, the first atom always gets 1.
  const Molecule hcn = hydrogenCyanide();
  const AtomicBasis basis = minimalBasis(hcn.types, BasisOptions{false, 0, false, {false, true, false}});
  OrbitalWriter w(basis);
  w.p(3, times(0.9, X));
  LabelCall call(hcn, operationsOf(hcn), basis, {w.coefficients()});
  call.run();
  EXPECT_EQ(call.ifirst, (std::vector<int>{1, kSentinel, 2}));
  EXPECT_EQ(call.label(1), "E1x");

  // Ammonia with a bare nitrogen: atom 1 gets 1 although its first function is none.
  const Molecule nh3 = ammonia();
  const AtomicBasis hOnly = minimalBasis(nh3.types, BasisOptions{false, 0, false, {true}});
  OrbitalWriter e(hOnly);
  e.s(2, 0.8).s(3, -0.4).s(4, -0.4);
  LabelCall onH(nh3, operationsOf(nh3), hOnly, {e.coefficients()});
  onH.run();
  EXPECT_EQ(onH.ifirst, (std::vector<int>{1, 1, 2, 3}));
  EXPECT_EQ(onH.label(1), "E  ");
}

// ---------------------------------------------------------------------------------------------
// Orbitals without a usable leading coefficient, and calls that label nothing

TEST(OrbitalLabels, OrbitalsWithoutUsableLead) {
  using namespace corvin::test;
  const Molecule m = ammonia();
  const MoleculeOperations ops = operationsOf(m);
  const AtomicBasis basis = minimalBasis(m.types);
  std::vector<double> small(basis.nbf, 0.09), withNaN(basis.nbf, 0.0), exactlyTenth(basis.nbf, 0.0),
      withInfinity(basis.nbf, 0.0);
  withNaN[basis.pFn[0] - 1] = 0.7;
  withNaN[basis.sFn[2] - 1] = std::numeric_limits<double>::quiet_NaN();
  exactlyTenth[basis.pFn[0] - 1] = 0.1;  // 0.1 qualifies as leading
  withInfinity[basis.sFn[0] - 1] = 0.5;
  withInfinity[basis.sFn[1] - 1] = std::numeric_limits<double>::infinity();
  LabelCall call(m, ops, basis, {small, withNaN, exactlyTenth, withInfinity});
  call.run();
  EXPECT_EQ(call.label(1), "???");
  EXPECT_TRUE(call.ichrColumnUntouched(1));
  EXPECT_EQ(call.label(2), "???");
  EXPECT_TRUE(call.ichrColumnUntouched(2));
  EXPECT_EQ(call.label(3), "E  ");
  EXPECT_EQ(call.ichrColumn(3), (std::vector<int>{2, -1, -1, 0, 0, 0}));
  EXPECT_EQ(call.label(4), "???");
  EXPECT_TRUE(call.ichrColumnUntouched(4));
}

TEST(OrbitalLabels, CallsThatLabelNothing) {
  using namespace corvin::test;
  const Molecule m = ammonia();
  const MoleculeOperations ops = operationsOf(m);
  const AtomicBasis basis = minimalBasis(m.types);
  OrbitalWriter w(basis);
  w.p(1, times(0.7, X));
  const LabelCall good(m, ops, basis, {w.coefficients()});

  struct Case {
    const char* what;
    std::function<void(LabelCall&)> spoil;
  };
  const Case cases[] = {
      {"a group without integer table", [](LabelCall& c) { c.grp = "OH "; c.norder = 4; }},
      {"an order without table", [](LabelCall& c) { c.norder = 7; }},
      {"more operations than the group has", [](LabelCall& c) { c.nops = 7; }},
      {"no operation", [](LabelCall& c) { c.nops = 0; }},
      {"more than 48 operations", [](LabelCall& c) { c.nops = 49; }},
      {"an operation leaving an atom without partner", [](LabelCall& c) { c.atmperm[1 + 48 * 2] = 0; }},
      {"an image atom beyond natoms", [](LabelCall& c) { c.atmperm[1 + 48 * 2] = 5; }},
      {"a shell on atom 0", [](LabelCall& c) { c.shells[0].shellatom = 0; }},
      {"a shell beyond natoms", [](LabelCall& c) { c.shells.back().shellatom = 5; }},
      {"a shell class above d", [](LabelCall& c) { c.shells[0].shellclass = 3; }},
      {"a shell form other than 0 and 1", [](LabelCall& c) { c.shells[1].shellform = 2; }},
      {"more shell functions than nbf",
       [](LabelCall& c) {
         c.nbf -= 1;
         c.cmo.resize(static_cast<std::size_t>(c.nbf) * c.nbf);
       }},
      {"the nitrogen's shells split by the hydrogens",
       [](LabelCall& c) { std::swap(c.shells[1], c.shells.back()); }},
      {"exchanged hydrogens with different shells",
       [](LabelCall& c) {
         c.shells.push_back({1, 0, 0, 4, 1});
         c.nshell += 1;
         c.nbf += 3;
         c.cmo.assign(static_cast<std::size_t>(c.nbf) * c.nbf, 0.0);
         c.cmo[1] = 0.7;
       }},
      {"no atom", [](LabelCall& c) { c.natoms = 0; }},
  };
  for (const Case& c : cases) {
    LabelCall call = good;
    c.spoil(call);
    call.run();
    for (int i = 1; i <= call.nbf; ++i) EXPECT_EQ(call.label(i), "???") << c.what << ", orbital " << i;
    EXPECT_TRUE(call.untouched()) << c.what;
  }

  LabelCall c1 = good;
  c1.grp = "C1 ";
  c1.run();
  for (int i = 1; i <= c1.nbf; ++i) EXPECT_EQ(c1.label(i), " A ");
  EXPECT_TRUE(c1.untouched());

  LabelCall fine = good;
  fine.run();
  EXPECT_EQ(fine.label(1), "E  ") << "the unspoilt call labels";
}

}  // namespace
