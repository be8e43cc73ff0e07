// The transform an alignment returns, composed from the two anchor frames and the minimiser's motion.
#pragma once

#include "align/anchor_frame.h"
#include "corvin/pharm.h"

namespace corvin {

// Into the moving set's anchor frame (mov elements 0-5), the minimiser's motion (mov elements 6-11),
// then, when the reference set was oriented, back out of its anchor frame (ref elements 0-5): the
// RotxMatrix carrying the moving set onto the reference. movTurns holds the cosines and sines that
// orientPoints gave with mov's frame; motionTurns, unless NULL, the cosines and sines of mov's three
// motion angles (cos a, sin a, cos b, sin b, cos c, sin c) as the minimiser computed them.
void composeTransform(const SuperRResult& ref, bool refOriented, const SuperRResult& mov, const FrameTurns& movTurns,
                      const double* motionTurns, RotxMatrix& rot);

}  // namespace corvin
