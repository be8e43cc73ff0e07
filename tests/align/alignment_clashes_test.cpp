/*
 * Checks the count of clashes between points and excluded volumes at and around the contact
 * distance, with default and own point radii. A table of cases runs against two fixed volumes,
 * then point and volume counts of zero or less must give zero.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "align/alignment.h"

namespace corvin {
namespace {

// Excluded-volume clashes count (point, volume) pairs strictly closer than the two radii together.
TEST(CountExclClashes, CountsPairsStrictlyInsideTheSumOfRadii) {
  const std::vector<double> volXyz = {0, 0, 0, 10, 0, 0};
  // With the default point radius of 1.0 the contact distances are 2.5 and 3.0.
  const std::vector<double> volRad = {1.5, 2.0};
  struct Case {
    const char* name;
    std::vector<double> pts;
    std::vector<double> rad;  // empty: NULL, each point 1.0
    double clashes;
  };
  const Case cases[] = {
      {"exactly at the sum of radii", {2.5, 0, 0}, {}, 0},
      {"just inside", {2.4999, 0, 0}, {}, 1},
      {"own radius reaches", {0, 1.875, 0}, {0.5}, 1},
      {"own radius at the sum", {0, 0, 2.0}, {0.5}, 0},
      {"one point, two volumes", {5, 0, 0}, {4.0}, 2},
      {"two points, one volume each", {0.5, 0, 0, 8.5, 0.5, 0}, {}, 2},
      {"far from both", {5, 5, 5}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that the call writes its result even when that is zero.
    double out = -1.0;
    countExclClashes(static_cast<int>(c.pts.size() / 3), c.pts.data(), c.rad.empty() ? nullptr : c.rad.data(), 2,
                     volXyz.data(), volRad.data(), 1, &out, 0, 0);
    EXPECT_EQ(out, c.clashes);
  }
  // This point sits at the first volume's centre, so a pair counted by mistake would show.
  const double inside[3] = {0, 0, 0};
  for (auto [nPts, nVol] : {std::pair{0, 2}, std::pair{1, 0}, std::pair{-1, 2}, std::pair{1, -5}}) {
    double out = -1.0;
    countExclClashes(nPts, inside, nullptr, nVol, volXyz.data(), volRad.data(), 1, &out, 0, 0);
    EXPECT_EQ(out, 0.0);
  }
}

}  // namespace
}  // namespace corvin
