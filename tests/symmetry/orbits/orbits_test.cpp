/*
 * Checks how a permutation table is turned into orbits of equivalent atoms and a number of
 * symmetric degrees of freedom, on molecules of known geometry and on tables written by hand or at
 * random. Entry k + 48 * i of a table holds the 1-based number of the atom that operation k sends
 * atom i to, with k and i counted from zero and 0 for no partner. The geometric tests close
 * generators to a group, spread seed atoms over it and derive the table from the result. The
 * random test compares the orbits with a second construction that follows the count matrix step by
 * step.
 */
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
#include "symmetry/orbits/orbits.h"

namespace corvin {
namespace {

using namespace test;
using namespace test::groupkit;


// No successful count gives a negative number, so a field still at -99 shows that the routine left
// it unwritten.
struct Count {
  int ndof = -99;
  int nuniq = -99;
  int ierr = -99;
  std::vector<int> iuniq;
};

// The table needs 48 entries per atom even when nops is smaller, iuniq has room for every atom
// being its own orbit, and iwork is a square of natoms by natoms. The trailing 3 is the length of
// grp, passed separately as Fortran does, so shorter codes must be padded with blanks, as in "C1
// ".
Count countFreedoms(const char* grp, int n, const std::vector<int>& perm, int natoms, int nops) {
  Count r;
  r.iuniq.assign(static_cast<std::size_t>(std::max(natoms, 1)), -7);
  std::vector<int> iwork(static_cast<std::size_t>(std::max(natoms * natoms, 1)), 0);
  mmnumdof_(&natoms, &nops, grp, &n, &r.ndof, &r.nuniq, r.iuniq.data(), perm.data(), iwork.data(),
            &r.ierr, 3);
  return r;
}

Count countFreedoms(const char* grp, int n, const std::vector<Mat3>& ops, const Molecule& m) {
  return countFreedoms(grp, n, permutationTable(ops, m), m.size(), static_cast<int>(ops.size()));
}

// The generators need not be the whole group, since closure completes it. Each seed stands for one
// orbit, so orbits equals the number of seeds. CO2 is given by the inversion alone, two operations
// out of an infinite group.
struct Fixture {
  const char* name;
  const char* grp;
  int n;
  std::vector<Mat3> generators;
  std::vector<Atom> seeds;
  int orbits;
  int ndof;
};

// Site orders and orbit counts follow from the geometry; ndof is the number of totally symmetric
// internal coordinates of each molecule.
TEST(DegreesOfFreedom, TextbookMolecules) {
  const Fixture fixtures[] = {
      {"water", "CNV", 2, {rotation(kZ, kPi), reflection(kX)}, {{8, {0, 0, 0.117}}, {1, {0, 0.757, -0.467}}}, 2, 2},
      {"ammonia", "CNV", 3, {rotation(kZ, 2 * kPi / 3), reflection(kY)},
       {{7, {0, 0, 0.116}}, {1, {0.939, 0, -0.271}}}, 2, 2},
      {"methane", "TD ", 3, {improper(kZ, kPi / 2), rotation({1, 1, 1}, 2 * kPi / 3)},
       {{6, {0, 0, 0}}, {1, {0.629, 0.629, 0.629}}}, 2, 1},
      {"ethylene", "DNH", 2, {rotation(kZ, kPi), rotation(kX, kPi), inversion()},
       {{6, {0, 0, 0.667}}, {1, {0, 0.923, 1.232}}}, 2, 3},
      {"benzene", "DNH", 6, {rotation(kZ, kPi / 3), rotation(kX, kPi), reflection(kZ)},
       {{6, {1.397, 0, 0}}, {1, {2.481, 0, 0}}}, 2, 2},
      {"SF6", "OH ", 4, {rotation(kZ, kPi / 2), rotation({1, 1, 1}, 2 * kPi / 3), inversion()},
       {{16, {0, 0, 0}}, {9, {1.56, 0, 0}}}, 2, 1},
      {"BF3", "DNH", 3, {rotation(kZ, 2 * kPi / 3), rotation(kX, kPi), reflection(kZ)},
       {{5, {0, 0, 0}}, {9, {1.31, 0, 0}}}, 2, 1},
      {"staggered ethane", "DND", 3, {rotation(kZ, 2 * kPi / 3), rotation(kX, kPi), inversion()},
       {{6, {0, 0, 0.765}}, {1, {0, 1.017, 1.16}}}, 2, 3},
      {"allene", "DND", 2, {improper(kZ, kPi / 2), rotation(kX, kPi)},
       {{6, {0, 0, 0}}, {6, {0, 0, 1.31}}, {1, {0.655, 0.655, 1.87}}}, 3, 3},
      {"CO2", "DIH", 0, {inversion()}, {{6, {0, 0, 0}}, {8, {0, 0, 1.16}}}, 2, 1},
      {"trans-diazene", "CNH", 2, {rotation(kZ, kPi), reflection(kZ)},
       {{7, {0.62, 0.1, 0}}, {1, {1.0, -0.9, 0}}}, 2, 3},
  };
  for (const auto& f : fixtures) {
    // Water as an example: its two generators close to 4 operations. The oxygen is fixed by all 4
    // and can move along z only; a hydrogen is fixed by 2 and can move in its mirror plane;
    // shifting the whole molecule along z takes one away: 1 + 2 - 1 = 2.
    const auto ops = closure(f.generators);
    const Molecule m = orbitMolecule(ops, f.seeds);
    const Count r = countFreedoms(f.grp, f.n, ops, m);
    EXPECT_EQ(r.ierr, 0) << f.name;
    EXPECT_EQ(r.nuniq, f.orbits) << f.name;
    EXPECT_EQ(r.ndof, f.ndof) << f.name;
    // Representatives are the lowest atom of each orbit.
    ASSERT_EQ(m.orbitStarts.size(), static_cast<std::size_t>(f.orbits)) << f.name;
    // orbitStarts counts atoms from zero and iuniq from one, hence the + 1.
    for (int p = 0; p < f.orbits; ++p) {
      EXPECT_EQ(r.iuniq[static_cast<std::size_t>(p)], m.orbitStarts[static_cast<std::size_t>(p)] + 1) << f.name;
    }
  }
}

// Rows of the classification table that differ from the chemical count, kept as the table has them.
TEST(DegreesOfFreedom, ClassificationTableQuirks) {
  // tableValue is what the classification table gives, not the chemical count, so a row changed to
  // agree with the chemistry fails here.
  struct Quirk {
    const char* name;
    const char* grp;
    int n;
    std::vector<Mat3> generators;
    std::vector<Atom> seeds;
    int tableValue;
  };
  const Quirk quirks[] = {
      // An atom on the C2h inversion centre counts as an atom on an axis (chemically 3).
      {"centre atom in CNH adds one", "CNH", 2, {rotation(kZ, kPi), reflection(kZ)},
       {{6, {0, 0, 0}}, {7, {0.62, 0.1, 0}}, {1, {1.0, -0.9, 0}}}, 4},
      // An orbit on the C2' axes of D3d counts as an orbit on a mirror plane (chemically 1).
      {"C2' orbit of DND counts two", "DND", 3, {rotation(kZ, 2 * kPi / 3), rotation(kX, kPi), inversion()},
       {{6, {1.5, 0, 0}}}, 2},
      // An orbit on the two-fold axes of D3 counts nowhere (chemically 1).
      {"C2 orbit of DN counts nothing", "DN ", 3, {rotation(kZ, 2 * kPi / 3), rotation(kX, kPi)},
       {{6, {1.5, 0, 0}}}, 0},
  };
  for (const auto& q : quirks) {
    const auto ops = closure(q.generators);
    const Count r = countFreedoms(q.grp, q.n, ops, orbitMolecule(ops, q.seeds));
    EXPECT_EQ(r.ierr, 0) << q.name;
    EXPECT_EQ(r.ndof, q.tableValue) << q.name;
  }
}

// Every operation fixes every atom, so each atom is an orbit of its own with site order nops. Rows
// from nops up to 47 stay 0, and with nops = 0 the whole table is empty.
std::vector<int> identityTable(int natoms, int nops) {
  std::vector<int> perm(static_cast<std::size_t>(48 * std::max(natoms, 1)), 0);
  for (int i = 0; i < natoms; ++i) {
    for (int k = 0; k < nops; ++k) perm[static_cast<std::size_t>(k + 48 * i)] = i + 1;
  }
  return perm;
}

TEST(DegreesOfFreedom, Shortcuts) {
  struct Case {
    const char* grp;
    int natoms;
    int nops;
    int ndof;
  };
  // The expected values are 3N - 6 for a single operation (5 atoms give 9, and 1 atom gives 0, not
  // -3), N - 1 for CIV whatever nops is, and N / 2 rounded down for DIH (5 atoms give 2).
  for (const Case c : {Case{"CNV", 5, 1, 9}, Case{"CNV", 1, 1, 0}, Case{"CIV", 4, 1, 3},
                       Case{"CIV", 4, 7, 3}, Case{"DIH", 5, 2, 2}}) {
    const Count r = countFreedoms(c.grp, 2, identityTable(c.natoms, c.nops), c.natoms, c.nops);
    EXPECT_EQ(r.ierr, 0) << c.grp;
    EXPECT_EQ(r.ndof, c.ndof) << c.grp << ' ' << c.natoms << ' ' << c.nops;
    if (std::string(c.grp) != "DIH") {
      EXPECT_EQ(r.nuniq, c.natoms);
      for (int i = 0; i < c.natoms; ++i) EXPECT_EQ(r.iuniq[static_cast<std::size_t>(i)], i + 1);
    }
  }
}

TEST(DegreesOfFreedom, ErrorsReportThroughTheChannel) {
  CaptureOutput capture;
  // Two operations exchanging atoms 1 and 2 under "C1 ": every site order is 1, no error.
  std::vector<int> perm = identityTable(3, 2);
  // Entry 1 is atom 1 under the second operation and entry 49 is atom 2 under it, so the pair is
  // swapped while the first operation stays the identity.
  perm[1] = 2;
  perm[1 + 48] = 1;
  Count r = countFreedoms("C1 ", 1, perm, 2, 2);
  EXPECT_EQ(r.ierr, 0);
  EXPECT_TRUE(capture.pieces().empty());

  // A third atom both operations fix has site order 2: "C1 " is not in the table.
  r = countFreedoms("C1 ", 1, perm, 3, 2);
  EXPECT_EQ(r.ierr, 16);
  // The orbits are found before the group code is looked up, so nuniq and iuniq are filled
  // although ndof stays unwritten.
  EXPECT_EQ(r.ndof, -99);
  EXPECT_EQ(r.nuniq, 2);
  EXPECT_EQ(r.iuniq[1], 3);
  EXPECT_EQ(capture.pieces(), (std::vector<std::string>{"This Point Group symmetry not yet coded ", "C1\n"}));

  capture.clear();
  // With no operations every column of counts is empty. No two atoms share a partner, so all 4
  // remain as orbits, but the first has no partner to serve as its representative, and the count
  // stops before writing iuniq[0].
  r = countFreedoms("CNV", 2, identityTable(4, 0), 4, 0);
  EXPECT_EQ(r.ierr, 15);
  EXPECT_EQ(r.nuniq, 4);
  EXPECT_EQ(r.ndof, -99);
  EXPECT_EQ(r.iuniq[0], -7);
  EXPECT_EQ(capture.pieces(), (std::vector<std::string>{"***ERROR***  Inexplicable error in NumDOF\n"}));
}

TEST(DegreesOfFreedom, TablesOutsideTheLimitsAreRefused) {
  CaptureOutput capture;
  std::vector<int> perm = identityTable(3, 4);
  // An atom has 48 places in the table, so its 49th operation would be read from the first entry
  // of the next atom.
  EXPECT_EQ(countFreedoms("CNV", 2, perm, 3, 49).ierr, 17);
  // Entry 2 is atom 1 under the third operation. With 3 atoms an entry may be 0 to 3, so 4 and
  // then -1 lie just outside either end.
  perm[2] = 4;
  EXPECT_EQ(countFreedoms("CNV", 2, perm, 3, 4).ierr, 17);
  perm[2] = -1;
  EXPECT_EQ(countFreedoms("CNV", 2, perm, 3, 4).ierr, 17);
  EXPECT_EQ(capture.lines().size(), 3u);
}

TEST(DegreesOfFreedom, OlderCountSetsNdofOnItsErrors) {
  CaptureOutput capture;
  // This entry point has no error argument: a failure shows only in ndof and in the printed line.
  int natoms = 4, nops = 0, n = 2, ndof = -1, nuniq = 0;
  std::vector<int> iuniq(4), iwork(16);
  std::vector<int> perm = identityTable(4, 2);
  numdof_(&natoms, &nops, "CNV", &n, &ndof, &nuniq, iuniq.data(), perm.data(), iwork.data(), 3);
  EXPECT_EQ(ndof, 0);
  nops = 2;
  numdof_(&natoms, &nops, "OH ", &n, &ndof, &nuniq, iuniq.data(), perm.data(), iwork.data(), 3);
  EXPECT_EQ(ndof, 2);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"***ERROR***  Inexplicable error in NumDOF",
                                                       "This Point Group symmetry not yet coded OH"}));
}

