// The group search's axis and mirror tests go through its checker, which checks the atoms nearest the
// centre first and remembers passes and failures: its answers must be the plain scan's answers, also
// where a window's edge decides.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "symmetry/element_tests/element_tests.h"
#include "symmetry/search/point_group_search.h"
#include "support/element_reference.h"
#include "support/symtol.h"

namespace corvin::groupsearch {
namespace {

// Atoms set out in orbits of a four-fold axis along z (mirror false) or of the mirror y = 0, then
// moved by noise: the element holds only at tolerances above some noise-sized threshold.
std::vector<double> noisyOrbits(std::mt19937& rng, bool mirror, double noise) {
  std::uniform_real_distribution<double> coord(0.3, 4.0), shift(-noise, noise);
  std::vector<double> xyz;
  for (int o = 0; o < 12; ++o) {
    const double x = coord(rng), y = coord(rng), z = coord(rng) - 2.0;
    const std::vector<std::array<double, 3>> orbit =
        mirror ? std::vector<std::array<double, 3>>{{x, y, z}, {x, -y, z}}
               : std::vector<std::array<double, 3>>{{x, y, z}, {-y, x, z}, {-x, -y, z}, {y, -x, z}};
    for (const auto& p : orbit) {
      for (double c : p) xyz.push_back(c + shift(rng));
    }
  }
  return xyz;
}

// The least tolerance at which a plain test passes, by bisection (the tests only pass more as the
// windows grow).
template <class Plain>
double threshold(Plain plain) {
  double low = 1e-7, high = 0.5;
  for (int i = 0; i < 80; ++i) {
    const double mid = 0.5 * (low + high);
    test::ScopedSymtol scoped(mid);
    (plain() ? high : low) = mid;
  }
  return high;
}

// Each element is compared just below and just above the tolerance where the plain test starts to
// pass, and well away from it on both sides.
TEST(SearchElementTests, AnswersAreThoseOfThePlainTests) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> tilt(-0.01, 0.01);
  int compared = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const bool mirror = trial % 2 == 1;
    std::vector<double> xyz = noisyOrbits(rng, mirror, 0.02);
    const int n = static_cast<int>(xyz.size() / 3);
    std::vector<int> types(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) types[static_cast<std::size_t>(i)] = 1 + (i / 8) % 2;  // whole orbits
    std::vector<double> work = xyz;
    SearchScope search;
    search.checker().attach(n, types.data(), work.data());
    Search s;
    s.natoms = n;
    s.types = types.data();
    s.work = work.data();
    s.checker = &search.checker();
    Vec3 axis{tilt(rng), tilt(rng), 1.0};
    normalise(axis);
    Vec3 normal{tilt(rng), 1.0, tilt(rng)};
    normalise(normal);
    const auto compareAround = [&](auto plain, auto searched) {
      const double t = threshold(plain);
      for (double tol : {t * (1 - 1e-9), t * (1 + 1e-9), t, 0.5 * t, 2 * t}) {
        test::ScopedSymtol scoped(tol);
        EXPECT_EQ(searched(), plain()) << trial << ' ' << tol;
        ++compared;
      }
    };
    if (mirror) {
      compareAround([&] { return test::tstsigByScan(normal.data(), n, types.data(), xyz.data()) == 1; },
                    [&] { return isMirror(s, normal); });
      continue;
    }
    for (int order : {2, 4}) {
      compareAround([&] { return test::tstcnByScan(order, axis.data(), n, types.data(), xyz.data()) == 1; },
                    [&] { return isAxis(s, order, axis); });
    }
  }
  EXPECT_EQ(compared, 20 * 3 * 5);
}

}  // namespace
}  // namespace corvin::groupsearch
