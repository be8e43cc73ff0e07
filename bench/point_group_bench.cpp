// The point-group search symaxs_ on a small molecule and on generated octahedral clusters of about
// 100, 1000 and 5000 atoms, so that its growth with the atom count can be read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "corvin/symmetry.h"

namespace {

struct Molecule {
  std::vector<int> types;
  std::vector<double> xyz;
  int count() const { return static_cast<int>(types.size()); }
};

void add(Molecule& m, int type, double x, double y, double z) {
  m.types.push_back(type);
  m.xyz.insert(m.xyz.end(), {x, y, z});
}

// Cubane (Oh) in a tilted frame: C at (+-0.78, +-0.78, +-0.78), H further out on the same diagonals.
Molecule cubane() {
  Molecule m;
  for (const double r : {0.78, 1.41}) {
    for (int s = 0; s < 8; ++s) {
      const double x = (s & 1) ? r : -r, y = (s & 2) ? r : -r, z = (s & 4) ? r : -r;
      // A fixed turn by 0.4 rad about z, then by 0.3 rad about x, to leave the coordinate axes.
      const double c1 = 0.9210609940028851, s1 = 0.3894183423086505;
      const double c2 = 0.955336489125606, s2 = 0.29552020666133955;
      const double x1 = c1 * x - s1 * y, y1 = s1 * x + c1 * y;
      add(m, r < 1.0 ? 6 : 1, x1, c2 * y1 - s2 * z, s2 * y1 + c2 * z);
    }
  }
  return m;
}

// A cluster of Oh symmetry: a centre atom, six atoms on the four-fold axes, and orbits of 48 atoms
// in general positions (every signed permutation of a random point) up to about target atoms.
Molecule octahedralCluster(int target) {
  Molecule m;
  add(m, 26, 0, 0, 0);
  for (int axis = 0; axis < 3; ++axis) {
    for (const double sign : {1.0, -1.0}) {
      double p[3] = {0, 0, 0};
      p[axis] = 2.0 * sign;
      add(m, 8, p[0], p[1], p[2]);
    }
  }
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(0.3, 12.0);
  while (m.count() + 48 <= target + 24) {
    const std::array<double, 3> seed{coord(rng), coord(rng), coord(rng)};
    std::array<int, 3> perm{0, 1, 2};
    do {
      for (int signs = 0; signs < 8; ++signs) {
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = (signs >> k & 1 ? -1.0 : 1.0) * seed[perm[k]];
        add(m, 1, p[0], p[1], p[2]);
      }
    } while (std::next_permutation(perm.begin(), perm.end()));
  }
  return m;
}

void runSearch(benchmark::State& state, const Molecule& m, const char* expected) {
  const int count = m.count(), use1 = -1, use2 = 0;
  std::vector<double> work(m.xyz.size());
  std::array<double, 9> R{};
  char grp[3];
  int n = 0;
  for (auto _ : state) {
    double tol = 1e-4;
    symaxs_(&count, m.types.data(), m.xyz.data(), work.data(), R.data(), grp, &n, &tol, &use1, &use2, 3);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  if (std::memcmp(grp, expected, 3) != 0) state.SkipWithError("unexpected point group");
  state.counters["atoms"] = count;
}

void BM_SymaxsCubane(benchmark::State& state) {
  runSearch(state, cubane(), "OH ");
  state.SetLabel("cubane");
}
BENCHMARK(BM_SymaxsCubane)->Unit(benchmark::kMicrosecond);

void BM_SymaxsOctahedralCluster(benchmark::State& state) {
  const Molecule m = octahedralCluster(static_cast<int>(state.range(0)));
  runSearch(state, m, "OH ");
  state.SetComplexityN(m.count());
  state.SetLabel("octahedral cluster");
}
BENCHMARK(BM_SymaxsOctahedralCluster)
    ->ArgName("target")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

}  // namespace
