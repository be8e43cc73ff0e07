// The rotational symmetry number thermoc takes from every group name the library hands out: the
// code and order of symaxs_, their display form from prettygroup_, and the display name symsearch_
// returns without an order, against the textbook numbers (the order of the rotational subgroup).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "corvin/thermo.h"
#include "support/capture.h"
#include "support/group_kit.h"
#include "support/molecules.h"
#include "support/symsearch_outputs.h"
#include "thermo/rrho_reference.h"

namespace corvin::test {
namespace {

namespace gk = groupkit;

constexpr double kPi = 3.141592653589793;
constexpr double kT = 298.15;
constexpr double kMass = 50.0;
const std::vector<double> kModes = {1000.0};

// The rotation row of thermoc for the name and order, on moments that keep the entropy well above
// its floor; false when thermoc refuses.
bool rotationEntropy(const std::string& pg, int n, bool linear, double* entropy) {
  const std::array<double, 3> mom = linear ? std::array<double, 3>{0.0, 30.0, 30.0} : std::array<double, 3>{10.0, 20.0, 30.0};
  std::vector<ThermoRow> table(kModes.size() + 4);
  if (thermoc(pg.c_str(), n, static_cast<int>(kModes.size()), kModes.data(), mom.data(), kMass, 0.0, 0.0, 0.0, 0.0, kT,
              1.0, 1.0, nullptr, nullptr, nullptr, nullptr, nullptr, table.data()) != 0)
    return false;
  *entropy = table[1].entropy;
  return true;
}

void expectSigma(const std::string& pg, int n, bool linear, double sigma) {
  SCOPED_TRACE("'" + pg + "' n = " + std::to_string(n));
  double entropy = 0.0;
  ASSERT_TRUE(rotationEntropy(pg, n, linear, &entropy));
  const std::array<double, 3> mom = linear ? std::array<double, 3>{0.0, 30.0, 30.0} : std::array<double, 3>{10.0, 20.0, 30.0};
  const double expected = referenceThermo(kMass, mom, linear, sigma, kModes, kT, 1.0).rotation.entropy;
  EXPECT_NEAR(entropy, expected, 1e-9 * expected);
}

struct Named {
  std::string code;  // symaxs_
  int n = 0;
  std::string display;  // prettygroup_ of the code and n
  std::string search;   // symsearch_'s exact group
};

std::string trimmed(const char* name) {
  std::string s(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Named namesOf(const std::vector<int>& types, const std::vector<double>& xyz) {
  Named out;
  const int natoms = static_cast<int>(types.size());
  std::vector<double> work(xyz.size());
  std::array<double, 9> R{};
  char grp[4] = "???";
  double tol = 1e-4;
  const int use1 = 1, use2 = 0;
  symaxs_(&natoms, types.data(), xyz.data(), work.data(), R.data(), grp, &out.n, &tol, &use1, &use2, 3);
  grp[3] = '\0';
  out.code = grp;
  char display[4];
  std::copy(grp, grp + 4, display);
  prettygroup_(display, out.n);
  out.display = display;
  test::SymsearchOutputs search;
  search.xyzA.resize(xyz.size());
  test::symsearchInto(natoms, types.data(), xyz.data(), search);
  out.search = search.grp;
  return out;
}

// Codes whose name alone fixes the group, so that n = 0 loses nothing.
bool orderFree(const std::string& code) {
  for (const char* c : {"C1 ", "CS ", "CI ", "CIV", "DIH", "TD ", "TH ", "O  ", "OH ", "IH "})
    if (code == c) return true;
  return false;
}

// sigma belongs to the group of the code; searchSigma to the group symsearch_ names (the same
// unless the search falls back to a subgroup).
void expectEveryName(const Named& names, bool linear, double sigma, double searchSigma) {
  SCOPED_TRACE(names.code + " " + std::to_string(names.n) + ", display '" + names.display + "', search '" +
               names.search + "'");
  expectSigma(names.code, names.n, linear, sigma);
  expectSigma(names.display, names.n, linear, sigma);
  expectSigma(trimmed(names.display.c_str()), 0, linear, sigma);
  expectSigma(names.search, names.n, linear, searchSigma);
  expectSigma(names.search, 0, linear, searchSigma);
  if (orderFree(names.code)) expectSigma(names.code, 0, linear, sigma);
}

TEST(SymmetryNumber, EveryNameTheSearchGivesTextbookMoleculesCountsItsRotations) {
  struct Case {
    Molecule molecule;
    double sigma;  // textbook rotational symmetry number
    const char* search = nullptr;  // the name symsearch_ gives when it is another group's
    double searchSigma = 0;
  };
  const Case cases[] = {
      {water(), 2},
      {ammonia(), 3},
      {methane(), 12},
      {ethylene(), 4},
      {benzene(), 12},
      {ethaneStaggered(), 6},
      {ethaneEclipsed(), 6},
      {allene(), 4},
      {dichloroethyleneTrans(), 2},
      {orthocarbonicAcidS4(), 2},
      {dichlorodifluoroethaneMeso(), 1},
      {carbonDioxide(), 2},
      {hydrogenCyanide(), 1},
      {boronTrifluoride(), 6},
      {sulfurHexafluoride(), 24},
      {cubane(), 24},
      {ferroceneEclipsed(), 10},
      {ferroceneStaggered(), 10},
      // The 120 operations of Ih exceed the operation lists: symsearch_ falls back to S10.
      {dodecaborate(), 60, "S10", 5},
  };
  CaptureOutput quiet;  // the fallback's two-line message
  for (const Case& c : cases) {
    SCOPED_TRACE(c.molecule.name);
    const Named names = namesOf(c.molecule.types, c.molecule.xyz);
    ASSERT_EQ(names.code, c.molecule.group);
    const bool linear = names.code == "CIV" || names.code == "DIH";
    EXPECT_EQ(trimmed(names.search.c_str()), c.search != nullptr ? std::string(c.search) : trimmed(names.display.c_str()));
    expectEveryName(names, linear, c.sigma, c.search != nullptr ? c.searchSigma : c.sigma);
  }
}

TEST(SymmetryNumber, GroupsBuiltFromTheirOperationsCountTheirRotations) {
  const gk::Vec3 x{1, 0, 0}, z{0, 0, 1}, diagonal{1, 1, 1};
  struct Case {
    const char* label;
    std::vector<gk::Mat3> generators;
    std::vector<gk::Atom> seeds;
    double sigma;  // textbook
  };
  const std::vector<Case> cases{
      {"C1", {}, {{6, {0, 0, 0}}, {1, {0.63, 0.63, 0.63}}, {9, {-0.78, -0.78, 0.78}}, {17, {1.02, -1.02, -1.02}},
                  {35, {-1.12, 1.12, -1.12}}}, 1},
      {"Cs", {}, {{8, {0, 0, 0}}, {1, {0.97, 0, 0}}, {17, {-0.31, 1.65, 0}}}, 1},
      {"C2", {gk::rotation(z, kPi)}, {{8, {0.74, 0, 0.05}}, {1, {0.83, 0.88, 0.38}}}, 2},
      {"C3", {gk::rotation(z, 2 * kPi / 3)}, {{7, {0, 0, 0.4}}, {6, {1.4, 0.3, -0.2}}, {1, {2.1, -0.4, 0.5}}}, 3},
      {"D3", {gk::rotation(z, 2 * kPi / 3), gk::rotation(x, kPi)}, {{27, {0, 0, 0}}, {7, {1.5, 0.6, 1.1}}, {6, {2.4, 0, 0}}},
       6},
      {"S6", {gk::improper(z, kPi / 3)}, {{26, {0, 0, 0}}, {6, {1.4, 0.3, 0.6}}, {1, {2.1, 1.2, 0.2}}}, 3},
      {"S8", {gk::improper(z, kPi / 4)}, {{26, {0, 0, 0}}, {6, {1.4, 0.3, 0.6}}, {1, {2.1, 1.2, 0.2}}}, 4},
      {"T (named TD by the search)", {gk::rotation(z, kPi), gk::rotation(diagonal, 2 * kPi / 3)},
       {{14, {0, 0, 0}}, {8, {0.9, 0.9, 0.9}}, {1, {1.7, 0.6, 0.2}}}, 12},
      {"Th", {gk::rotation(z, kPi), gk::rotation(diagonal, 2 * kPi / 3), gk::inversion()},
       {{26, {0, 0, 0}}, {9, {1.9, 0.7, 0.3}}}, 12},
      {"O", {gk::rotation(z, kPi / 2), gk::rotation(x, kPi / 2)}, {{26, {0, 0, 0}}, {17, {2.3, 0, 0}}, {9, {1.9, 0.7, 0.3}}},
       24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto ops = gk::closure(c.generators);
    // Group theory first: the symmetry number is the number of proper rotations.
    int proper = 0;
    for (const gk::Mat3& op : ops) {
      const double det = op[0] * (op[4] * op[8] - op[7] * op[5]) - op[3] * (op[1] * op[8] - op[7] * op[2]) +
                         op[6] * (op[1] * op[5] - op[4] * op[2]);
      if (det > 0) ++proper;
    }
    EXPECT_EQ(proper, c.sigma);
    const gk::Molecule m = gk::orbitMolecule(ops, c.seeds);
    expectEveryName(namesOf(m.types, m.xyz), false, c.sigma, c.sigma);
  }
}

TEST(SymmetryNumber, DisplayNamesOfTheFormatterWithoutAnOrder) {
  // What prettygroup_ makes of codes with orders the search's fixtures do not reach; thermoc gets
  // the display name with n = 0.
  struct Case {
    const char* code;
    int n;
    const char* display;
    double sigma;
  };
  const Case cases[] = {
      {"S2N", 1, "S2", 1},   {"S2N", 2, "S4", 2},    {"S2N", 5, "S10", 5}, {"S2N", 6, "S12", 6},
      {"CNV", 10, "C10", 10}, {"DNH", 10, "D10", 20}, {"DND", 12, "D12", 24}, {"CNH", 4, "C4h", 4},
      {"KH ", 0, "Kh", 1},   {"OH ", 0, "Oh", 24},   {"IH ", 0, "IH", 60},  {"TD ", 0, "Td", 12},
  };
  for (const Case& c : cases) {
    char name[4] = {c.code[0], c.code[1], c.code[2], '\0'};
    prettygroup_(name, c.n);
    ASSERT_EQ(trimmed(name), c.display) << c.code << " " << c.n;
    expectSigma(name, 0, false, c.sigma);
    expectSigma(c.display, 0, false, c.sigma);
    if (c.n > 0) expectSigma(c.code, c.n, false, c.sigma);
  }
}

}  // namespace
}  // namespace corvin::test
