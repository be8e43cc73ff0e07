// Test support: doubles compared bit for bit, NaN with any NaN (when two different NaNs meet in a
// sum, which one passes on follows the operand order the compiler picks for the addition), and a
// pool of values that exercise signed zeros, subnormals, overflow and non-finite arithmetic.
#pragma once

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "support/random_points.h"

namespace corvin::test {

inline bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

inline bool sameBits(const double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i)
    if (!sameBits(a[i], b[i])) return false;
  return true;
}

inline constexpr double kSpecialValues[] = {0.0,     -0.0,    1.0,    -1.0,    0.5,
                                            1e-310,  -1e-310, 1e200,  -1e200,  1.7e308,
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN()};

// One of the special values with probability `special`, else uniform in [-half, half).
inline double mixedValue(Draws& draws, double special, double half) {
  if (draws.uniform(0.0, 1.0) < special) return kSpecialValues[draws.index(static_cast<int>(std::size(kSpecialValues)))];
  return draws.uniform(-half, half);
}

}  // namespace corvin::test
