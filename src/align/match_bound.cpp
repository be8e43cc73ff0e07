#include "align/match_bound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "align/superposition_objective.h"

namespace corvin {
namespace {

constexpr int kMostCentres = 64;
// Relative margin for the rounding of the fit's frames and motion: many orders of magnitude above
// what a few dozen double operations on the coordinates can lose.
constexpr double kRelativeMargin = 1e-9;

using Mask = std::uint64_t;

double distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Branches the clique search may take before it gives up (and answers true).
constexpr long kSearchBudget = 200000;

// Is there a clique of more than `limit` vertices among `cand`, given `size` already taken? Every
// vertex of cand is either taken (and cand narrowed to its neighbours) or dropped.
bool cliqueAbove(const std::array<Mask, kMostCentres>& adjacent, Mask cand, int size, int limit, long& budget) {
  if (size > limit) return true;
  while (cand != 0) {
    if (size + __builtin_popcountll(cand) <= limit) return false;
    if (--budget < 0) return true;
    const int v = __builtin_ctzll(cand);
    cand &= cand - 1;
    if (cliqueAbove(adjacent, cand & adjacent[static_cast<unsigned>(v)], size + 1, limit, budget)) return true;
  }
  return false;
}

}  // namespace

bool mayMatchMoreThan(int limit, int n, const double* fixedXyz, const double* movingXyz, const double* radii) {
  if (n <= limit) return false;
  if (limit < 1 || n > kMostCentres) return true;
  double scale = 0.0;
  std::array<double, kMostCentres> reach{};
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c)
      scale = std::max({scale, std::fabs(fixedXyz[3 * i + c]), std::fabs(movingXyz[3 * i + c])});
    const double scaled = kRadiusScale * radii[i];
    reach[static_cast<unsigned>(i)] = std::sqrt(kMatchedWithin * (scaled * scaled));
  }
  if (!std::isfinite(scale)) return true;
  const double margin = kRelativeMargin * (1.0 + scale);

  std::array<Mask, kMostCentres> adjacent{};
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double gap = std::fabs(distance(fixedXyz + 3 * i, fixedXyz + 3 * j) -
                                   distance(movingXyz + 3 * i, movingXyz + 3 * j));
      // A comparison with NaN is false: such a pair stays compatible.
      const bool apart = gap > reach[static_cast<unsigned>(i)] + reach[static_cast<unsigned>(j)] + margin;
      if (apart) continue;
      adjacent[static_cast<unsigned>(i)] |= Mask{1} << j;
      adjacent[static_cast<unsigned>(j)] |= Mask{1} << i;
    }
  }
  const Mask all = n == kMostCentres ? ~Mask{0} : (Mask{1} << n) - 1;
  long budget = kSearchBudget;
  return cliqueAbove(adjacent, all, 0, limit, budget);
}

}  // namespace corvin
