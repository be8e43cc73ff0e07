// A molecule's point group does not depend on its frame or on the numbering of its atoms: molecules
// of exact symmetry, many with no atom on any axis or mirror plane, turned at random and renumbered
// at random, give one group, the one chemistry and group theory give them. symsearch_ finds the same
// exact group, and its ladder answers as the ladder run step by step through the plain exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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

namespace gk = test::groupkit;
using gk::Mat3;
using gk::Vec3;
using gk::kPi;

struct Case {
  std::string name;
  gk::Molecule molecule;
  // The group as the drivers name it, with its operation count and the orbits of the atoms under it.
  const char* code;
  int n, nops, nuniq;
  std::vector<double> tolerances = {1e-4, 0.01};
};

gk::Molecule fromFixture(const test::Molecule& m) {
  gk::Molecule g;
  g.xyz = m.xyz;
  g.types = m.types;
  return g;
}

const double kPhi = (1 + std::sqrt(5.0)) / 2;

std::vector<Mat3> group(const std::vector<Mat3>& generators) { return gk::closure(generators); }

std::vector<Mat3> c3v() { return group({gk::rotation(gk::kZ, 2 * kPi / 3), gk::reflection(gk::kY)}); }
std::vector<Mat3> d3() { return group({gk::rotation(gk::kZ, 2 * kPi / 3), gk::rotation(gk::kX, kPi)}); }
std::vector<Mat3> d2d() { return group({gk::improper(gk::kZ, kPi / 2), gk::rotation(gk::kX, kPi)}); }
std::vector<Mat3> d3d() {
  return group({gk::rotation(gk::kZ, 2 * kPi / 3), gk::rotation(gk::kX, kPi), gk::inversion()});
}
std::vector<Mat3> d6h() {
  return group({gk::rotation(gk::kZ, kPi / 3), gk::rotation(gk::kX, kPi), gk::reflection(gk::kZ)});
}
std::vector<Mat3> td() { return group({gk::improper(gk::kZ, kPi / 2), gk::rotation({1, 1, 1}, 2 * kPi / 3)}); }
std::vector<Mat3> oh() {
  return group({gk::rotation(gk::kZ, kPi / 2), gk::rotation({1, 1, 1}, 2 * kPi / 3), gk::inversion()});
}
std::vector<Mat3> th() {
  return group({gk::rotation(gk::kZ, kPi), gk::rotation({1, 1, 1}, 2 * kPi / 3), gk::inversion()});
}
// Five-fold axis along (0, 1, phi), two-fold axes along x, y, z.
std::vector<Mat3> ih() {
  return group({gk::rotation({0, 1, kPhi}, 2 * kPi / 5), gk::rotation(gk::kZ, kPi), gk::rotation({1, 1, 1}, 2 * kPi / 3),
                gk::inversion()});
}

// Cyclooctatetraene, tub-shaped (D2d): double bonds of 1.34 A along y at x = +-1.45 above the
// mean plane, along x below it, each bond to the next double bond 1.475 A; C-H 1.09 A along the
// outer bisector of each carbon's ring angle.
gk::Molecule cyclooctatetraene() {
  const double a = 1.45, b = 0.67, cc = 1.475;
  const double h = std::sqrt((cc * cc - 2 * (a - b) * (a - b)) / 4);
  const Vec3 c{a, b, h}, partner{a, -b, h}, next{b, a, -h};
  Vec3 out{};
  for (int k = 0; k < 3; ++k) {
    out[k] = (c[k] - partner[k]) / (2 * b) + (c[k] - next[k]) / cc;
  }
  const Vec3 u = test::colmajor::normalized(out);
  const Vec3 hydrogen{c[0] + 1.09 * u[0], c[1] + 1.09 * u[1], c[2] + 1.09 * u[2]};
  return gk::orbitMolecule(d2d(), {{6, c}, {1, hydrogen}});
}

// Ethane with one methyl group turned 30 degrees out of the staggered position (D3).
gk::Molecule gaucheEthane() {
  const double cc = 1.535, ch = 1.094, hcc = 111.2 * kPi / 180;
  const double z = cc / 2 - ch * std::cos(hcc), r = ch * std::sin(hcc), twist = 30 * kPi / 180;
  gk::Molecule m;
  m.types = {6, 6, 1, 1, 1, 1, 1, 1};
  m.xyz = {0, 0, cc / 2, 0, 0, -cc / 2};
  for (int k = 0; k < 3; ++k) {
    const double top = 2 * kPi * k / 3, bottom = top + kPi / 3 + twist;
    m.xyz.insert(m.xyz.end(), {r * std::cos(top), r * std::sin(top), z});
    m.xyz.insert(m.xyz.end(), {r * std::cos(bottom), r * std::sin(bottom), -z});
  }
  return m;
}

