// The matcher skips fits that a distance bound proves cannot be kept. On random templates and
// molecules it must keep exactly the matches of the plain enumeration that fits every combination:
// the same count, and every kept match bit for bit in the same order.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "align/alignment.h"
#include "align/assignment_fit.h"
#include "align/cfd_matches.h"
#include "support/capture.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using namespace test::cfd;
using test::centerRow;

constexpr int kHbdEmpty = bits(0x80000040u);
constexpr int kRingEmpty = bits(0x80020000u);

// One feature with its parts: 0 acceptor (up to two lone pairs), 1 donor (its empty), 2 hydrophobe,
// 3 ring (its normal point). parts caps the parts written; priorities as given.
void addFeature(std::vector<CfdCenter>& rows, int kind, int group, const std::array<double, 3>& at, int parts,
                int priority, int partPriority) {
  static const int codes[] = {kHBA, kHBDCenter, kHphobeGeneral, kArom};
  rows.push_back(centerRow(codes[kind], group, at[0], at[1], at[2], 1.0, 1.0, priority));
  const int partCode = kind == 0 ? kLonePair : kind == 1 ? kHbdEmpty : kRingEmpty;
  const int most = kind == 0 ? 2 : kind == 2 ? 0 : 1;
  for (int j = 0; j < std::min(parts, most); ++j)
    rows.push_back(centerRow(partCode, group, at[0] + (j == 0 ? -0.6 : 0.6), at[1] + 0.3 * j, at[2] + 0.9, 1.0, 1.0,
                             partPriority));
}

struct Case {
  std::vector<CfdCenter> pharm, molecule;
};

// A template of 3 to 5 features in a 9 A box (some MUST_FIT or OK_TO_MISS, parts often OK_TO_MISS,
// sometimes an excluded volume), and a molecule holding the template's features (turned, shifted,
// perturbed, some parts dropped, sometimes mirrored) among decoys.
Case randomCase(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> box(-4.5, 4.5), noise(-0.3, 0.3), unit(0.0, 1.0);
  std::uniform_int_distribution<int> kindOf(0, 3);
  const int n = 3 + static_cast<int>(rng() % 3);
  Case c;
  std::vector<int> kinds;
  std::vector<std::array<double, 3>> at;
  for (int i = 0; i < n; ++i) {
    kinds.push_back(kindOf(rng));
    at.push_back({box(rng), box(rng), box(rng)});
    const double r = unit(rng);
    const int priority = r < 0.15 ? kMustFit : r < 0.3 ? kOkToMiss : kNearFit;
    addFeature(c.pharm, kinds.back(), i, at.back(), 2, priority, unit(rng) < 0.7 ? kOkToMiss : kNearFit);
  }
  if (unit(rng) < 0.4) c.pharm.push_back(centerRow(kExcl, n, box(rng), box(rng), box(rng), 1.5));

  const double angle = 6.283185307179586 * unit(rng), co = std::cos(angle), si = std::sin(angle);
  const double mirror = unit(rng) < 0.3 ? -1.0 : 1.0;
  const std::array<double, 3> shift{box(rng), box(rng), box(rng)};
  std::vector<CfdCenter> own;
  for (int i = 0; i < n; ++i) {
    if (unit(rng) < 0.15) continue;  // a template feature the molecule lacks
    addFeature(own, kinds[static_cast<std::size_t>(i)], i, at[static_cast<std::size_t>(i)],
               static_cast<int>(rng() % 3), 2, 2);
  }
  for (CfdCenter m : own) {
    const double x = mirror * m.x, y = m.y;
    m.x = co * x - si * y + shift[0] + noise(rng);
    m.y = si * x + co * y + shift[1] + noise(rng);
    m.z = m.z + shift[2] + noise(rng);
    c.molecule.push_back(m);
  }
  const int decoys = 2 + static_cast<int>(rng() % 3);
  for (int d = 0; d < decoys; ++d)
    addFeature(c.molecule, kindOf(rng), n + d, {box(rng), box(rng), box(rng)}, static_cast<int>(rng() % 3), 2, 2);
  for (int a = 0; a < 3; ++a) c.molecule.push_back(centerRow(6, n + decoys + a, box(rng), box(rng), box(rng)));
  return c;
}

// Everything a host can read of one matching: its code and count, then every kept match by index.
struct Outcome {
  int code = -1, count = -1;
  std::vector<double> reals;
  std::vector<int> ints;
};

Outcome matchWith(const Case& c, int mode, int collisions, int mirror, bool exhaustive) {
  Outcome out;
  test::PharmPtr pharm = test::makePharm(c.pharm);
  if (!pharm) return out;
  char errbuf[256];
  const FitStage stage = [exhaustive](Pharm& p, MatchRun& run) {
    run.exhaustive = exhaustive;
    return fitAssignment(p, run);
  };
  out.code = matchCfdCenters(pharm.get(), static_cast<int>(c.molecule.size()), c.molecule.data(), mode, collisions,
                             mirror, &out.count, errbuf, stage);
  const int nRows = static_cast<int>(c.pharm.size());
  for (int idx = 0;; ++idx) {
    double score, dist2, exclVol, rot[16];
    int nMatched, mirrored;
    std::vector<int> assign(static_cast<std::size_t>(nRows));
    if (getAlignRotx3(pharm.get(), idx, &score, &dist2, &nMatched, rot, assign.data(), &exclVol, &mirrored) != 0)
      break;
    out.reals.insert(out.reals.end(), {score, dist2, exclVol});
    out.reals.insert(out.reals.end(), rot, rot + 16);
    out.ints.insert(out.ints.end(), {idx, nMatched, mirrored});
    out.ints.insert(out.ints.end(), assign.begin(), assign.begin() + static_cast<long>(nRows));
  }
  return out;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(MatchingShortcuts, KeepExactlyTheMatchesOfThePlainEnumeration) {
  const test::CaptureOutput quiet;  // collision checks with second parts print a notice
  int skippedCases = 0, keptSome = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const Case c = randomCase(seed);
    const int mode = 1 + static_cast<int>(seed % 4);
    const int collisions = seed % 5 == 0 ? 1 : 0;
    const int mirror = seed % 3 == 0 ? 0 : 1;
    const int callsBefore = alignCoordsCalls;
    const Outcome plain = matchWith(c, mode, collisions, mirror, true);
    const int plainCalls = alignCoordsCalls - callsBefore;
    const Outcome fast = matchWith(c, mode, collisions, mirror, false);
    const int fastCalls = alignCoordsCalls - callsBefore - plainCalls;
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " mode " << mode);
    EXPECT_EQ(fast.code, plain.code);
    EXPECT_EQ(fast.count, plain.count);
    EXPECT_EQ(fast.ints, plain.ints);
    EXPECT_TRUE(sameBits(fast.reals, plain.reals));
    EXPECT_LE(fastCalls, plainCalls);
    if (fastCalls < plainCalls) ++skippedCases;
    if (!plain.ints.empty()) ++keptSome;
  }
  // The comparison means something only when fits were skipped and matches kept.
  EXPECT_GE(skippedCases, 10);
  EXPECT_GE(keptSome, 20);
}

}  // namespace
}  // namespace corvin
