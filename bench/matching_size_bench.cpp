// getCfdMatches (mode 4, mirror on) against the number of template centres and of molecule centres:
// templates cycle an acceptor with two lone pairs, a donor with its empty, a hydrophobe and a ring
// with its normal point, plus two excluded volumes; molecules carry the template's features (turned,
// shifted and slightly perturbed) and decoy features of the same kinds with their parts.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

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

// One feature of kind k (0 acceptor, 1 donor, 2 hydrophobe, 3 ring) at (x, y, z) with its parts; the
// template marks the lone pairs OK_TO_MISS; decoys carry no parts.
void addFeature(std::vector<CfdCenter>& rows, int kind, int group, double x, double y, double z, int partPriority,
                bool decoy = false) {
  switch (kind % 4) {
    case 0:
      rows.push_back(row(kHbaCenter, group, x, y, z));
      if (decoy) break;
      rows.push_back(row(kHbaLp, group, x - 0.6, y, z + 0.9, partPriority));
      rows.push_back(row(kHbaLp, group, x + 0.6, y, z + 0.9, partPriority));
      break;
    case 1:
      rows.push_back(row(kHbdCenter, group, x, y, z));
      if (decoy) break;
      rows.push_back(row(kHbdEmpty, group, x + 0.9, y + 0.6, z));
      break;
    case 2:
      rows.push_back(row(kHphobe, group, x, y, z));
      break;
    default:
      rows.push_back(row(kArom, group, x, y, z));
      if (decoy) break;
      rows.push_back(row(kRingEmpty, group, x, y, z + 1.2));
      break;
  }
}

// Feature positions of the template: spread over a 10 A box, never closer than 2.5 A.
std::vector<std::array<double, 3>> featurePositions(int n) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> box(-5.0, 5.0);
  std::vector<std::array<double, 3>> pos;
  while (static_cast<int>(pos.size()) < n) {
    const std::array<double, 3> p{box(rng), box(rng), box(rng)};
    bool apart = true;
    for (const auto& q : pos) {
      const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
      apart = apart && dx * dx + dy * dy + dz * dz >= 6.25;
    }
    if (apart) pos.push_back(p);
  }
  return pos;
}

std::vector<CfdCenter> templateRows(int nCentres) {
  std::vector<CfdCenter> rows;
  const auto pos = featurePositions(nCentres);
  for (int i = 0; i < nCentres; ++i) {
    const auto& p = pos[static_cast<std::size_t>(i)];
    addFeature(rows, i, i, p[0], p[1], p[2], 4);
  }
  rows.push_back(row(kExcl, nCentres, 0.0, 0.0, 7.0));
  rows.push_back(row(kExcl, nCentres, 7.0, 0.0, 0.0));
  return rows;
}

// The template's features turned by 0.7 rad about z, shifted and perturbed by up to 0.15 A, then
// decoys of the four kinds in a 16 A box until the molecule has nCentres features.
std::vector<CfdCenter> moleculeRows(int nTemplate, int nCentres, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> box(-8.0, 8.0), noise(-0.15, 0.15);
  std::vector<CfdCenter> mol;
  const double c = std::cos(0.7), s = std::sin(0.7);
  std::vector<CfdCenter> own;
  const auto pos = featurePositions(nTemplate);
  for (int i = 0; i < nTemplate && i < nCentres; ++i) {
    const auto& p = pos[static_cast<std::size_t>(i)];
    addFeature(own, i, i, p[0], p[1], p[2], 2);
  }
  for (CfdCenter m : own) {
    const double x = m.x, y = m.y;
    m.x = c * x - s * y + 1.0 + noise(rng);
    m.y = s * x + c * y - 2.0 + noise(rng);
    m.z = m.z + 0.5 + noise(rng);
    mol.push_back(m);
  }
  for (int g = nTemplate; g < nCentres; ++g) addFeature(mol, g, g, box(rng), box(rng), box(rng), 2, true);
  return mol;
}

void BM_MatchTemplateSize(benchmark::State& state) {
  const int nTemplate = static_cast<int>(state.range(0));
  const int nMolecule = static_cast<int>(state.range(1));
  const std::vector<CfdCenter> tmpl = templateRows(nTemplate);
  const std::vector<CfdCenter> mol = moleculeRows(nTemplate, nMolecule, 11);
  char errbuf[256];
  Pharm* pharm = getPharm(static_cast<int>(tmpl.size()), tmpl.data(), 0, errbuf);
  if (pharm == nullptr) {
    state.SkipWithError(errbuf);
    return;
  }
  int kept = 0;
  for (auto _ : state) {
    const int code = getCfdMatches(pharm, static_cast<int>(mol.size()), mol.data(), 4, 0, 1, &kept, errbuf);
    if (code != 0) {
      state.SkipWithError(errbuf);
      break;
    }
    benchmark::DoNotOptimize(kept);
  }
  releasePharm(pharm);
  state.counters["centres"] = nMolecule;
  state.counters["kept"] = kept;
}
BENCHMARK(BM_MatchTemplateSize)
    ->ArgNames({"template", "molecule"})
    ->Args({3, 10})
    ->Args({3, 60})
    ->Args({5, 10})
    ->Args({5, 20})
    ->Args({5, 60})
    ->Args({6, 10})
    ->Args({6, 20})
    ->Args({6, 40})
    ->Args({7, 10})
    ->Args({8, 10})
    ->Unit(benchmark::kMillisecond);

}  // namespace
