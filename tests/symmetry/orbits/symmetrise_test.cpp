/*
 * Checks the routines that carry data between equivalent atoms: coordinates, gradients, site
 * tensors and a Cartesian matrix, together with the helpers that drop repeated operations and
 * equalise nearly equal magnitudes. A group is closed from generators, an ideal molecule is built
 * from seeds, and the permutation table and operation array are derived from the two. The orbit
 * count or the test itself then supplies the representatives, from which the other atoms of each
 * orbit are regenerated, so the orbits must be known before anything is symmetrised. Disturbed or
 * random values go in, and the results are measured against the table or against values worked out
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "corvin/symmetry.h"
#include "support/group_kit.h"
#include "symmetry/orbits/equal_magnitudes.h"
#include "symmetry/orbits/symmetrise.h"

namespace corvin {
namespace {

using namespace test;
using namespace test::groupkit;


// perm and symops are made from the same ops in the same order, so index k means the same
// operation in all three. The tests disturb copies of the coordinates and keep ideal as the
// reference.
struct Symmetric {
  std::vector<Mat3> ops;
  Molecule ideal;
  std::vector<int> perm;
  std::vector<double> symops;
  int nops() const { return static_cast<int>(ops.size()); }
  int natoms() const { return ideal.size(); }
};

// The steps depend on each other: the atoms are spread over the closed group, and the table can
// find partners only among the finished atoms.
Symmetric makeSymmetric(const std::vector<Mat3>& generators, const std::vector<Atom>& seeds) {
  Symmetric s;
  s.ops = closure(generators);
  s.ideal = orbitMolecule(s.ops, seeds);
  s.perm = permutationTable(s.ops, s.ideal);
  s.symops = symopsArray(s.ops);
  return s;
}

// The groups have 48, 24 and 6 operations. A seed in a general position gives as many atoms as
// there are operations, while one on a centre, an axis or a mirror plane gives fewer: the third
// cluster has 1 + 3 + 6 = 10 atoms.
std::vector<Symmetric> clusters() {
  return {
      makeSymmetric({rotation(kZ, kPi / 2), rotation({1, 1, 1}, 2 * kPi / 3), inversion()},
                    {{16, {0, 0, 0}}, {9, {1.56, 0, 0}}, {6, {0.7, 1.1, 1.9}}, {1, {0.5, 0.5, 2.2}}}),
      makeSymmetric({rotation(kZ, kPi / 3), rotation(kX, kPi), reflection(kZ)},
                    {{6, {1.397, 0, 0}}, {1, {2.481, 0, 0}}, {8, {0.3, 1.7, 0.9}}}),
      makeSymmetric({rotation(kZ, 2 * kPi / 3), reflection(kY)},
                    {{7, {0, 0, 0.116}}, {1, {0.939, 0, -0.271}}, {6, {1.2, 0.4, 0.8}}}),
  };
}

// Largest deviation of any operation's image of an atom from its partner's position.
double asymmetry(const Symmetric& s, const std::vector<double>& xyz) {
  // The operations are plain 3 x 3 maps without a shift, so the same measure serves for gradients
  // as for positions. The table must be complete, since an entry of 0 would make j negative.
  double worst = 0.0;
  for (int k = 0; k < s.nops(); ++k) {
    for (int i = 0; i < s.natoms(); ++i) {
      const int j = s.perm[static_cast<std::size_t>(k + 48 * i)] - 1;
      const Vec3 p = apply(s.ops[static_cast<std::size_t>(k)], {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(p[c] - xyz[static_cast<std::size_t>(3 * j + c)]));
    }
  }
  return worst;
}

struct Orbits {
  int nuniq = 0;
  std::vector<int> iuniq;
};

// Each cluster is passed as "OH " with n = 4, whatever its group, because only the orbits are
// wanted and those come from the table. ndof is dropped, as it would mean nothing for the other
// two groups.
Orbits orbitsOf(const Symmetric& s) {
  Orbits o;
  int natoms = s.natoms(), nops = s.nops(), n = 4, ndof = 0, ierr = 0;
  o.iuniq.resize(static_cast<std::size_t>(natoms));
  std::vector<int> iwork(static_cast<std::size_t>(natoms * natoms));
  mmnumdof_(&natoms, &nops, "OH ", &n, &ndof, &o.nuniq, o.iuniq.data(), s.perm.data(), iwork.data(), &ierr, 3);
  EXPECT_EQ(ierr, 0);
  return o;
}

TEST(Symmetrise, TidiedCoordinatesAreExactlyInvariantAndNearTheIdeal) {
  std::mt19937 rng(7);
  // Each component moves by at most 1e-5 / sqrt(3), so no atom moves farther than 1e-5 in all,
  // which is the bound checked at the end.
  std::uniform_real_distribution<double> noise(-1e-5 / std::sqrt(3.0), 1e-5 / std::sqrt(3.0));
  for (const Symmetric& s : clusters()) {
    std::vector<double> xyz = s.ideal.xyz;
    for (double& x : xyz) x += noise(rng);
    // If the noise left the cluster nearly symmetric, the check after tidying would prove nothing.
    ASSERT_GT(asymmetry(s, xyz), 1e-6);
    Orbits o = orbitsOf(s);
    int natoms = s.natoms(), nops = s.nops();
    std::vector<int> iwork(static_cast<std::size_t>(natoms));
    // A hundred times the noise, so a component that was 0 in the ideal cluster is still
    // recognised as 0.
    const double tol = 1e-3;
    tidysym_(&natoms, &o.nuniq, o.iuniq.data(), &nops, s.perm.data(), s.symops.data(), iwork.data(), xyz.data(), &tol);
    EXPECT_LT(asymmetry(s, xyz), 1e-12);
    for (int i = 0; i < natoms; ++i) {
      double d2 = 0;
      for (int c = 0; c < 3; ++c) d2 += std::pow(xyz[static_cast<std::size_t>(3 * i + c)] - s.ideal.xyz[static_cast<std::size_t>(3 * i + c)], 2);
      // The operations keep lengths, so an atom placed from its representative misses its ideal
      // position by no more than the representative does.
      EXPECT_LE(std::sqrt(d2), 1e-5) << i;
    }
  }
}

TEST(Symmetrise, GradientsAndPositionsRegeneratedFromRepresentatives) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> any(-1.0, 1.0);
  for (const Symmetric& s : clusters()) {
    Orbits o = orbitsOf(s);
    int natoms = s.natoms(), nops = s.nops();
    std::vector<double> grad(static_cast<std::size_t>(3 * natoms));
    for (double& g : grad) g = any(rng);
    // A gradient must be symmetric when its representatives' vectors respect their site symmetry:
    // average each representative's vector over the operations that fix it.
    for (int p = 0; p < o.nuniq; ++p) {
      const int u = o.iuniq[static_cast<std::size_t>(p)] - 1;
      Vec3 sum{};
      int count = 0;
      // In the third cluster the atom on the threefold axis is fixed by all 6 operations and keeps
      // only its z component; in the first, the atom at the centre ends with a zero vector.
      for (int k = 0; k < nops; ++k) {
        if (s.perm[static_cast<std::size_t>(k + 48 * u)] != u + 1) continue;
        const Vec3 v = apply(s.ops[static_cast<std::size_t>(k)], {grad[3 * u], grad[3 * u + 1], grad[3 * u + 2]});
        for (int c = 0; c < 3; ++c) sum[c] += v[c];
        ++count;
      }
      // count is at least 1, because the identity fixes every atom.
      for (int c = 0; c < 3; ++c) grad[static_cast<std::size_t>(3 * u + c)] = sum[c] / count;
    }
    const std::vector<double> before = grad;
    // The atoms that are not representatives still hold random vectors, so the call has something
    // to replace.
    ASSERT_GT(asymmetry(s, grad), 1e-3);
    std::vector<int> iwork(static_cast<std::size_t>(natoms));
    symgrad_(&natoms, &o.nuniq, o.iuniq.data(), &nops, s.perm.data(), s.symops.data(), iwork.data(), grad.data());
    EXPECT_LT(asymmetry(s, grad), 1e-12);
    std::vector<double> xyz = before;
    forcesym_(&natoms, &o.nuniq, o.iuniq.data(), &nops, s.perm.data(), s.symops.data(), xyz.data());
    // The comparison has no tolerance: both routines must pick the same operation for each atom
    // and round in the same way.
    EXPECT_EQ(xyz, grad);
    for (int p = 0; p < o.nuniq; ++p) {
      const int u = o.iuniq[static_cast<std::size_t>(p)] - 1;
      // The representatives are the source of the other vectors and must come back unchanged to
      // the last digit.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(grad[static_cast<std::size_t>(3 * u + c)], before[static_cast<std::size_t>(3 * u + c)]);
    }
  }
}

TEST(Symmetrise, FirstOperationReachingAnAtomDecides) {
  // Water in the yz plane: C2 (second) and the yz mirror (fourth) both carry H1 onto H2.
  const Symmetric s = makeSymmetric({rotation(kZ, kPi), reflection(kX)}, {{8, {0, 0, 0.117}}, {1, {0, 0.757, -0.467}}});
  ASSERT_EQ(s.nops(), 4);
  int natoms = 3, nops = 4, nuniq = 2;
  std::vector<int> iuniq{1, 2, 0};
  // x = 0.3 lifts H1 off the molecular plane, although the table was made for x = 0. That
  // separates the two operations that send H1 to H2: the half turn gives x = -0.3, the mirror that
  // flips y gives x = 0.3. The 9s are there to be overwritten.
  std::vector<double> v{0, 0, 0, 0.3, 0.757, -0.467, 9, 9, 9};
  int c2 = -1;
  for (int k = 0; k < 4; ++k) {
    const Mat3& a = s.ops[static_cast<std::size_t>(k)];
    // Entries 0 and 4 are on the diagonal, and of the four operations only the half turn about z
    // has -1 in both.
    if (std::fabs(a[0] + 1) < 1e-12 && std::fabs(a[4] + 1) < 1e-12) c2 = k;
  }
  ASSERT_GE(c2, 0);
  const Vec3 expected = apply(s.ops[static_cast<std::size_t>(c2)], {0.3, 0.757, -0.467});
  std::vector<int> iwork(3);
  forcesym_(&natoms, &nuniq, iuniq.data(), &nops, s.perm.data(), s.symops.data(), v.data());
  // Whichever of C2 and the mirror comes first in the list places H2.
  int first = -1;
  for (int k = 0; k < 4 && first < 0; ++k) {
    // 48 * 1 selects atom 2 and partner 3 is H2; the loop condition ends the search at the lowest
    // such k.
    if (s.perm[static_cast<std::size_t>(k + 48 * 1)] == 3) first = k;
  }
  const Vec3 placed = apply(s.ops[static_cast<std::size_t>(first)], {0.3, 0.757, -0.467});
  EXPECT_DOUBLE_EQ(v[6], placed[0]);
  EXPECT_DOUBLE_EQ(v[7], placed[1]);
  EXPECT_DOUBLE_EQ(v[8], placed[2]);
  // H2 has the x of the half turn exactly when the half turn is the operation that came first.
  EXPECT_EQ(first == c2, std::fabs(v[6] - expected[0]) < 1e-15);
}

TEST(Symmetrise, CleaningZeroesAndEqualisesMagnitudes) {
  // Identity only, two representatives out of three atoms: no regeneration moves anything.
  int natoms = 3, nops = 1, nuniq = 2;
  std::vector<int> iuniq{1, 2, 0}, iwork(3);
  std::vector<int> perm(48 * 3, 0);
  for (int i = 0; i < 3; ++i) perm[static_cast<std::size_t>(48 * i)] = i + 1;
  const std::vector<double> symops = symopsArray({identity3()});
  // With tol = 1e-4 the 4e-5 becomes 0 and the 6e-5 stays, so the cut for zero lies between them
  // and not at tol itself. The magnitudes 1.2345 and 1.23450000049 differ by 4.9e-10 and are made
  // equal with the sign kept, while 1.23451 is 1e-5 away and stays.
  std::vector<double> xyz{1.2345, 4e-5, 6e-5, -1.23450000049, 0.5, 0.9, 1.23451, 2, 3};
  const double tol = 1e-4;
  tidysym_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), iwork.data(), xyz.data(), &tol);
  EXPECT_EQ(xyz, (std::vector<double>{1.2345, 0, 6e-5, -1.2345, 0.5, 0.9, 1.23451, 2, 3}));

  // Every atom its own orbit: only the zeroing happens.
  nuniq = 3;
  // With nuniq equal to natoms, -1.23450000049 must keep its last digits even though 1.2345 is
  // just as close as before.
  xyz = {1.2345, 4e-5, 1, -1.23450000049, 0.5, 0.9, 1, 2, 3};
  tidysym_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), iwork.data(), xyz.data(), &tol);
  EXPECT_EQ(xyz, (std::vector<double>{1.2345, 0, 1, -1.23450000049, 0.5, 0.9, 1, 2, 3}));
}

TEST(Symmetrise, RepresentativeWithMostZerosIsChosen) {
  // A C3 orbit listed so that the atom on the xz plane (y exactly 0) is the second.
  const auto ops = closure({rotation(kZ, 2 * kPi / 3)});
  Molecule m;
  // The order 1, 0, 2 puts the unrotated point (1, 0, 0.5) in second place. The other two have x =
  // -0.5 and y of about 0.866 or -0.866, so no component of theirs is zero.
  for (int k : {1, 0, 2}) {
    const Vec3 p = apply(ops[static_cast<std::size_t>(k)], {1.0, 0.0, 0.5});
    m.xyz.insert(m.xyz.end(), p.begin(), p.end());
    m.types.push_back(6);
  }
  m.xyz[4] = 0.0;  // exact zero on the atom that will be chosen
  const std::vector<int> perm = permutationTable(ops, m);
  const std::vector<double> symops = symopsArray(ops);
  int natoms = 3, nops = 3, nuniq = 1;
  std::vector<int> iuniq{1, 0, 0}, iwork(3);
  std::vector<double> xyz = m.xyz;
  const double tol = 1e-8;
  tidysym_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), iwork.data(), xyz.data(), &tol);
  // iuniq is rewritten in place, so after tidying a representative need not be the lowest atom of
  // its orbit.
  EXPECT_EQ(iuniq[0], 2);
  EXPECT_EQ(xyz[3], 1.0);
  EXPECT_EQ(xyz[4], 0.0);
  for (int k = 0; k < 3; ++k) {
    // Partners are looked up from atom 2, the new representative, whose images must now be found
    // at all three atoms.
    const int j = perm[static_cast<std::size_t>(k + 48 * 1)] - 1;
    const Vec3 p = apply(ops[static_cast<std::size_t>(k)], {1.0, 0.0, 0.5});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(xyz[static_cast<std::size_t>(3 * j + c)], p[c], 1e-15);
  }
}

TEST(Symmetrise, BadTablesNeverReachOutsideTheArrays) {
  int natoms = 2, nops = 2, nuniq = 1;
  std::vector<int> perm(48 * 2, 0);
  perm[0] = 1;
  perm[1] = 1000;  // atom 1 under operation 2 points far outside the molecule
  perm[48] = 2;
  perm[49] = -5;
  const std::vector<double> symops = symopsArray({identity3(), inversion()});
  std::vector<int> iuniq{1, 7}, iwork(2);
  // The values are far above tol and far apart, so cleaning has nothing to change, and a
  // difference would mean that a bad entry had been followed.
  std::vector<double> xyz{1, 2, 3, 4, 5, 6};
  const double tol = 1e-6;
  tidysym_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), iwork.data(), xyz.data(), &tol);
  forcesym_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), xyz.data());
  symgrad_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), iwork.data(), xyz.data());
  EXPECT_EQ(xyz, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // iuniq has 2 entries, so a loop up to 5 would read past its end.
  nuniq = 5;  // more representatives than atoms
  forcesym_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), xyz.data());
  symgrad_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), iwork.data(), xyz.data());
  nuniq = 1;
  nops = 60;  // beyond the 48 places
  forcesym_(&natoms, &nuniq, iuniq.data(), &nops, perm.data(), symops.data(), xyz.data());
  EXPECT_EQ(xyz, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(DistinctOperations, PlanarMoleculeInAMirrorPlane) {
  // Water in the yz plane: the yz mirror permutes like the identity, the xz mirror like C2.
  const Symmetric s = makeSymmetric({rotation(kZ, kPi), reflection(kX)}, {{8, {0, 0, 0.117}}, {1, {0, 0.757, -0.467}}});
  int natoms = 3, nops = 4, nout = 0, flags = 0;
  // Room for the 8 atoms of the second molecule and for 48 operations, so the same arrays serve
  // all three calls.
  std::vector<int> permout(48 * 8, -1);
  std::vector<double> opsout(9 * 48, -1);
  unqops_(&flags, &nops, &natoms, s.perm.data(), s.symops.data(), &nout, permout.data(), opsout.data());
  ASSERT_EQ(nout, 2);
  EXPECT_EQ(std::vector<double>(opsout.begin(), opsout.begin() + 9),
            (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // Entries from 48 on belong to atom 2, a hydrogen. The first kept operation leaves it in place
  // and the second sends it to the other hydrogen.
  EXPECT_NE(permout[1 + 48], permout[0 + 48]);

  // Bit 0: identity first, then the diagonal ones among the kept, in kept order.
  const Symmetric d2h = makeSymmetric({rotation({1, 1, 0}, kPi), rotation(kZ, kPi), inversion()},
                                      {{6, {0.3, 0.9, 1.4}}});
  // The seed is in a general position, so all 8 operations permute the atoms differently and none
  // is a repeat; the step from 8 to 4 comes from the flag alone. The four left out exchange x and
  // y and so have entries off the diagonal.
  ASSERT_EQ(d2h.nops(), 8);
  natoms = d2h.natoms();
  nops = 8;
  flags = 1;
  unqops_(&flags, &nops, &natoms, d2h.perm.data(), d2h.symops.data(), &nout, permout.data(), opsout.data());
  // Diagonal operations of this D2h: E, C2z, i, the xy mirror.
  ASSERT_EQ(nout, 4);
  for (int m = 0; m < nout; ++m) {
    const double* a = opsout.data() + 9 * m;
    EXPECT_LT(std::fabs(a[1]) + std::fabs(a[2]) + std::fabs(a[3]) + std::fabs(a[5]) + std::fabs(a[6]) + std::fabs(a[7]), 1e-8);
  }
  // Among orthogonal matrices only the identity has a trace of 3.
  EXPECT_NEAR(opsout[0] + opsout[4] + opsout[8], 3.0, 1e-12);

  nops = 49;
  unqops_(&flags, &nops, &natoms, d2h.perm.data(), d2h.symops.data(), &nout, permout.data(), opsout.data());
  // nout held 4 from the call before, so 0 shows that it is written on refusal too.
  EXPECT_EQ(nout, 0);
}

TEST(EqualMagnitudes, FastFormMatchesTheDirectForm) {
  std::mt19937 rng(99);
  const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::nan("")};
  for (int trial = 0; trial < 400; ++trial) {
    const int count = 3 * (1 + static_cast<int>(rng() % 60));
    const double eps = std::ldexp(1.0, -static_cast<int>(rng() % 20));
    std::vector<double> centres;
    for (int c = 0; c < 5; ++c) centres.push_back(std::uniform_real_distribution<double>(0.0, 3.0)(rng));
    std::vector<double> values(static_cast<std::size_t>(count));
    for (double& v : values) {
      const unsigned pick = rng() % 10;
      if (pick == 0) {
        v = specials[rng() % 5];
      } else {
        // Values scatter by up to 3 eps around five shared centres, so some pairs lie within eps
        // of each other and others outside it, and for large eps the groups overlap.
        const double spread = eps * std::uniform_real_distribution<double>(-3.0, 3.0)(rng);
        v = (rng() % 2 ? 1 : -1) * (centres[rng() % centres.size()] + spread);
      }
    }
    std::vector<double> fast = values, direct = values;
    equaliseMagnitudes(fast.data(), count, eps);
    equaliseMagnitudesDirect(direct.data(), count, eps);
    // Bytes are compared because == would take 0.0 and -0.0 as equal and a NaN as different from
    // itself.
    ASSERT_EQ(std::memcmp(fast.data(), direct.data(), sizeof(double) * fast.size()), 0) << trial;
  }
}

TEST(SiteTensors, CarriedToEquivalentAtoms) {
  const Symmetric s = makeSymmetric({rotation(kZ, 2 * kPi / 3), reflection(kY)}, {{6, {1.2, 0.4, 0.8}}});
  int natoms = s.natoms(), nops = s.nops(), nuniq = 1, nscr = 0;
  // 6 atoms for 6 operations: each atom is reached by exactly one operation, so its expected
  // tensor does not depend on which operation comes first.
  ASSERT_EQ(natoms, 6);
  std::vector<int> iuniq(6, 0);
  iuniq[0] = 1;
  std::vector<double> tens(9 * 6, 0.0);
  // t is not symmetric, so a result with rows and columns exchanged would differ.
  const Mat3 t{1, 2, 3, 0.5, 4, 6, -1, 0.25, 2};
  std::copy(t.begin(), t.end(), tens.begin());
  symtens_(&natoms, &nscr, &nops, s.perm.data(), s.symops.data(), &nuniq, iuniq.data(), tens.data());
  for (int k = 0; k < nops; ++k) {
    const int b = s.perm[static_cast<std::size_t>(k + 48 * 0)] - 1;
    // M^T T M with M = A^T is A T A^T.
    const Mat3& a = s.ops[static_cast<std::size_t>(k)];
    const Mat3 expected = multiply(multiply(a, t), colmajor::transpose(a));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(tens[static_cast<std::size_t>(9 * b + i)], expected[static_cast<std::size_t>(i)], 1e-12);
  }
}

TEST(SiteTensors, GroupAverageOfACartesianMatrixIsInvariant) {
  const Symmetric s = makeSymmetric({rotation(kZ, kPi), reflection(kX)}, {{8, {0, 0, 0.117}}, {1, {0, 0.757, -0.467}}});
  int natoms = 3, ncart = 9, nops = 4;
  std::vector<double> in(81), t(81), w(81), out(81, -1);
  std::mt19937 rng(3);
  for (double& x : in) x = std::uniform_real_distribution<double>(-1, 1)(rng);
  avgcart_(&natoms, &ncart, &nops, s.perm.data(), s.symops.data(), in.data(), t.data(), w.data(), out.data());
  // The average of a twice-averaged matrix is itself.
  std::vector<double> again(81);
  avgcart_(&natoms, &ncart, &nops, s.perm.data(), s.symops.data(), out.data(), t.data(), w.data(), again.data());
  for (int i = 0; i < 81; ++i) EXPECT_NEAR(again[static_cast<std::size_t>(i)], out[static_cast<std::size_t>(i)], 1e-12);
  // Each operation acts on the 9 coordinates as an orthogonal matrix and keeps the trace, and so
  // does the mean over the group. A zero matrix would pass the repeated averaging above but not
  // this check.
  double trIn = 0, trOut = 0;
  for (int i = 0; i < 9; ++i) {
    // A step of 10 follows the diagonal of a 9 x 9 matrix.
    trIn += in[static_cast<std::size_t>(10 * i)];
    trOut += out[static_cast<std::size_t>(10 * i)];
  }
  EXPECT_NEAR(trIn, trOut, 1e-12);
}

}  // namespace
}  // namespace corvin
