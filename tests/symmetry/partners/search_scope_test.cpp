// A search kept across molecules: its checker remembers indexes, verdicts and permutations of the
// atoms it saw, and must still answer for the atoms now in the caller's arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "clusters.h"
#include "symmetry/drivers/drivers.h"
#include "symmetry/operations/operation_table.h"
#include "symmetry/partners/partner_checker.h"

namespace corvin {
namespace {

struct Outcome {
  std::string code;
  int norder = 0, nops = 0;
  std::vector<int> atmperm;
  std::vector<double> symops, work, R;
  bool operator==(const Outcome& o) const {
    return code == o.code && norder == o.norder && nops == o.nops && atmperm == o.atmperm &&
           std::memcmp(symops.data(), o.symops.data(), symops.size() * sizeof(double)) == 0 &&
           std::memcmp(work.data(), o.work.data(), work.size() * sizeof(double)) == 0 &&
           std::memcmp(R.data(), o.R.data(), R.size() * sizeof(double)) == 0;
  }
};

// The exact search of the atoms in xyz and types, its outputs written into the given arrays.
Outcome searched(int n, const int* types, const double* xyz, double tol, std::vector<double>& work,
                 std::vector<int>& atmperm, std::vector<double>& symops) {
  Outcome o;
  char grp[4] = "???";
  double R[9];
  const int on = 1;
  searchOperations(&n, types, xyz, grp, &o.norder, work.data(), R, &o.nops, atmperm.data(), symops.data(), &tol,
                   &on, &on);
  o.code.assign(grp, 3);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < o.nops; ++k) o.atmperm.push_back(atmperm[static_cast<std::size_t>(k + kMaxOps * i)]);
  }
  o.symops.assign(symops.begin(), symops.begin() + 9 * o.nops);
  o.work.assign(work.begin(), work.begin() + 3 * n);
  o.R.assign(R, R + 9);
  return o;
}

// Pairs of molecules with as many atoms: a symmetric one and the same with one atom moved, or one
// type changed, beyond the tolerances; stale answers of the first would be wrong for the second.
std::vector<bench::Cluster> variants(const bench::Cluster& c) {
  bench::Cluster moved = c, retyped = c;
  moved.xyz[3] += 0.08;
  retyped.types[2] = 9;
  return {c, moved, c, retyped, moved};
}

TEST(SearchScope, KeptAcrossMoleculesInTheSameArraysAnswersForTheMoleculeNowThere) {
  for (const bench::Cluster& base : {bench::rockSaltCube(5), bench::ringStack(4), bench::ringStack(16)}) {
    const int n = base.atoms();
    const std::vector<bench::Cluster> molecules = variants(base);
    // The caller's arrays, reused for every molecule.
    std::vector<double> xyz(3 * static_cast<std::size_t>(n)), work(xyz.size()), symops(9 * kMaxOps);
    std::vector<int> types(static_cast<std::size_t>(n)), atmperm(kMaxOps * static_cast<std::size_t>(n));
    SearchScope kept;  // as the ladder keeps it
    kept.checker().keepPermutations();
    for (const double tol : {1e-4, 1e-3, 0.01}) {
      for (std::size_t k = 0; k < molecules.size(); ++k) {
        const bench::Cluster& m = molecules[k];
        xyz = m.xyz;
        types = m.types;
        const Outcome got = searched(n, types.data(), xyz.data(), tol, work, atmperm, symops);
        // A fresh search on a thread of its own: no checker but its own.
        Outcome fresh;
        std::thread([&] {
          std::vector<double> w(work.size()), s(symops.size());
          std::vector<int> a(atmperm.size());
          fresh = searched(n, m.types.data(), m.xyz.data(), tol, w, a, s);
        }).join();
        EXPECT_TRUE(got == fresh) << n << " atoms, molecule " << k << " at " << tol << ": " << got.code << got.norder
                                  << " " << got.nops << " against " << fresh.code << fresh.norder << " " << fresh.nops;
      }
    }
  }
}

}  // namespace
}  // namespace corvin