// A truncated icosahedron of carbon (the shape of C60), edge 1.42 A: every atom on a mirror plane,
// none on an axis.
gk::Molecule fullereneCage() {
  const double scale = 1.42 / 2;
  return gk::orbitMolecule(ih(), {{6, {0, scale, 3 * kPhi * scale}}});
}

// A bent triatomic X-A-X (C2v) with the given bond length and angle.
gk::Molecule bent(int centre, int outer, double bond, double degrees) {
  const double half = degrees * kPi / 360;
  gk::Molecule m;
  m.types = {centre, outer, outer};
  m.xyz = {0, 0, 0, bond * std::sin(half), 0, bond * std::cos(half), -bond * std::sin(half), 0, bond * std::cos(half)};
  return m;
}

// A rock-salt cube of two by two by two ions (Td).
gk::Molecule rockSaltCube() {
  gk::Molecule m;
  for (int s = 0; s < 8; ++s) {
    const int i = s & 1, j = s >> 1 & 1, k = s >> 2 & 1;
    m.types.push_back((i + j + k) % 2 == 0 ? 11 : 17);
    m.xyz.insert(m.xyz.end(), {2.82 * (i - 0.5), 2.82 * (j - 0.5), 2.82 * (k - 0.5)});
  }
  return m;
}

// Generic seeds: off every element of the groups above.
const std::vector<gk::Atom> kGeneral = {{6, {1.9, 0.7, 0.3}}, {1, {2.3, -0.4, 1.1}}};

std::vector<Case> cases() {
  return {
      {"C3v, atoms off the mirrors", gk::orbitMolecule(c3v(), {{7, {0, 0, 0.4}}, {6, {1.3, 0.4, -0.2}}, {1, {1.9, -0.7, 0.5}}}),
       "CNV", 3, 6, 3},
      {"D3, general orbits", gk::orbitMolecule(d3(), kGeneral), "DN ", 3, 6, 2},
      {"D2d, general orbits", gk::orbitMolecule(d2d(), kGeneral), "DND", 2, 8, 2},
      {"D3d, general orbits", gk::orbitMolecule(d3d(), kGeneral), "DND", 3, 12, 2},
      {"D6h, general orbits", gk::orbitMolecule(d6h(), kGeneral), "DNH", 6, 24, 2},
      {"Td, general orbits", gk::orbitMolecule(td(), kGeneral), "TD ", 3, 24, 2},
      {"Oh, general orbits", gk::orbitMolecule(oh(), kGeneral), "OH ", 4, 48, 2},
      {"Th, general orbit about a centre", gk::orbitMolecule(th(), {{26, {0, 0, 0}}, {9, {1.9, 0.7, 0.3}}}), "TH ", 2, 24, 2},
      // Icosahedral symmetry is held by the largest group the 48 places can list, Th (24 operations):
      // a general orbit of 120 atoms falls into five of its orbits; of the 60 atoms of the truncated
      // icosahedron, the 12 on the three mirror planes of Th form one orbit, the others two. At
      // tolerance 0.01 some of the hundreds of midpoints of the general orbit lie within the window
      // of a five-fold axis in some frames (then "S2N" with n 5), so that orbit is taken at 1e-4.
      {"Ih, general orbit", gk::orbitMolecule(ih(), {kGeneral[0]}), "TH ", 2, 24, 5, {1e-4}},
      {"fullerene-like cage", fullereneCage(), "TH ", 2, 24, 3},
      {"cyclooctatetraene", cyclooctatetraene(), "DND", 2, 8, 2},
      {"gauche ethane", gaucheEthane(), "DN ", 3, 6, 2},
      {"methane", fromFixture(test::methane()), "TD ", 3, 24, 2},
      {"rock-salt cube of eight ions", rockSaltCube(), "TD ", 3, 24, 2},
      {"sulfur dioxide", bent(16, 8, 1.4308, 119.3), "CNV", 2, 4, 2},
      {"oxygen difluoride", bent(8, 9, 1.405, 103.1), "CNV", 2, 4, 2},
      {"ozone", bent(8, 8, 1.278, 116.8), "CNV", 2, 4, 2},
  };
}

// A rotation drawn uniformly (from a random unit quaternion), a shift, and a renumbering.
struct Frame {
  Mat3 turn;
  Vec3 shift;
  std::vector<int> order;  // new atom k is old atom order[k]
};

