// Symmetry-adapted functions as a host receives them: the basis of a textbook molecule described
// shell by shell, the operations of its group, the real character table; checked against the
// decompositions group theory predicts, for orthonormality, and by applying every operation to every
// column in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "support/atomic_basis.h"
#include "support/capture.h"
#include "support/molecule_operations.h"
#include "support/molecules.h"
#include "symmetry/tables/shell_transforms.h"
#include "symmetry/tables/symmetry_adapted.h"

namespace {

using corvin::test::AtomicBasis;
using corvin::test::BasisOptions;
using corvin::test::Molecule;
using corvin::test::MoleculeOperations;

constexpr int kSentinel = -31;
constexpr double kSentinelReal = -31.5;

int kindOf(const shellrec& s) {
  if (s.shellclass == 0) return 1;
  if (s.shellclass == 1) return s.shellform == 0 ? 4 : 3;
  return s.shellform == 0 ? 6 : 5;
}

// One symorb_ call with every argument in hand.
struct AdaptedCall {
  int ispher = 0, nshell = 0, nbf = 0, lmax = 0, nops = 0;
  std::vector<int> shlperm, ishfirst, ishkind;
  std::vector<double> ptrans = std::vector<double>(9 * 48), dtrans = std::vector<double>(36 * 48);
  std::vector<double> chartab = std::vector<double>(12 * 48);
  int nirr = 0, nrow = 0, icplx = 0, lok = 0;
  std::string labels = std::string(36, ' ');
  int nsym = kSentinel;
  std::vector<int> symcnt = std::vector<int>(24, kSentinel), symdim = std::vector<int>(24, kSentinel);
  std::string symlab = std::string(72, '#');
  std::vector<double> coef;

  void run() {
    coef.assign(static_cast<std::size_t>(std::max(nbf, 1)) * std::max(nbf, 1), kSentinelReal);
    symorb_(&ispher, &nshell, &nbf, &lmax, &nops, shlperm.data(), ptrans.data(), dtrans.data(), ishfirst.data(),
            ishkind.data(), chartab.data(), &nirr, &nrow, &icplx, labels.data(), &nsym, symcnt.data(), symdim.data(),
            symlab.data(), coef.data(), 3, 3);
  }
  double table(int r, int k) const { return chartab[(r - 1) + nrow * (k - 1)]; }
  int dim(int r) const { return static_cast<int>(table(r, 1)); }
  std::string label(int r) const {
    std::string l = labels.substr(3 * (r - 1), 3);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    return l;
  }
  std::vector<double> column(int j) const {  // 1-based
    return std::vector<double>(coef.begin() + static_cast<std::ptrdiff_t>(nbf) * (j - 1),
                               coef.begin() + static_cast<std::ptrdiff_t>(nbf) * j);
  }
  // Summary as "label count/dim" entries.
  std::vector<std::string> summary() const {
    std::vector<std::string> out;
    for (int e = 0; e < nsym; ++e) {
      std::string l = symlab.substr(3 * e, 3);
      while (!l.empty() && l.back() == ' ') l.pop_back();
      out.push_back(l + " " + std::to_string(symcnt[e]) + "/" + std::to_string(symdim[e]));
    }
    return out;
  }

