// The matched-count bound of the matcher: no fit may match more centres than it allows, and it
// must see the distance mismatches that rule a pair out.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "align/alignment.h"
#include "align/match_bound.h"

namespace corvin {
namespace {

// A triangle of sides 3, 4 and 5 against copies with one side stretched: centres of radius 1 reach
// sqrt(3) x 0.6 = 1.039 A, so a pair whose distance changes by more than 2.078 A cannot both match.
TEST(MatchBound, DistanceMismatchesLimitTheMatchedCentres) {
  const std::vector<double> triangle = {0, 0, 0, 3, 0, 0, 0, 4, 0};
  const std::vector<double> radii = {1, 1, 1};
  struct Case {
    double stretch;  // added to the x of the second centre
    int most;        // the largest number of centres the bound allows
  };
  for (const Case c : {Case{0.0, 3}, Case{2.0, 3}, Case{2.2, 2}, Case{8.0, 2}}) {
    SCOPED_TRACE(c.stretch);
    std::vector<double> moved = triangle;
    moved[3] += c.stretch;
    EXPECT_TRUE(mayMatchMoreThan(c.most - 1, 3, triangle.data(), moved.data(), radii.data()));
    EXPECT_FALSE(mayMatchMoreThan(c.most, 3, triangle.data(), moved.data(), radii.data()));
  }
  // Every centre of a set whose distances all disagree stands alone.
  const std::vector<double> far = {0, 0, 0, 9, 0, 0, 0, 12, 0};
  EXPECT_TRUE(mayMatchMoreThan(0, 3, triangle.data(), far.data(), radii.data()));
  EXPECT_FALSE(mayMatchMoreThan(1, 3, triangle.data(), far.data(), radii.data()));
  // Values it cannot judge never rule anything out.
  std::vector<double> odd = triangle;
  odd[4] = std::nan("");
  EXPECT_TRUE(mayMatchMoreThan(2, 3, triangle.data(), odd.data(), radii.data()));
}

// Random sets, rigidly moved with some centres displaced, fitted by the alignment engine itself:
// the bound is never below the matched count a fit reports.
TEST(MatchBound, NoFitMatchesMoreThanTheBoundAllows) {
  std::mt19937 rng(404);
  std::uniform_real_distribution<double> coord(-5.0, 5.0), unit(0.0, 1.0);
  int tight = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 3 + static_cast<int>(rng() % 10);
    std::vector<double> fixed(3 * static_cast<std::size_t>(n)), moving(fixed.size()), radii(static_cast<std::size_t>(n));
    const double a = 6.283185307179586 * unit(rng), c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < n; ++i) {
      double* f = fixed.data() + 3 * i;
      double* m = moving.data() + 3 * i;
      for (int k = 0; k < 3; ++k) f[k] = coord(rng);
      const double shake = unit(rng) < 0.4 ? 2.5 : 0.3;
      m[0] = c * f[0] - s * f[1] + 2.0 + shake * (unit(rng) - 0.5);
      m[1] = s * f[0] + c * f[1] - 1.0 + shake * (unit(rng) - 0.5);
      m[2] = f[2] + 0.5 + shake * (unit(rng) - 0.5);
      radii[static_cast<std::size_t>(i)] = 0.5 + 1.5 * unit(rng);
    }
    std::vector<double> mov = moving, backup(fixed.size()), work(fixed.size());
    std::vector<char> flags(static_cast<std::size_t>(n));
    double score = 0.0;
    RotxMatrix rot;
    int matched = -1;
    const int fitMode = 1 + static_cast<int>(rng() % 3);
    ASSERT_EQ(alignCoords(n, fitMode, 0, 1, fixed.data(), mov.data(), radii.data(), nullptr, nullptr, backup.data(),
                          work.data(), flags.data(), &score, nullptr, &rot, &matched, 0),
              0);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " matched " << matched);
    EXPECT_TRUE(mayMatchMoreThan(matched - 1, n, fixed.data(), moving.data(), radii.data()));
    if (!mayMatchMoreThan(matched, n, fixed.data(), moving.data(), radii.data())) ++tight;
  }
  // The bound is met exactly by many fits: it is not trivially loose.
  EXPECT_GE(tight, 100);
}

}  // namespace
}  // namespace corvin
