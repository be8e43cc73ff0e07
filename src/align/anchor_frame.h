// Anchor-triplet frames: a set of points moved so that its origin point lands on 0, its axis point on
// +x and its plane point in the xy plane (y >= 0), the motion recorded as orientMol records it.
#pragma once

#include "align/lanes.h"

namespace corvin {

// Cosines and sines of a frame's turns about x (psi), y (theta) and z (phi), the very values the
// orientation computed; a turn it leaves at zero keeps (1, 0).
struct FrameTurns {
  double cosPsi = 1.0, sinPsi = 0.0;
  double cosTheta = 1.0, sinTheta = 0.0;
  double cosPhi = 1.0, sinPhi = 0.0;
};

// orientMol in one pass over the points, reading them from `from` and writing them to `to`: the same
// array, or arrays that do not overlap; frame (6 doubles) overlaps neither. Where orientMol would
// leave the points alone, `to` receives them unchanged. width says how many points it takes at once.
FrameTurns orientPoints(const double* from, double* to, int n, int origin, int axis, int plane, double* frame,
                        Lanes width = Lanes::kWidest);

}  // namespace corvin
