// Enumeration of the matcher on generated templates and molecules, with no fit stage: the cost of
// the odometer, the filters and the distance-rule cache alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "align/cfd_matches.h"
#include "align/selections.h"
#include "corvin/pharm.h"

namespace {

constexpr int kHBA = static_cast<int>(0x80000001u);
constexpr int kHBD = static_cast<int>(0x80000010u);
constexpr int kHphobe = static_cast<int>(0x8000FF00u);
constexpr int kHphobeGeneral = static_cast<int>(0x80000100u);
constexpr int kPos = static_cast<int>(0x80040000u);
constexpr int kNeg = static_cast<int>(0x80080000u);

CfdCenter row(int code, int group, std::mt19937& rng) {
  std::uniform_real_distribution<double> box(0.0, 10.0);
  CfdCenter c{};
  c.code = code;
  c.group = group;
  c.x = box(rng);
  c.y = box(rng);
  c.z = box(rng);
  c.radius = 1.0;
  c.weight = 1.0;
  c.priority = 2;
  return c;
}

// Template: two acceptors, two donors and two hydrophobes, plus a cation and an anion when
// positions is 8. Molecule: perKind centres of each of the first three kinds, half as many
// ions of each charge.
struct Problem {
  std::vector<CfdCenter> pharm, molecule;
};

Problem makeProblem(int positions, int perKind) {
  std::mt19937 rng(12345);
  Problem pr;
  const int templateCodes[] = {kHBA, kHBA, kHBD, kHBD, kHphobe, kHphobe, kPos, kNeg};
  for (int i = 0; i < positions; ++i) pr.pharm.push_back(row(templateCodes[i], i, rng));
  int group = 0;
  for (int code : {kHBA, kHBD, kHphobeGeneral})
    for (int i = 0; i < perKind; ++i) pr.molecule.push_back(row(code, group++, rng));
  if (positions == 8)
    for (int code : {kPos, kNeg})
      for (int i = 0; i < perKind / 2; ++i) pr.molecule.push_back(row(code, group++, rng));
  return pr;
}

void enumeration(benchmark::State& state) {
  const int positions = static_cast<int>(state.range(0));
  const int perKind = static_cast<int>(state.range(1));
  const int mode = static_cast<int>(state.range(2));
  const Problem pr = makeProblem(positions, perKind);
  char errbuf[256];
  Pharm* pharm = getPharm(static_cast<int>(pr.pharm.size()), pr.pharm.data(), 0, errbuf);
  if (pharm == nullptr) {
    state.SkipWithError(errbuf);
    return;
  }
  long assignments = 0;
  const corvin::FitStage count = [&assignments](Pharm&, corvin::MatchRun&) {
    ++assignments;
    return 0;
  };
  for (auto _ : state) {
    int n = 0;
    const int rc = corvin::matchCfdCenters(pharm, static_cast<int>(pr.molecule.size()), pr.molecule.data(), mode, 0,
                                           0, &n, errbuf, count);
    if (rc != 0) state.SkipWithError(errbuf);
    benchmark::DoNotOptimize(n);
  }
  state.counters["centres"] = static_cast<double>(pr.molecule.size());
  state.SetLabel("random template and molecule");
  state.counters["survivors/call"] = static_cast<double>(assignments) / static_cast<double>(state.iterations());
  releasePharm(pharm);
}
// {positions, centres per kind, mode}: mode 3 has no distance rules, mode 4 has the rules and the
// hydrophobe exclusion.
BENCHMARK(enumeration)
    ->ArgNames({"positions", "perKind", "mode"})
    ->Args({6, 7, 3})
    ->Args({6, 7, 4})
    ->Args({6, 10, 4})
    ->Args({8, 6, 4})
    ->Unit(benchmark::kMillisecond);

void selections8of10(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t d[8] = {-1};
    long count = 0;
    while (corvin::nextSelection(d, 8, 10, nullptr) == corvin::kSelectionNext) ++count;
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(selections8of10)->Unit(benchmark::kMillisecond);

}  // namespace
