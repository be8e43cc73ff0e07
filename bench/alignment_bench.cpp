// The superposition minimiser and the alignment entry against the number of centres, and thermoc.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "corvin/output.h"
#include "corvin/pharm.h"
#include "corvin/thermo.h"

namespace {

// Takes the align output text and drops it, so that no printing enters the timed loops.
int silent(const char*) { return 0; }

// A reference set of n centres and the same set turned by 25 degrees about a tilted axis, shifted
// and slightly perturbed.
struct Pairs {
  std::vector<double> fixed, moving, radii;
  std::vector<unsigned char> flags;
};

// Stores coordinates as flat x, y, z triples, with one radius and one flag per centre. The turn is
// about z: only x and y mix, while z is just shifted and perturbed. The constant seed gives both
// alignment benchmarks the same pairs for the same n.
Pairs makePairs(int n) {
  Pairs p;
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> coord(-6.0, 6.0), noise(-0.05, 0.05);
  const double a = 25.0 * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < n; ++i) {
    const double x = coord(rng), y = coord(rng), z = coord(rng);
    p.fixed.insert(p.fixed.end(), {x, y, z});
    p.moving.insert(p.moving.end(), {c * x - s * y + 1.5 + noise(rng), s * x + c * y - 0.7 + noise(rng), z + 0.4 + noise(rng)});
    p.radii.push_back(1.5);
  }
  p.flags.assign(static_cast<std::size_t>(n), 0);
  return p;
}

void BM_DoSuperR(benchmark::State& state) {
  SetAlignOutputCB(&silent);
  const int n = static_cast<int>(state.range(0));
  Pairs p = makePairs(n);
  // The empty braces zero every field that is not assigned below.
  SuperRProblem problem{};
  problem.nPoints = n;
  // The problem holds bare pointers into p, so p must outlive the timed loop and its vectors must
  // not grow after this point.
  problem.fixedXyz = p.fixed.data();
  problem.movingXyz = p.moving.data();
  problem.flags = p.flags.data();
  problem.objMode = 2;
  problem.radii = p.radii.data();
  SuperRResult result{};
  for (auto _ : state) {
    doSuperR(&problem, &result, 0);
    benchmark::DoNotOptimize(result);
  }
  state.counters["centres"] = n;
  state.SetLabel("turned, shifted, noisy pairs");
}
BENCHMARK(BM_DoSuperR)->ArgName("centres")->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_AlignCoords4(benchmark::State& state) {
  SetAlignOutputCB(&silent);
  const int n = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  const Pairs p = makePairs(n);
  std::vector<AlignCenter> centres(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    AlignCenter& c = centres[static_cast<std::size_t>(i)];
    c.ian = 6;
    c.type = 0;
    for (int k = 0; k < 3; ++k) {
      // Coordinate k of centre i sits at 3 * i + k in the flat arrays; centre 2's y, for instance,
      // is element 7.
      c.xyz1[k] = p.fixed[static_cast<std::size_t>(3 * i + k)];
      c.xyz2[k] = p.moving[static_cast<std::size_t>(3 * i + k)];
    }
    c.rad = 1.5;
    c.weight = 1.0;
  }
  double score = 0, score2 = 0, rot[16];
  // Declared outside the loop because the counter below reports the value left by the last call.
  int matched = 0;
  for (auto _ : state) {
    alignCoords4(n, centres.data(), 0, mode, &score, &score2, rot, &matched, 0);
    benchmark::DoNotOptimize(score);
  }
  state.counters["centres"] = n;
  state.counters["matched"] = matched;
  state.SetLabel("turned, shifted, noisy pairs");
}
// The product of the two lists gives eight runs, each of the four sizes in both modes.
BENCHMARK(BM_AlignCoords4)
    ->ArgNames({"centres", "mode"})
    ->ArgsProduct({{4, 8, 16, 32}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

void BM_Thermoc(benchmark::State& state) {
  // Benzene-sized: 30 modes spread over the usual range.
  std::vector<double> freq;
  // The values run from 400 to 3300 in steps of 100.
  for (int i = 0; i < 30; ++i) freq.push_back(400.0 + 100.0 * i);
  // The third moment is the sum of the other two, as it is for a flat body.
  const double mom[3] = {88.9, 88.9, 177.8};
  // Leaves room for four rows beyond one per mode, 34 here.
  std::vector<ThermoRow> table(freq.size() + 4);
  double S, H, G, Cv;
  int nLow;
  for (auto _ : state) {
    thermoc("D6h", 6, static_cast<int>(freq.size()), freq.data(), mom, 78.047, 100.0, 0.5, 0.5, 0.5, 298.15, 1.0,
            1.0, &S, &H, &G, &Cv, &nLow, table.data());
    benchmark::DoNotOptimize(S);
  }
  state.SetLabel("30 modes, D6h");
}
BENCHMARK(BM_Thermoc)->Unit(benchmark::kMicrosecond);

}  // namespace
