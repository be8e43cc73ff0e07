// Vector and matrix primitives of the point-group routines, reference style (every argument by
// address; vectors are double(3), matrices column-major). The exported center_ and grotmat_
// come with corvin/symmetry.h, which this header includes.
#pragma once

#include "corvin/symmetry.h"

namespace corvin {

// a . b, summed x, y, z in that order.
double dot3_(const double* a, const double* b);

// p = a b for 3 x 3 matrices; p must not share storage with a or b.
void mxmul3_(const double* a, const double* b, double* p);

// p = a b for n x n matrices (leading dimension n); p must not share storage with a or b.
// No export reaches this routine.
void mxmul_(const int* n, double* p, const double* a, const double* b);

// out = (a x b) / |a x b|. For parallel or zero vectors the cross product is zero and out is left
// as the zero vector.
void ucross_(double* out, const double* a, const double* b);

// v scaled to unit length with flag 1; a vector shorter than 1e-14 (or of NaN length) is left
// unchanged with flag -1.
void unitvec_(double* v, int* flag);

}  // namespace corvin
