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

// The matrix grotmat_ builds from the cosine c and sine s of its angle (the same arithmetic).
void rotationFromCosSin(double* r, double c, double s, const double* axis);

// The matrix grotmat_ builds for a turn by 6.28318530717958 / order about axis; the cosine and
// sine of orders 1 to 20 are taken once from grotmat_ itself, so the bits are the same.
void turnByOrder(double* r, int order, const double* axis);

}  // namespace corvin
