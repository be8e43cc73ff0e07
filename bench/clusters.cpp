/*
 * Generates clusters as two parallel arrays, three numbers in xyz for each entry in types. The
 * atom count comes from types alone, so each generator must extend both together. The random
 * generators use constant seeds, so repeated calls with one argument give the same atoms.
 */
#include "clusters.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace corvin::bench {

Cluster rockSaltCube(int side) {
  Cluster c;
  // Centres the cube on the origin: side 3 gives -2.82, 0 and 2.82 along each axis.
  const double half = (side - 1) / 2.0;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      for (int k = 0; k < side; ++k) {
        c.xyz.insert(c.xyz.end(), {2.82 * (i - half), 2.82 * (j - half), 2.82 * (k - half)});
        // A step to a nearest neighbour changes the parity, so neighbours differ in type.
        // Inversion through the centre keeps the parity only for an odd side.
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
    // Rings 0 and 1 lie at +1.7 and -1.7, rings 2 and 3 at +3.4 and -3.4. The mirror plane needs
    // an even number of rings, so that each has its partner.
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

Cluster genericOctahedralCluster(int atoms) {
  Cluster c;
  std::mt19937 rng(2029);
  std::uniform_real_distribution<double> coord(0.5, 9.0);
  // A fixed turn by 0.7 rad about (0.36, -0.48, 0.8): off every axis of the cube.
  const double a = 0.7, u[3] = {0.36, -0.48, 0.8};
  // Terms of the axis-angle rotation formula, which needs the unit length that u has.
  const double cs = std::cos(a), sn = std::sin(a), d = 1 - cs;
  const double turn[3][3] = {{cs + d * u[0] * u[0], d * u[0] * u[1] - sn * u[2], d * u[0] * u[2] + sn * u[1]},
                             {d * u[0] * u[1] + sn * u[2], cs + d * u[1] * u[1], d * u[1] * u[2] - sn * u[0]},
                             {d * u[0] * u[2] - sn * u[1], d * u[1] * u[2] + sn * u[0], cs + d * u[2] * u[2]}};
  // Adds whole orbits only, 6 permutations times 8 sign patterns: 100 gives 96 atoms, and less
  // than 48 gives none.
  while (c.atoms() + 48 <= atoms) {
    double seed[3] = {coord(rng), coord(rng), coord(rng)};
    // Distinct magnitudes keep the points off the diagonal mirror planes.
    if (std::fabs(seed[0] - seed[1]) < 0.2 || std::fabs(seed[1] - seed[2]) < 0.2 || std::fabs(seed[0] - seed[2]) < 0.2)
      continue;
    const int type = 6 + c.atoms() / 48 % 3;
    // Must start sorted, or next_permutation would stop before visiting all six orders.
    int perm[3] = {0, 1, 2};
    do {
      for (int signs = 0; signs < 8; ++signs) {
        double p[3];
        // Bit k of signs negates coordinate k, so signs = 5 flips the first and third.
        for (int k = 0; k < 3; ++k) p[k] = (signs >> k & 1 ? -1.0 : 1.0) * seed[perm[k]];
        for (int r = 0; r < 3; ++r) c.xyz.push_back(turn[r][0] * p[0] + turn[r][1] * p[1] + turn[r][2] * p[2]);
        c.types.push_back(type);
      }
    } while (std::next_permutation(perm, perm + 3));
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
