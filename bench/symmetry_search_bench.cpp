// The exact symmetry search and the whole approximate-symmetry ladder against the atom count.
#include <benchmark/benchmark.h>

#include <vector>

#include "clusters.h"
#include "corvin/output.h"
#include "corvin/symmetry.h"

namespace {

using corvin::bench::Cluster;

// Both benchmarks install this as the output callback, so text the library sends through it is
// dropped instead of mixing with the benchmark report.
int silent(const char*) { return 0; }

const char* familyName(int kind) {
  switch (kind) {
    case 0: return "rock-salt cube";
    case 1: return "ring stack";
    case 3: return "general orbits of Oh";
    // Family 2 lands here, as does any unlisted number; clusterFor falls back the same way, so
    // label and geometry agree.
    default: return "random cloud";
  }
}

Cluster clusterFor(int kind, int size) {
  switch (kind) {
    case 0: return corvin::bench::rockSaltCube(size);
    case 1: return corvin::bench::ringStack(size);
    case 3: return corvin::bench::genericOctahedralCluster(size);
    default: return corvin::bench::randomCloud(size);
  }
}

void BM_Symtry(benchmark::State& state) {
  SetAlignOutputCB(&silent);
  const Cluster c = clusterFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int n = c.atoms(), on = 1;
  // Buffers are sized once, outside the timed loop: symops has room for 48 matrices of 9 doubles
  // (432), atmperm for 48 entries per atom.
  std::vector<double> work(c.xyz.size()), symops(9 * 48), R(9);
  std::vector<int> atmperm(static_cast<std::size_t>(48) * n);
  // Exactly the 3 characters announced by the last argument of symtry_, with no room for a
  // terminator, so don't print it as a C string.
  char grp[3];
  int norder = 0, nops = 0;
  const double tol = 1e-4;
  for (auto _ : state) {
    symtry_(&n, c.types.data(), c.xyz.data(), grp, &norder, work.data(), R.data(), &nops, atmperm.data(),
            symops.data(), &tol, &on, &on, 3);
  }
  // The size argument may be a side or a ring count, so the real atom count is reported
  // separately.
  state.counters["atoms"] = n;
  state.counters["nops"] = nops;
  state.SetLabel(familyName(static_cast<int>(state.range(0))));
}

void BM_Symsearch(benchmark::State& state) {
  SetAlignOutputCB(&silent);
  const Cluster c = clusterFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int n = c.atoms();
  std::vector<double> xyzA(c.xyz.size());
  char grp[4], grpA[4];
  int nops = 0, nuniq = 0, ndof = 0, nopsA = 0, nuniqA = 0, ndofA = 0;
  double rms = 0, dev = 0;
  // Holds the last pass's return value, nonzero when a higher group was found.
  int found = 0;
  for (auto _ : state) {
    found = symsearch_(n, c.types.data(), c.xyz.data(), grp, &nops, &nuniq, &ndof, xyzA.data(), grpA, &nopsA,
                       &nuniqA, &ndofA, &rms, &dev);
  }
  state.counters["atoms"] = n;
  state.counters["nops"] = nops;
  state.counters["found"] = found;
  state.SetLabel(familyName(static_cast<int>(state.range(0))));
}

// Families: 0 rock-salt cube (side), 1 ring stack (rings), 2 random cloud (atoms), 3 general orbits of
// Oh in a general orientation, no atom on an axis (atoms).
void exactSizes(benchmark::internal::Benchmark* b) {
  for (int side : {5, 9, 11, 17}) b->Args({0, side});
  for (int rings : {4, 16, 166, 834}) b->Args({1, rings});
  for (int atoms : {30, 100, 1000, 5000}) b->Args({2, atoms});
  // 2016 is 42 * 48, a whole number of 48-atom general orbits.
  b->Args({3, 2016});
}

// The ladder repeats the exact search up to 188 times with a growing tolerance.
void ladderSizes(benchmark::internal::Benchmark* b) {
  for (int side : {3, 5, 7, 9, 17}) b->Args({0, side});
  for (int rings : {4, 16, 84, 834}) b->Args({1, rings});
  for (int atoms : {30, 100, 500, 5000}) b->Args({2, atoms});
}

BENCHMARK(BM_Symtry)->ArgNames({"family", "size"})->Apply(exactSizes)->Unit(benchmark::kMillisecond);
// One fixed iteration keeps the long ladder affordable, but each reported time is then a single
// unaveraged measurement.
BENCHMARK(BM_Symsearch)->ArgNames({"family", "size"})->Apply(ladderSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
