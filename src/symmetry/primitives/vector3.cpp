/*
 * Centres coordinates and does small vector and matrix arithmetic on caller-owned column-major
 * arrays, without shared state; both normalising routines measure length through dot3_ and handle
 * a vanishing one before dividing.
 */
#include "symmetry/primitives/vector3.h"

#include <cmath>

#include "export.h"

// Every atom weighs the same, since the types are ignored: x values 0, 0 and 3 give cm 1 and
// become -1, -1 and 2 in place.
CORVIN_EXPORT void center_(const int* n, const int* /*types*/, double* xyz, double* cm) {
  const int count = *n;
  cm[0] = cm[1] = cm[2] = 0.0;
  // No atoms: no centroid to remove; cm stays zero rather than 0 * (1/0).
  if (count <= 0) return;
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < count; ++i) cm[c] += xyz[c + 3 * i];
  }
  const double reciprocal = 1.0 / count;
  for (int c = 0; c < 3; ++c) cm[c] *= reciprocal;
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) xyz[c + 3 * i] -= cm[c];
  }
}

namespace corvin {

double dot3_(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void mxmul3_(const double* a, const double* b, double* p) {
  for (int j = 0; j < 3; ++j) {
    // The column is cleared before a and b are read, so an overlapping p would destroy its own
    // input.
    for (int i = 0; i < 3; ++i) p[i + 3 * j] = 0.0;
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 3; ++i) p[i + 3 * j] += a[i + 3 * k] * b[k + 3 * j];
    }
  }
}

void mxmul_(const int* n, double* p, const double* a, const double* b) {
  const int dim = *n;
  for (int j = 0; j < dim; ++j) {
    for (int i = 0; i < dim; ++i) {
      double sum = 0.0;
      for (int k = 0; k < dim; ++k) sum += a[i + dim * k] * b[k + dim * j];
      p[i + dim * j] = sum;
    }
  }
}

void ucross_(double* out, const double* a, const double* b) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
  const double length2 = dot3_(out, out);
  // A zero cross product has no direction; leave it zero instead of filling it with NaN.
  if (length2 == 0.0) return;
  const double scale = 1.0 / std::sqrt(length2);
  for (int c = 0; c < 3; ++c) out[c] *= scale;
}

void unitvec_(double* v, int* flag) {
  const double length = std::sqrt(dot3_(v, v));
  // Negated so that a NaN length, which fails every ordered comparison, also lands here instead of
  // spreading over v.
  if (!(length >= 1e-14)) {
    *flag = -1;
    return;
  }
  const double scale = 1.0 / length;
  for (int c = 0; c < 3; ++c) v[c] *= scale;
  *flag = 1;
}

}  // namespace corvin