// The orbit list of the count matrix, built and reduced column by column as the count is defined.
std::vector<int> representativesFromCountMatrix(int natoms, int nops, const std::vector<int>& perm,
                                                int& error) {
  // Column i counts how often atom i is sent to each atom; an entry of 0 adds nothing.
  std::vector<int> w(static_cast<std::size_t>(natoms * natoms), 0);
  for (int i = 0; i < natoms; ++i) {
    for (int k = 0; k < nops; ++k) {
      const int b = perm[static_cast<std::size_t>(k + 48 * i)];
      if (b != 0) ++w[static_cast<std::size_t>((b - 1) + natoms * i)];
    }
  }
  std::vector<int> columns(static_cast<std::size_t>(natoms));
  std::iota(columns.begin(), columns.end(), 0);
  // Each column still present removes the later ones that share a nonzero row with it. Only direct
  // sharing counts: of columns with rows {1, 2}, {2, 3} and {3}, the first removes the second and
  // the third stays, although the second would have linked them. In a group's table each column
  // covers a whole orbit, so this cannot arise; in an arbitrary table the order of the columns
  // matters.
  for (std::size_t pos = 0; pos < columns.size(); ++pos) {
    const int col = columns[pos];
    std::vector<int> kept(columns.begin(), columns.begin() + static_cast<long>(pos) + 1);
    for (std::size_t later = pos + 1; later < columns.size(); ++later) {
      bool shares = false;
      for (int r = 0; r < natoms; ++r) {
        shares = shares || (w[static_cast<std::size_t>(r + natoms * col)] != 0 &&
                            w[static_cast<std::size_t>(r + natoms * columns[later])] != 0);
      }
      if (!shares) kept.push_back(columns[later]);
    }
    columns = kept;
  }
  std::vector<int> reps;
  error = 0;
  // The representative is the lowest atom the column reaches, which in an arbitrary table need not
  // be the column's own atom.
  for (int col : columns) {
    int row = 0;
    while (row < natoms && w[static_cast<std::size_t>(row + natoms * col)] <= 0) ++row;
    if (row == natoms) {
      error = 15;
      break;
    }
    reps.push_back(row + 1);
  }
  // Places not reached after an error become 0, so the size still gives the number of orbits and
  // the caller can stop comparing at the first 0.
  reps.resize(columns.size(), 0);
  return reps;
}

