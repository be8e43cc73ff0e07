// Rotation matrices from an axis and an angle and back. The exported grotmat_ and rm2vec_ come
// with corvin/symmetry.h; rm2vec4_ is the worker behind rm2vec_.
#pragma once

#include "corvin/symmetry.h"

namespace corvin {

// Decomposes the 3 x 3 block of the homogeneous 4 x 4 matrix m (column-major, leading dimension
// 4) into axis, angle and scale at the given level (0 for the matrix as given, 1 for its negation,
// which level 0 runs itself when the matrix is not a scaled proper rotation). Level 0 may negate
// the block of m. Results as rm2vec_ describes them.
void rm2vec4_(double* m, double* axis, double* angle, double* scale, const int* level);

}  // namespace corvin
