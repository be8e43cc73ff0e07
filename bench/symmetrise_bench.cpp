// Orbit count and coordinate cleaning on generated clusters of the 48-operation group Oh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "corvin/symmetry.h"

namespace {

// The 48 signed permutation matrices of Oh (stored as M with x' = M^T x; these are orthogonal,
// and the set is closed under transposition, so the order of storage does not matter here).
std::vector<std::array<double, 9>> octahedralOperations() {
  std::vector<std::array<double, 9>> ops;
  std::array<int, 3> axes{0, 1, 2};
  do {
    for (int signs = 0; signs < 8; ++signs) {
      std::array<double, 9> m{};
      for (int c = 0; c < 3; ++c) m[axes[c] + 3 * c] = (signs >> c & 1) ? -1.0 : 1.0;
      ops.push_back(m);
    }
  } while (std::next_permutation(axes.begin(), axes.end()));
  std::stable_partition(ops.begin(), ops.end(), [](const std::array<double, 9>& m) {
    return m == std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  });
  return ops;
}

struct Cluster {
  int natoms = 0;
  std::vector<double> xyz;
  std::vector<int> perm;
  std::vector<double> symops;
};

// Orbits of random general positions: every atom moves under every non-identity operation.
Cluster makeCluster(int seeds) {
  const auto ops = octahedralOperations();
  Cluster c;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(0.5, 20.0);
  for (int s = 0; s < seeds; ++s) {
    const double p[3] = {coord(rng), coord(rng) + 21.0, coord(rng) + 42.0};
    for (const auto& m : ops) {
      for (int j = 0; j < 3; ++j) c.xyz.push_back(m[3 * j] * p[0] + m[3 * j + 1] * p[1] + m[3 * j + 2] * p[2]);
    }
  }
  c.natoms = seeds * 48;
  c.perm.assign(static_cast<std::size_t>(48) * c.natoms, 0);
  // Within an orbit, image of op b under op k is op (k o b); found by matching positions.
  for (int s = 0; s < seeds; ++s) {
    for (int b = 0; b < 48; ++b) {
      const int i = 48 * s + b;
      for (int k = 0; k < 48; ++k) {
        const auto& m = ops[static_cast<std::size_t>(k)];
        double q[3];
        for (int j = 0; j < 3; ++j) {
          q[j] = m[3 * j] * c.xyz[3 * i] + m[3 * j + 1] * c.xyz[3 * i + 1] + m[3 * j + 2] * c.xyz[3 * i + 2];
        }
        for (int t = 0; t < 48; ++t) {
          const int a = 48 * s + t;
          if (std::fabs(q[0] - c.xyz[3 * a]) + std::fabs(q[1] - c.xyz[3 * a + 1]) + std::fabs(q[2] - c.xyz[3 * a + 2]) < 1e-9) {
            c.perm[static_cast<std::size_t>(k + 48 * i)] = a + 1;
            break;
          }
        }
      }
    }
  }
  for (const auto& m : ops) c.symops.insert(c.symops.end(), m.begin(), m.end());
  return c;
}

void BM_NumDofAndTidy(benchmark::State& state) {
  const Cluster c = makeCluster(static_cast<int>(state.range(0)));
  int natoms = c.natoms, nops = 48, n = 4, ndof = 0, nuniq = 0, ierr = 0;
  std::vector<int> iuniq(static_cast<std::size_t>(natoms));
  std::vector<int> iwork(static_cast<std::size_t>(natoms));  // the count only reads its first natoms ints
  const double tol = 1e-4;
  for (auto _ : state) {
    std::vector<double> xyz = c.xyz;
    mmnumdof_(&natoms, &nops, "OH ", &n, &ndof, &nuniq, iuniq.data(), c.perm.data(), iwork.data(), &ierr, 3);
    tidysym_(&natoms, &nuniq, iuniq.data(), &nops, c.perm.data(), c.symops.data(), iwork.data(), xyz.data(), &tol);
    benchmark::DoNotOptimize(xyz.data());
  }
  state.counters["atoms"] = natoms;
  state.SetComplexityN(natoms);
  state.SetLabel("48-operation cluster");
}
BENCHMARK(BM_NumDofAndTidy)->ArgName("orbits")->Arg(2)->Arg(21)->Arg(104)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