  // The image of a coefficient vector under operation k: function c of shell s goes to the sum over
  // j of T(c, j) times function j of the image shell.
  std::vector<double> image(int k, const std::vector<double>& v) const {
    std::vector<double> w(v.size(), 0.0);
    for (int s = 1; s <= nshell; ++s) {
      const int t = shlperm[(k - 1) + 48 * (s - 1)], kind = ishkind[s - 1];
      auto move = [&](int from, int to, int n, const double* m, int ld) {
        for (int c = 0; c < n; ++c)
          for (int j = 0; j < n; ++j) w[to + j] += v[from + c] * m[c + ld * j];
      };
      const int from = ishfirst[s - 1] - 1, to = ishfirst[t - 1] - 1;
      const double one = 1.0;
      const double* p = ptrans.data() + 9 * (k - 1);
      const double* d = dtrans.data() + 36 * (k - 1);
      if (kind == 1) move(from, to, 1, &one, 1);
      if (kind == 3) move(from, to, 3, p, 3);
      if (kind == 4) {
        move(from, to, 1, &one, 1);
        move(from + 1, to + 1, 3, p, 3);
      }
      if (kind == 5 || kind == 6) move(from, to, kind, d, 6);
    }
    return w;
  }
};

// The symorb_ arguments for a molecule's basis: the image shell is the shell at the same place on
// the image atom; p functions mix by the operation matrix, d functions by its d transformation.
AdaptedCall adaptedCall(const Molecule& m, const MoleculeOperations& ops, const AtomicBasis& basis, int lmax) {
  AdaptedCall a;
  a.nshell = static_cast<int>(basis.shells.size());
  a.nbf = basis.nbf;
  a.lmax = lmax;
  a.nops = ops.nops;
  a.ispher = basis.sphericalD ? 1 : 0;
  std::vector<std::vector<int>> shellsOfAtom(m.atoms() + 1);
  int first = 1;
  for (int s = 0; s < a.nshell; ++s) {
    shellsOfAtom[basis.shells[s].shellatom].push_back(s + 1);
    a.ishfirst.push_back(first);
    a.ishkind.push_back(kindOf(basis.shells[s]));
    first += a.ishkind.back();
  }
  a.shlperm.assign(48 * static_cast<std::size_t>(std::max(a.nshell, 1)), 0);
  for (int s = 0; s < a.nshell; ++s) {
    const int atom = basis.shells[s].shellatom;
    const auto& own = shellsOfAtom[atom];
    const std::size_t place = std::find(own.begin(), own.end(), s + 1) - own.begin();
    for (int k = 1; k <= ops.nops; ++k) a.shlperm[(k - 1) + 48 * s] = shellsOfAtom[ops.image(k, atom)][place];
  }
  for (int k = 1; k <= ops.nops; ++k) {
    std::copy(ops.op(k), ops.op(k) + 9, a.ptrans.begin() + 9 * (k - 1));
    corvin::dShellTransform(ops.op(k), basis.sphericalD, a.dtrans.data() + 36 * (k - 1));
  }
  const int order = ops.norder;
  chtabl_(ops.grp.c_str(), &order, &a.lok, &a.nirr, &a.nrow, &a.icplx, a.labels.data(), a.chartab.data(), 3, 3);
  return a;
}

double dotOf(const std::vector<double>& u, const std::vector<double>& v) {
  return std::inner_product(u.begin(), u.end(), v.begin(), 0.0);
}

// How far w lies outside the plane of u and v (least squares through their 2 x 2 Gram matrix).
double outsidePlane(const std::vector<double>& w, const std::vector<double>& u, const std::vector<double>& v) {
  const double uu = dotOf(u, u), uv = dotOf(u, v), vv = dotOf(v, v), wu = dotOf(w, u), wv = dotOf(w, v);
  const double det = uu * vv - uv * uv;
  const double a = (wu * vv - wv * uv) / det, b = (wv * uu - wu * uv) / det;
  double worst = 0.0;
  for (std::size_t f = 0; f < w.size(); ++f) worst = std::max(worst, std::fabs(w[f] - a * u[f] - b * v[f]));
  return worst;
}

// Every property of a successful call that does not depend on the molecule: columns normalised and
// orthogonal, then zero; each irrep's copies in their place; every operation carries each first
// column into its character times itself (one-dimensional) or into the combination of the pair that
// the matrix rows (1,1) and (2,1) give, and keeps the plane of every pair. Six Cartesian d functions
// are not orthonormal (xx and yy overlap, the products carry sqrt(3)), so there a pair's two
// columns, each normalised over the coefficients, are only a basis of the pair's plane.
void expectSymmetryAdapted(const AdaptedCall& a, const std::string& what) {
  std::vector<int> count(a.nirr + 1, 0);
  for (int e = 0; e < a.nsym; ++e)
    for (int r = 1; r <= a.nirr; ++r)
      if (a.symlab.compare(3 * e, 3, a.labels, 3 * (r - 1), 3) == 0) count[r] = a.symcnt[e];
  int made = 0;
  for (int r = 1; r <= a.nirr; ++r) made += count[r] * a.dim(r);
  ASSERT_LE(made, a.nbf) << what;
  EXPECT_EQ(made, a.nbf) << what << ": every function is in some column";
  bool cartesianD = false;
  for (int s = 0; s < a.nshell; ++s) cartesianD = cartesianD || (a.ishkind[s] == 6 && a.lmax >= 2);

  // The partner of column j, 0 for none.
  std::vector<int> partnerOf(a.nbf + 1, 0);
  for (int r = 1, base = 0; r <= a.nirr; base += count[r] * a.dim(r), ++r)
    if (a.dim(r) == 2)
      for (int copy = 1; copy <= count[r]; ++copy) {
        partnerOf[base + copy] = base + copy + count[r];
        partnerOf[base + copy + count[r]] = base + copy;
      }
  for (int i = 1; i <= a.nbf; ++i)
    for (int j = i; j <= a.nbf; ++j) {
      if (cartesianD && partnerOf[i] == j) continue;
      const double expected = (i == j && i <= made) ? 1.0 : 0.0;
      EXPECT_NEAR(dotOf(a.column(i), a.column(j)), expected, 1e-10) << what << ": columns " << i << ", " << j;
    }

  int base = 0;
  int pairRow = a.nirr + 1;
  for (int r = 1; r <= a.nirr; ++r) {
    const int d = a.dim(r), n = count[r];
    for (int copy = 1; copy <= n; ++copy) {
      const std::vector<double> first = a.column(base + copy);
      for (int k = 1; k <= a.nops; ++k) {
        const std::vector<double> g = a.image(k, first);
        if (d == 1) {
          for (int f = 0; f < a.nbf; ++f)
            EXPECT_NEAR(g[f], a.table(r, k) * first[f], 1e-9) << what << ": " << a.label(r) << " copy " << copy << " op " << k;
          continue;
        }
        const std::vector<double> second = a.column(base + copy + n);
        EXPECT_LT(outsidePlane(g, first, second), 1e-9) << what << ": " << a.label(r) << " copy " << copy << " op " << k;
        EXPECT_LT(outsidePlane(a.image(k, second), first, second), 1e-9) << what << ": " << a.label(r) << " op " << k;
        if (cartesianD) continue;
        for (int f = 0; f < a.nbf; ++f)
          EXPECT_NEAR(g[f], a.table(pairRow, k) * first[f] + a.table(pairRow + 1, k) * second[f], 1e-9)
              << what << ": " << a.label(r) << " copy " << copy << " op " << k;
      }
    }
    if (d == 2) pairRow += 2;
    base += n * d;
  }
}

// ---------------------------------------------------------------------------------------------
// Decompositions group theory predicts

struct DecompositionCase {
  const char* what;
  Molecule (*molecule)();
  BasisOptions basis;
  int lmax;
  std::vector<int> basisTypes;  // types the basis is chosen by; empty: the molecule's
  std::vector<std::string> summary;
};

TEST(SymmetryAdapted, DecompositionsThatGroupTheoryPredicts) {
  using namespace corvin::test;
  const BasisOptions plain{};
  const BasisOptions hydrogensOnlyNH3{false, 0, false, {true}};
  const BasisOptions hydrogensOnlyEthane{false, 0, false, {true, true}};
  const BasisOptions cartesianD{false, 1, false, {}};
  const BasisOptions sphericalD{false, 1, true, {}};
  const BasisOptions sp{true, 0, false, {}};
  const std::vector<DecompositionCase> cases = {
      {"NH3, H 1s", ammonia, hydrogensOnlyNH3, 0, {}, {"A1 1/1", "E 1/2"}},
      // N s, N p = A1 + E, H 1s = A1 + E.
      {"NH3, minimal basis", ammonia, plain, 1, {}, {"A1 3/1", "E 2/2"}},
      {"NH3, minimal basis, s only", ammonia, plain, 0, {}, {"A1 2/1", "E 1/2"}},
      {"NH3, sp shell on N", ammonia, sp, 1, {}, {"A1 3/1", "E 2/2"}},
      // p shells on the three hydrogens: (A1 + E) x (A1 + E) = 2A1 + A2 + 3E, one set, E three times.
      {"NH3, s and p on every atom", ammonia, plain, 1, {7, 2, 2, 2}, {"A1 5/1", "A2 1/1", "E 5/2"}},
      // Six Cartesian d functions: the d set A1 + 2E and the totally symmetric r^2; listed per partner.
      {"NH3, Cartesian d on N", ammonia, cartesianD, 2, {}, {"A1 5/1", "E 4/1", "E 4/1"}},
      {"NH3, spherical d on N", ammonia, sphericalD, 2, {}, {"A1 4/1", "E 4/2"}},
      // Staggered ethane, hydrogens only: A1g + Eg + A2u + Eu.
      {"ethane D3d, H 1s", ethaneStaggered, hydrogensOnlyEthane, 0, {}, {"A1G 1/1", "EG 1/2", "A2U 1/1", "EU 1/2"}},
      // trans-ClHC=CHCl, planar: the in-plane s, px, py of each exchanged pair give Ag + Bu, the
      // out-of-plane pz Au + Bg.
      {"C2h dichloroethylene", dichloroethyleneTrans, plain, 1, {}, {"AG 7/1", "BG 2/1", "AU 2/1", "BU 7/1"}},
  };
  for (const DecompositionCase& c : cases) {
    const Molecule m = c.molecule();
    const MoleculeOperations ops = operationsOf(m);
    ASSERT_EQ(ops.grp, m.group) << c.what;
    const AtomicBasis basis = minimalBasis(c.basisTypes.empty() ? m.types : c.basisTypes, c.basis);
    AdaptedCall a = adaptedCall(m, ops, basis, c.lmax);
    a.run();
    EXPECT_EQ(a.summary(), c.summary) << c.what;
    if (c.lmax == 0 && basis.pFn != std::vector<int>(m.atoms(), 0)) continue;  // p and d functions untreated
    expectSymmetryAdapted(a, c.what);
  }
}

// Water's hydrogens: A1 and the B that is symmetric under the molecular plane, +1 under position 3
// for B1 (the library's C2v convention).
TEST(SymmetryAdapted, WaterHydrogens) {
  using namespace corvin::test;
  const Molecule m = water();
  const MoleculeOperations ops = operationsOf(m);
  const bool thirdIsMolecularPlane = ops.image(3, 2) == 2;
  AdaptedCall a = adaptedCall(m, ops, minimalBasis(m.types, BasisOptions{false, 0, false, {true}}), 0);
  a.run();
  EXPECT_EQ(a.summary(), (std::vector<std::string>{"A1 1/1", thirdIsMolecularPlane ? "B1 1/1" : "B2 1/1"}));
  expectSymmetryAdapted(a, "water");
  const double h = 1 / std::sqrt(2.0);
  EXPECT_NEAR(std::fabs(a.coef[0]), h, 1e-12);
  EXPECT_NEAR(a.coef[0], a.coef[1], 1e-12);
  EXPECT_NEAR(std::fabs(a.coef[2]), h, 1e-12);
  EXPECT_NEAR(a.coef[2], -a.coef[3], 1e-12);
}

// Six s functions on one general orbit of C3v (no atom on a mirror): A1 + A2 + 2E, whatever the
// numbering of the atoms; E comes twice from one set, and for some numberings the second seed's
// projection lies along the first copy, so a later seed has to make the second copy.
TEST(SymmetryAdapted, GeneralOrbitOfC3vForEveryNumbering) {
  using namespace corvin::test;
  const double r = 1.3, z = 0.5, pi = std::acos(-1.0);
  std::vector<std::array<double, 3>> sites;
  for (double deg : {20.0, 100.0, 140.0, 220.0, 260.0, 340.0})
    sites.push_back({r * std::cos(deg * pi / 180), r * std::sin(deg * pi / 180), z});
  std::array<int, 6> order{0, 1, 2, 3, 4, 5};
  int numberings = 0;
  do {
    Molecule m;  // a nitrogen below the orbit's plane keeps the horizontal mirror away
    m.types.push_back(7);
    m.xyz.insert(m.xyz.end(), {0.0, 0.0, -0.4});
    for (int i : order) {
      m.types.push_back(1);
      m.xyz.insert(m.xyz.end(), sites[i].begin(), sites[i].end());
    }
    const MoleculeOperations ops = operationsOf(m);
    ASSERT_EQ(ops.grp + std::to_string(ops.norder), "CNV3");
    AdaptedCall a = adaptedCall(m, ops, minimalBasis(m.types, BasisOptions{false, 0, false, {true}}), 0);
    CaptureOutput quiet;
    a.run();
    const std::string numbering = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                                  std::to_string(order[3]) + std::to_string(order[4]) + std::to_string(order[5]);
    ASSERT_EQ(a.summary(), (std::vector<std::string>{"A1 1/1", "A2 1/1", "E 2/2"})) << numbering << quiet.text();
    expectSymmetryAdapted(a, numbering);
    ++numberings;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(numberings, 720);
}

// Columns come irrep by irrep, and within an irrep d shells first, then p, then s.
TEST(SymmetryAdapted, CopiesInTheOrderOfTheShellClasses) {
  using namespace corvin::test;
  const Molecule m = ammonia();
  const AtomicBasis basis = minimalBasis(m.types, BasisOptions{false, 1, true, {}});
  AdaptedCall a = adaptedCall(m, operationsOf(m), basis, 2);
  a.run();
  ASSERT_EQ(a.summary(), (std::vector<std::string>{"A1 4/1", "E 4/2"}));
  auto supportedOn = [&](int column, int firstFn, int count) {
    const std::vector<double> v = a.column(column);
    for (int f = 1; f <= a.nbf; ++f)
      if (v[f - 1] != 0.0 && (f < firstFn || f >= firstFn + count)) return false;
    return true;
  };
  const int s = basis.sFn[0], p = basis.pFn[0], d = basis.dFn[0];
  EXPECT_TRUE(supportedOn(1, d, 5));  // d z^2
  EXPECT_TRUE(supportedOn(2, p, 3));  // pz
  EXPECT_TRUE(supportedOn(3, s, 1));  // N s, coefficient 1
  EXPECT_NEAR(std::fabs(a.column(3)[s - 1]), 1.0, 1e-15);
  // E: first partners of the two d copies, then p, then the hydrogens; second partners follow.
  EXPECT_TRUE(supportedOn(5, d, 5));
  EXPECT_TRUE(supportedOn(6, d, 5));
  EXPECT_TRUE(supportedOn(7, p, 3));
  EXPECT_TRUE(supportedOn(9, d, 5));
  EXPECT_TRUE(supportedOn(11, p, 3));
}

TEST(SymmetryAdapted, NegativeLmaxMakesNothing) {
  using namespace corvin::test;
  const Molecule m = ammonia();
  AdaptedCall a = adaptedCall(m, operationsOf(m), minimalBasis(m.types), -1);
  a.run();
  EXPECT_EQ(a.nsym, 0);
  EXPECT_TRUE(std::all_of(a.coef.begin(), a.coef.end(), [](double v) { return v == 0.0; }));
}

// ---------------------------------------------------------------------------------------------
// Failures

const std::vector<std::string> kFailurePieces(int shellClass, int pass) {
  char type[64], passText[64];
  std::snprintf(type, sizeof type, "             ITYPE = %6d\n", shellClass);
  std::snprintf(passText, sizeof passText, "  IPASS = %6d\n", pass);
  return {" ***ERROR*** No orthogonal set\n", type, passText, " \n"};
}

bool summaryUntouched(const AdaptedCall& a) {
  return a.nsym == kSentinel && std::all_of(a.symcnt.begin(), a.symcnt.end(), [](int v) { return v == kSentinel; }) &&
         std::all_of(a.symdim.begin(), a.symdim.end(), [](int v) { return v == kSentinel; }) &&
         a.symlab == std::string(72, '#');
}

// A partner that vanishes (the (2,1) row of E zeroed) ends the call with the message naming the
// class and pass of the set; a table whose multiplicities ask for more functions than a set has
// is refused the same way.
TEST(SymmetryAdapted, VanishingPartnerOrMismatchedTable) {
  using namespace corvin::test;
  const Molecule m = ammonia();
  const MoleculeOperations ops = operationsOf(m);
  struct Case {
    const char* what;
    BasisOptions basis;
    int lmax;
    std::function<void(AdaptedCall&)> spoil;
    int shellClass, pass;
  };
  const Case cases[] = {
      {"E (2,1) row zero, pure p", BasisOptions{}, 1, [](AdaptedCall& a) { for (int k = 1; k <= a.nops; ++k) a.chartab[4 + a.nrow * (k - 1)] = 0; }, 1, 1},
      {"E (2,1) row zero, sp shell", BasisOptions{true, 0, false, {}}, 1, [](AdaptedCall& a) { for (int k = 1; k <= a.nops; ++k) a.chartab[4 + a.nrow * (k - 1)] = 0; }, 1, 2},
      // E's characters under the threefold turns made -4: the pair {px, py} would hold E twice.
      {"E row not a character", BasisOptions{}, 1, [](AdaptedCall& a) { a.chartab[2 + a.nrow] = a.chartab[2 + 2 * a.nrow] = -4; }, 1, 1},
  };
  for (const Case& c : cases) {
    AdaptedCall a = adaptedCall(m, ops, minimalBasis(m.types, c.basis), c.lmax);
    c.spoil(a);
    CaptureOutput out;
    a.run();
    EXPECT_EQ(out.pieces(), kFailurePieces(c.shellClass, c.pass)) << c.what;
    EXPECT_TRUE(summaryUntouched(a)) << c.what;
  }
}

// Counts and indices outside the fixed storage or the caller's arrays are refused before anything
// is written, with the same message under the highest class asked for and pass 0.
TEST(SymmetryAdapted, ArgumentsOutsideTheLimits) {
  using namespace corvin::test;
  const Molecule m = ammonia();
  const MoleculeOperations ops = operationsOf(m);
  const AdaptedCall good = adaptedCall(m, ops, minimalBasis(m.types), 1);
  struct Case {
    const char* what;
    std::function<void(AdaptedCall&)> spoil;
  };
  const Case cases[] = {
      {"more than 48 operations", [](AdaptedCall& a) { a.nops = 49; }},
      {"no operation", [](AdaptedCall& a) { a.nops = 0; }},
      {"more than 12 irreps", [](AdaptedCall& a) { a.nirr = 13; }},
      {"more than 600 functions", [](AdaptedCall& a) { a.nbf = 601; }},
      {"matrix rows beyond nrow", [](AdaptedCall& a) { a.nrow = 4; }},
      {"an image shell 0", [](AdaptedCall& a) { a.shlperm[1 + 48 * 2] = 0; }},
      {"an image shell beyond nshell", [](AdaptedCall& a) { a.shlperm[1 + 48 * 2] = a.nshell + 1; }},
      {"an image shell of another kind", [](AdaptedCall& a) { a.shlperm[1 + 48 * 2] = 2; }},
      {"a shell past the last function", [](AdaptedCall& a) { a.ishfirst.back() = a.nbf; a.ishkind.back() = 3; }},
      {"two shells sharing a function", [](AdaptedCall& a) { a.ishfirst[3] = a.ishfirst[2]; }},
  };
  for (const Case& c : cases) {
    AdaptedCall a = good;
    c.spoil(a);
    CaptureOutput out;
    a.run();
    EXPECT_EQ(out.pieces(), kFailurePieces(1, 0)) << c.what;
    EXPECT_TRUE(summaryUntouched(a)) << c.what;
    EXPECT_TRUE(std::all_of(a.coef.begin(), a.coef.end(), [](double v) { return v == kSentinelReal; })) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// The matrix printer

TEST(SymmetryAdapted, PrintsMatricesInBlocksOfFive) {
  using corvin::test::CaptureOutput;
  {
    const std::vector<double> full{1.0, -2.5e-7, 3.0, 1e-6};  // column-major 2 x 2
    const int n = 2, isFull = 1;
    for (int all : {0, 1}) {
      CaptureOutput out;
      corvin::prtmat_(full.data(), &n, &isFull, &all);
      const std::vector<std::string> expected = {
          "              1              2 ", " ",
          all ? "   1  1.000000E+00  3.000000E+00 " : "   1  1.000000E+00  3.000000E+00 ",
          all ? "   2 -2.500000E-07  1.000000E-06 " : "   2  0.000000E+00  0.000000E+00 ", " "};
      EXPECT_EQ(out.lines(), expected) << "iall " << all;
    }
  }
  // Packed 7 x 7 (upper triangle by columns, element (i, j) = 10 i + j): columns 1-5 with rows 1-7,
  // row h showing min(h, 5) values, then columns 6-7 with rows 6 and 7.
  std::vector<double> packed;
  for (int j = 1; j <= 7; ++j)
    for (int i = 1; i <= j; ++i) packed.push_back(10 * i + j);
  const int n = 7, isFull = 0, all = 0;
  CaptureOutput out;
  corvin::prtmat_(packed.data(), &n, &isFull, &all);
  const std::vector<std::string> lines = out.lines();
  ASSERT_EQ(lines.size(), 3u + 7u + 3u + 2u);
  EXPECT_EQ(lines[0], "              1              2              3              4              5 ");
  EXPECT_EQ(lines[4], "   3  1.300000E+01  2.300000E+01  3.300000E+01 ");  // (3, j) read as (j, 3)
  EXPECT_EQ(lines[8], "   7  1.700000E+01  2.700000E+01  3.700000E+01  4.700000E+01  5.700000E+01 ");
  EXPECT_EQ(lines[9], " ");
  EXPECT_EQ(lines[10], "              6              7 ");
  EXPECT_EQ(lines[12], "   6  6.600000E+01 ");
  EXPECT_EQ(lines[13], "   7  6.700000E+01  7.700000E+01 ");
}

}  // namespace