Frame randomFrame(std::mt19937& rng, int atoms) {
  std::normal_distribution<double> gauss;
  double q[4];
  double norm = 0;
  for (double& c : q) {
    c = gauss(rng);
    norm += c * c;
  }
  norm = std::sqrt(norm);
  for (double& c : q) c /= norm;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  Frame f;
  f.turn = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y),
            2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
            2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
  std::uniform_real_distribution<double> shift(-3, 3);
  f.shift = {shift(rng), shift(rng), shift(rng)};
  f.order.resize(static_cast<std::size_t>(atoms));
  std::iota(f.order.begin(), f.order.end(), 0);
  std::shuffle(f.order.begin(), f.order.end(), rng);
  return f;
}

struct Placed {
  std::vector<double> xyz;
  std::vector<int> types;
};

Placed place(const gk::Molecule& m, const Frame& f) {
  Placed p;
  for (const int old : f.order) {
    const auto i = static_cast<std::size_t>(old);
    const Vec3 x = gk::apply(f.turn, {m.xyz[3 * i], m.xyz[3 * i + 1], m.xyz[3 * i + 2]});
    p.xyz.insert(p.xyz.end(), {x[0] + f.shift[0], x[1] + f.shift[1], x[2] + f.shift[2]});
    p.types.push_back(m.types[i]);
  }
  return p;
}

struct Found {
  std::string code;
  int n = 0, nops = 0, nuniq = 0;
};

Found exactGroup(const Placed& p, double tol) {
  const int count = static_cast<int>(p.types.size()), on = 1;
  std::vector<double> work(p.xyz.size()), symops(9 * 48);
  std::vector<int> atmperm(static_cast<std::size_t>(48) * count), iuniq(static_cast<std::size_t>(count)),
      iwork(static_cast<std::size_t>(count) * count);
  double R[9];
  char grp[3];
  Found f;
  int status = 0;
  symtryq_(&count, p.types.data(), p.xyz.data(), grp, &f.n, work.data(), R, &f.nops, atmperm.data(), symops.data(), &tol,
           &on, &on, &status, 3);
  f.code.assign(grp, 3);
  int ndof = 0, ierr = 0;
  mmnumdof_(&count, &f.nops, grp, &f.n, &ndof, &f.nuniq, iuniq.data(), atmperm.data(), iwork.data(), &ierr, 3);
  return f;
}

TEST(PointGroupInvariance, AnyFrameAndNumberingGiveTheTrueGroup) {
  std::mt19937 rng(20261229);
  for (const Case& c : cases()) {
    for (const double tol : c.tolerances) {
      for (int trial = 0; trial < 24; ++trial) {
        const Frame f = randomFrame(rng, c.molecule.size());
        const Found found = exactGroup(place(c.molecule, f), tol);
        SCOPED_TRACE(c.name + " tol " + std::to_string(tol) + " trial " + std::to_string(trial));
        EXPECT_EQ(found.code, c.code);
        EXPECT_EQ(found.n, c.n);
        EXPECT_EQ(found.nops, c.nops);
        EXPECT_EQ(found.nuniq, c.nuniq);
      }
    }
  }
}

TEST(PointGroupInvariance, SymsearchFindsTheGroupAndClimbsAsTheStepByStepLadder) {
  std::mt19937 rng(7);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Placed p = place(c.molecule, randomFrame(rng, c.molecule.size()));
    const int n = static_cast<int>(p.types.size());
    test::SymsearchOutputs s;
    s.xyzA.resize(p.xyz.size());
    test::CaptureOutput quiet;
    const int result = test::symsearchInto(n, p.types.data(), p.xyz.data(), s);
    const test::LadderResult steps = test::ladderBySteps(p.xyz, p.types);
    char display[4] = {c.code[0], c.code[1], c.code[2], '\0'};
    prettygroup_(display, c.n);
    EXPECT_STREQ(s.grp, display);
    EXPECT_EQ(s.nops, c.nops);
    EXPECT_EQ(s.nuniq, c.nuniq);
    EXPECT_EQ(steps.grp, s.grp);
    EXPECT_EQ(steps.nops, s.nops);
    EXPECT_EQ(steps.nuniq, s.nuniq);
    EXPECT_EQ(steps.ndof, s.ndof);
    ASSERT_EQ(steps.result, result);
    if (result == 0) continue;
    EXPECT_EQ(steps.grpA, s.grpA);
    EXPECT_EQ(steps.nopsA, s.nopsA);
    EXPECT_EQ(steps.nuniqA, s.nuniqA);
    EXPECT_EQ(steps.ndofA, s.ndofA);
    EXPECT_EQ(steps.xyzA, s.xyzA);
    EXPECT_EQ(steps.rms, s.rms);
    EXPECT_EQ(steps.dev, s.dev);
  }
}

}  // namespace
}  // namespace corvin