TEST(DegreesOfFreedom, OrbitsMatchTheCountMatrixConstruction) {
  std::mt19937 rng(20261226);
  const std::vector<std::vector<Mat3>> groups = {
      closure({rotation(kZ, kPi / 2), rotation({1, 1, 1}, 2 * kPi / 3), inversion()}),
      closure({rotation(kZ, kPi / 3), rotation(kX, kPi), reflection(kZ)}),
      closure({improper(kZ, kPi / 2), rotation(kX, kPi)}),
  };
  std::uniform_real_distribution<double> coord(-2.0, 2.0);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<int> perm;
    int natoms = 0, nops = 0;
    if (trial % 2 == 0) {
      // A symmetric cluster with shuffled atom numbers.
      const auto& ops = groups[static_cast<std::size_t>(trial / 2) % groups.size()];
      std::vector<Atom> seeds;
      for (int s = 0; s < 4; ++s) seeds.push_back({6, {coord(rng), coord(rng), coord(rng)}});
      if (trial % 4 == 0) seeds.push_back({7, {0, 0, 1.1}});
      Molecule m = orbitMolecule(ops, seeds);
      // Shuffling mixes the orbits in the numbering, so the lowest atom of an orbit is no longer
      // simply the first one generated from its seed.
      std::vector<int> order(static_cast<std::size_t>(m.size()));
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), rng);
      Molecule shuffled;
      for (int i : order) {
        shuffled.types.push_back(m.types[static_cast<std::size_t>(i)]);
        for (int c = 0; c < 3; ++c) shuffled.xyz.push_back(m.xyz[static_cast<std::size_t>(3 * i + c)]);
      }
      natoms = shuffled.size();
      nops = static_cast<int>(ops.size());
      perm = permutationTable(ops, shuffled);
    } else {
      // Arbitrary tables, zeros included.
      natoms = 1 + static_cast<int>(rng() % 40);
      nops = 2 + static_cast<int>(rng() % 47);
      perm.assign(static_cast<std::size_t>(48 * natoms), 0);
      for (int i = 0; i < natoms; ++i) {
        for (int k = 0; k < nops; ++k) {
          // The modulus natoms + 1 gives 0 to natoms, so each entry is within the limits, but a
          // row need not be a permutation.
          perm[static_cast<std::size_t>(k + 48 * i)] = static_cast<int>(rng() % static_cast<unsigned>(natoms + 1));
        }
      }
    }
    int error = 0;
    const std::vector<int> reps = representativesFromCountMatrix(natoms, nops, perm, error);
    CaptureOutput quiet;
    const Count r = countFreedoms("OH ", 4, perm, natoms, nops);
    EXPECT_EQ(r.ierr, error) << trial;
    EXPECT_EQ(r.nuniq, static_cast<int>(reps.size())) << trial;
    for (std::size_t p = 0; p < reps.size() && reps[p] != 0; ++p) EXPECT_EQ(r.iuniq[p], reps[p]) << trial;
  }
}

}  // namespace
}  // namespace corvin
