// Test support: a reproducible source of random numbers for generated problems. The draws come
// straight from the 64-bit Mersenne Twister, whose output the standard fixes, so every standard
// library yields the same problems.
#pragma once

#include <cmath>
#include <random>

#include "support/linalg.h"

namespace corvin::test {

class Draws {
 public:
  explicit Draws(unsigned long long seed) : rng_(seed) {}

  // Uniform in [lo, hi).
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(rng_() >> 11) * 0x1.0p-53;
  }
  // Uniform in {0, ..., n - 1}.
  int index(int n) { return static_cast<int>(uniform(0.0, n)); }
  Vec3 point(double half) { return {uniform(-half, half), uniform(-half, half), uniform(-half, half)}; }
  // A direction uniform on the sphere (z uniform in [-1, 1], azimuth uniform).
  Vec3 direction() {
    const double z = uniform(-1.0, 1.0), phi = uniform(0.0, 2.0 * M_PI), r = std::sqrt(1.0 - z * z);
    return {r * std::cos(phi), r * std::sin(phi), z};
  }

 private:
  std::mt19937_64 rng_;
};

}  // namespace corvin::test
