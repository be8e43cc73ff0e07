// The objective takes shortcuts through the derivatives of the translation (products with unit
// vectors); they must leave every output bit as the term-by-term computation has it, also where
// coordinates, sines or cosines are exact zeros and where terms are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "align/superposition_objective.h"
#include "support/plain_objective.h"

namespace corvin {
namespace {

struct Outputs {
  double result[2] = {-1, -1};
  double grad[6] = {-1, -1, -1, -1, -1, -1};
  double hess[36];
  std::vector<unsigned char> flags;
};

// Equal bits, or both NaN: when two different NaNs meet in a sum, which one passes on follows the
// operand order the compiler picks for the addition, in any build of the same formulas.
bool sameBits(const double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::memcmp(a + i, b + i, sizeof(double)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
  return true;
}

bool sameBits(const Outputs& a, const Outputs& b) {
  return sameBits(a.result, b.result, 2) && sameBits(a.grad, b.grad, 6) && sameBits(a.hess, b.hess, 36) &&
         a.flags == b.flags;
}

TEST(SuperRObjective, EveryBitAsTheTermByTermComputation) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> coord(-8.0, 8.0), unit(0.0, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  // Angles where sines and cosines are exact zeros or ones, besides random ones.
  const double special[] = {0.0, -0.0, 1.5707963267948966, 3.141592653589793, -1.5707963267948966};
  int cases = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = static_cast<int>(rng() % 9) + (trial % 50 == 0 ? 60 : 0);
    std::vector<double> fixed(3 * static_cast<std::size_t>(n)), moving(fixed.size()), radii(static_cast<std::size_t>(n)),
        weights(radii.size());
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      const double r = unit(rng);
      // Exact zeros and equal coordinates make zero differences and zero derivative components.
      fixed[i] = r < 0.15 ? 0.0 : r < 0.2 ? -0.0 : coord(rng);
      moving[i] = r < 0.3 ? fixed[i] : coord(rng);
    }
    for (std::size_t i = 0; i < radii.size(); ++i) {
      radii[i] = unit(rng) < 0.05 ? 0.0 : 0.3 + 3.0 * unit(rng);
      weights[i] = unit(rng) < 0.1 ? 0.0 : unit(rng) < 0.1 ? -1.0 : 2.0 * unit(rng);
    }
    if (trial % 7 == 0 && n > 0) {
      // Terms that are not finite: an infinite, a huge or a NaN coordinate.
      const double odd[] = {inf, -inf, 1e308, std::numeric_limits<double>::quiet_NaN()};
      moving[rng() % moving.size()] = odd[rng() % 4];
    }
    double p[6];
    for (int k = 0; k < 6; ++k) p[k] = unit(rng) < 0.3 ? special[rng() % 5] : 4.0 * coord(rng) / 8.0;

    SuperRProblem problem{};
    problem.nPoints = n;
    problem.fixedXyz = fixed.data();
    problem.movingXyz = moving.data();
    problem.objMode = 1 + static_cast<int>(rng() % 2);
    problem.radii = radii.data();
    problem.weights = unit(rng) < 0.3 ? nullptr : weights.data();
    const bool noParams = trial % 11 == 0;
    for (int request : {0, 1, 2, 3, 33}) {
      Outputs fast, plain;
      for (Outputs* o : {&fast, &plain}) {
        std::fill(o->hess, o->hess + 36, -1.0);
        o->flags.assign(static_cast<std::size_t>(n), 9);
      }
      problem.flags = fast.flags.data();
      superRObjective(&n, noParams ? nullptr : p, fast.result, fast.grad, fast.hess, nullptr, nullptr, &request,
                      nullptr, &problem);
      problem.flags = plain.flags.data();
      test::plainSuperRObjective(&n, noParams ? nullptr : p, plain.result, plain.grad, plain.hess, nullptr, nullptr,
                                 &request, nullptr, &problem);
      ASSERT_TRUE(sameBits(fast, plain)) << "trial " << trial << " request " << request;
      ++cases;
    }
  }
  EXPECT_EQ(cases, 15000);
}

}  // namespace
}  // namespace corvin
