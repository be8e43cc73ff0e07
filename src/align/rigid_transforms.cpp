#include "align/rigid_transforms.h"

#include <cmath>
#include <cstring>

#include "align/lanes.h"
#include "export.h"

namespace corvin {

namespace {

// The turn with cosine c and sine s about the axis (right-hand rule); the identity for any other axis
// code.
inline void setTurn(double* e, double c, double s, int axis) {
  for (int i = 0; i < 16; ++i) e[i] = (i % 5 == 0) ? 1.0 : 0.0;
  switch (axis) {
    case kAxisX:
      e[5] = c, e[6] = s, e[9] = -s, e[10] = c;
      break;
    case kAxisY:
      e[0] = c, e[2] = -s, e[8] = s, e[10] = c;
      break;
    case kAxisZ:
      e[0] = c, e[1] = s, e[4] = -s, e[5] = c;
      break;
    default:
      break;
  }
}

// Two neighbouring elements of a row.
using lanes::Pair;

// mulMat4 with the turn about Axis, half a row at a time, each element summed over the turn's row
// from left to right. With the turn's elements known, the compiler drops only what IEEE arithmetic
// allows: the products with an exact one (x * 1 is x; a signalling NaN is quieted by the sum it
// enters either way), never those with an exact zero (0 * x is -0 for a negative x and NaN for an
// infinite one, and adding either can turn a -0 into +0 or bring in the NaN), which it computes
// once for all rows.
template <int Axis>
void turnFirstAbout(double* a, double c, double s) {
  double turn[16];
  setTurn(turn, c, s, Axis);
  Pair rows[4][2], product[4][2];
  std::memcpy(rows, a, sizeof rows);
  for (int r = 0; r < 4; ++r) {
    const double* b = turn + 4 * r;
    for (int h = 0; h < 2; ++h) {
      product[r][h] = Pair{b[0], b[0]} * rows[0][h] + Pair{b[1], b[1]} * rows[1][h] + Pair{b[2], b[2]} * rows[2][h] +
                      Pair{b[3], b[3]} * rows[3][h];
    }
  }
  std::memcpy(a, product, sizeof product);
}

}  // namespace

void rotMat4(RotxMatrix& m, double angle, int axis) { setTurn(m.m, std::cos(angle), std::sin(angle), axis); }

void setIdentity(RotxMatrix& m) { setTurn(m.m, 1.0, 0.0, 0); }

void translateMat4(RotxMatrix& m, double dx, double dy, double dz) {
  double* e = m.m;
  // Only the last row changes, and the rows it is computed from stay untouched, so working in
  // place is sound.
  for (int c = 0; c < 4; ++c) e[12 + c] = e[12 + c] + dx * e[c] + dy * e[4 + c] + dz * e[8 + c];
}

void mulMat4(RotxMatrix& a, const RotxMatrix& b) {
  // A separate result keeps a readable until the end, and lets b be the same object as a.
  RotxMatrix product;
  const double* A = a.m;
  const double* B = b.m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      product.m[4 * r + c] = B[4 * r] * A[c] + B[4 * r + 1] * A[4 + c] + B[4 * r + 2] * A[8 + c] +
                             B[4 * r + 3] * A[12 + c];
    }
  }
  a = product;
}

void turnFirst(RotxMatrix& m, double c, double s, int axis) {
  switch (axis) {
    case kAxisX:
      turnFirstAbout<kAxisX>(m.m, c, s);
      break;
    case kAxisY:
      turnFirstAbout<kAxisY>(m.m, c, s);
      break;
    case kAxisZ:
      turnFirstAbout<kAxisZ>(m.m, c, s);
      break;
    default:
      turnFirstAbout<0>(m.m, c, s);
      break;
  }
}

TransMatrix toTransMatrix(const RotxMatrix& m) {
  TransMatrix t;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t.m[4 * r + c] = m.m[4 * c + r];
    t.m[4 * r + 3] = m.m[12 + r];
  }
  return t;
}

}  // namespace corvin

CORVIN_EXPORT void Trans4x3(const TransMatrix* t, const double* in, double* out) {
  if (t == nullptr || in == nullptr || out == nullptr) return;
  const double* T = t->m;
  const double x = in[0], y = in[1], z = in[2];  // read whole before out, which may alias in
  for (int r = 0; r < 3; ++r) out[r] = x * T[4 * r] + T[4 * r + 3] + y * T[4 * r + 1] + z * T[4 * r + 2];
}
