/*
 * Builds clusters as flat x, y, z triples with one type per atom, appended together so that atom i
 * owns elements 3i to 3i + 2. The random builder uses a constant seed, so equal arguments give
 * equal clusters throughout.
 */
#include "clusters.h"

#include <cmath>
#include <random>

namespace corvin::bench {

Cluster rockSaltCube(int side) {
  Cluster c;
  const double half = (side - 1) / 2.0;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      for (int k = 0; k < side; ++k) {
        c.xyz.insert(c.xyz.end(), {2.82 * (i - half), 2.82 * (j - half), 2.82 * (k - half)});
        c.types.push_back((i + j + k) % 2 == 0 ? 11 : 17);
      }
    }
  }
  return c;
}

Cluster ringStack(int rings) {
  Cluster c;
  const double pi = 3.14159265358979323846;
  for (int r = 0; r < rings; ++r) {
    // Layers at +-z come in pairs; ring radius grows per pair so no two layers coincide.
    const int pair = r / 2;
    // Four rings give z = 1.7, -1.7, 3.4, -3.4 with radii 1.4, 1.4, 1.77, 1.77; an odd count
    // leaves the last layer without its mirror image.
    const double z = (r % 2 == 0 ? 1.0 : -1.0) * 1.7 * (pair + 1);
    const double radius = 1.4 + 0.37 * pair;
    for (int k = 0; k < 6; ++k) {
      const double a = 2 * pi * k / 6;
      c.xyz.insert(c.xyz.end(), {radius * std::cos(a), radius * std::sin(a), z});
      c.types.push_back(6);
    }
  }
  return c;
}

Cluster randomCloud(int atoms) {
  Cluster c;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  for (int i = 0; i < atoms; ++i) {
    c.xyz.insert(c.xyz.end(), {coord(rng), coord(rng), coord(rng)});
    c.types.push_back(6 + i % 3);
  }
  return c;
}

}  // namespace corvin::bench
