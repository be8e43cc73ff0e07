// Deterministic molecules of known symmetry for the benchmarks.
#pragma once

#include <vector>

namespace corvin::bench {

struct Cluster {
  std::vector<double> xyz;  // 3 x N, column-major
  std::vector<int> types;
  int atoms() const { return static_cast<int>(types.size()); }
};

// A rock-salt cube of side x side x side ions, alternating types 11 and 17, centred (Oh for odd side).
Cluster rockSaltCube(int side);
// Layers of hexagonal rings of carbon stacked along z, mirror-symmetric about z = 0 (D6h).
Cluster ringStack(int rings);
// Orbits of 48 atoms in general positions of Oh (every signed permutation of a pseudo-random point),
// up to about `atoms` atoms, turned into a general orientation: no atom lies on an axis or a mirror.
Cluster genericOctahedralCluster(int atoms);
// Atoms at pseudo-random positions in a box (C1).
Cluster randomCloud(int atoms);

}  // namespace corvin::bench
