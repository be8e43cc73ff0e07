// Full matchings (getCfdMatches) of a six-centre template with second parts against generated
// molecules of 20 to 60 centres: matchings and fits per second, and the growth with molecule size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "corvin/output.h"
#include "corvin/pharm.h"

namespace {

constexpr int kHbaCenter = static_cast<int>(0x80000001u);
constexpr int kHbaLp = static_cast<int>(0x80000002u);
constexpr int kHbdCenter = static_cast<int>(0x80000010u);
constexpr int kHbdEmpty = static_cast<int>(0x80000040u);
constexpr int kHphobe = static_cast<int>(0x80000100u);
constexpr int kArom = static_cast<int>(0x80010000u);
constexpr int kRingEmpty = static_cast<int>(0x80020000u);
constexpr int kExcl = static_cast<int>(0xC0000000u);

CfdCenter row(int code, int group, double x, double y, double z, int priority = 2) {
  CfdCenter c{};
  c.code = code;
  c.group = group;
  c.x = x;
  c.y = y;
  c.z = z;
  c.radius = 1.0;
  c.weight = 1.0;
  c.priority = priority;
  return c;
}

// Acceptor with two lone pairs, donor with its empty, two hydrophobes, a ring with its normal point,
// and two excluded volumes.
std::vector<CfdCenter> templateRows() {
  return {row(kHbaCenter, 0, 0, 0, 0),      row(kHbaLp, 0, -0.6, 0, 0.9, 4), row(kHbaLp, 0, 0.6, 0, 0.9, 4),
          row(kHbdCenter, 1, 4.2, 0.5, 0), row(kHbdEmpty, 1, 5.1, 1.1, 0, 4), row(kHphobe, 2, 1.5, 4.8, 0.7),
          row(kHphobe, 3, -3.1, 2.2, -1.0), row(kArom, 4, 2.4, 1.9, 3.3),     row(kRingEmpty, 4, 2.4, 1.9, 4.5, 4),
          row(kExcl, 9, 0, -3.5, 0),        row(kExcl, 9, 6.5, 4.0, 1.0)};
}

// The template's centres (turned and shifted) plus decoy features and plain atoms in a 16 A box; one
// feature (with its parts) per tenth of the centres, the rest carbon atoms.
std::vector<CfdCenter> moleculeRows(int nCenters, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> box(-8.0, 8.0);
  std::vector<CfdCenter> mol;
  const double c = std::cos(0.7), s = std::sin(0.7);
  int group = 0;
  int lastGroup = -1;
  for (const CfdCenter& t : templateRows()) {
    if (t.code == kExcl) continue;
    CfdCenter m = t;
    m.x = c * t.x - s * t.y + 1.0;
    m.y = s * t.x + c * t.y - 2.0;
    m.z = t.z + 0.5;
    const bool part = t.code == kHbaLp || t.code == kHbdEmpty || t.code == kRingEmpty;
    if (!part) lastGroup = group++;
    m.group = lastGroup;
    mol.push_back(m);
  }
  const int features[] = {kHbaCenter, kHbdCenter, kHphobe, kArom};
  const int decoys = nCenters / 10;
  for (int d = 0; d < decoys; ++d) {
    const int code = features[d % 4];
    const double x = box(rng), y = box(rng), z = box(rng);
    mol.push_back(row(code, group, x, y, z));
    if (code == kHbaCenter) mol.push_back(row(kHbaLp, group, x, y, z + 1.0));
    if (code == kHbdCenter) mol.push_back(row(kHbdEmpty, group, x + 1.0, y, z));
    if (code == kArom) mol.push_back(row(kRingEmpty, group, x, y + 1.2, z));
    ++group;
  }
  while (static_cast<int>(mol.size()) < nCenters) mol.push_back(row(6, group++, box(rng), box(rng), box(rng)));
  return mol;
}

int attemptedFits = 0;
int readAttempted(const char* text) {
  std::sscanf(text, "  Attempted %d", &attemptedFits);
  return 0;
}

void BM_MatchMolecule(benchmark::State& state) {
  const int nCenters = static_cast<int>(state.range(0));
  const std::vector<CfdCenter> tmpl = templateRows();
  const std::vector<CfdCenter> mol = moleculeRows(nCenters, 11);
  char errbuf[256];
  Pharm* pharm = getPharm(static_cast<int>(tmpl.size()), tmpl.data(), 0, errbuf);
  if (pharm == nullptr) {
    state.SkipWithError(errbuf);
    return;
  }
  int kept = 0;
  const int nRows = static_cast<int>(mol.size());
  for (auto _ : state) {
    const int code = getCfdMatches(pharm, nRows, mol.data(), 4, 0, 1, &kept, errbuf);
    if (code != 0) {
      state.SkipWithError(errbuf);
      break;
    }
    benchmark::DoNotOptimize(kept);
  }
  releasePharm(pharm);

  // One more matching at verbosity 1 reads the number of fits from the summary line; the channel is
  // silent afterwards (nothing else here reports through it).
  SetAlignOutputCB(&readAttempted);
  Pharm* counting = getPharm(static_cast<int>(tmpl.size()), tmpl.data(), 1, errbuf);
  if (counting != nullptr) {
    int k = 0;
    getCfdMatches(counting, nRows, mol.data(), 4, 0, 1, &k, errbuf);
    releasePharm(counting);
  }
  SetAlignOutputCB(nullptr);
  state.SetItemsProcessed(state.iterations());
  state.counters["centres"] = nCenters;
  state.counters["kept"] = kept;
  state.counters["fits/s"] =
      benchmark::Counter(static_cast<double>(attemptedFits) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.SetComplexityN(nCenters);
  state.SetLabel("6-centre template with second parts");
}
BENCHMARK(BM_MatchMolecule)->ArgName("centres")->DenseRange(20, 60, 10)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
