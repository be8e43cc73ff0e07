/*
 * Builds and composes 4 x 4 row-vector transforms, converts them to a 3 x 4 form and applies that
 * form to single points; a separate routine turns a whole point set into a standard frame. In the
 * 4 x 4 form the translation sits in elements 12 to 14, and the conversion moves it to the fourth
 * column. The functions share no state.
 */
#include "align/rigid_transforms.h"

#include <cmath>

#include "export.h"

namespace corvin {

void rotMat4(RotxMatrix& m, double angle, int axis) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  double* e = m.m;
  for (int i = 0; i < 16; ++i) e[i] = (i % 5 == 0) ? 1.0 : 0.0;
  switch (axis) {
    case kAxisX:
      e[5] = c, e[6] = s, e[9] = -s, e[10] = c;
      break;
    case kAxisY:
      e[0] = c, e[2] = -s, e[8] = s, e[10] = c;
      break;
    case kAxisZ:
      // For a quarter turn s is 1, so the row vector (1, 0, 0) picks up e[1] and becomes (0, 1,
      // 0).
      e[0] = c, e[1] = s, e[4] = -s, e[5] = c;
      break;
    default:
      break;
  }
}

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

CORVIN_EXPORT void orientMol(double* xyz, int n, int origin, int axis, int plane, double* frame) {
  if (frame == nullptr) return;
  // Zeroed first, so a return on bad indices leaves a frame of zeros and the points unmoved.
  for (int i = 0; i < 6; ++i) frame[i] = 0.0;
  // Only the indices that will be read are checked: the axis point from two points on, the plane
  // point from three.
  const auto inRange = [n](int index) { return index >= 0 && index < n; };
  if (xyz == nullptr || !inRange(origin) || (n >= 2 && !inRange(axis)) || (n >= 3 && !inRange(plane))) {
    return;
  }

  // Saved before the loop, which overwrites the origin point itself.
  const double sx = -xyz[3 * origin], sy = -xyz[3 * origin + 1], sz = -xyz[3 * origin + 2];
  frame[0] = sx, frame[1] = sy, frame[2] = sz;
  for (int i = 0; i < n; ++i) {
    xyz[3 * i] += sx;
    xyz[3 * i + 1] += sy;
    xyz[3 * i + 2] += sz;
  }
  if (n < 2) return;

  const double* a = xyz + 3 * axis;
  // These two turns bring the axis point onto the positive x axis: (0, 2, 0) gives phi of minus 90
  // degrees and theta 0, and ends at (2, 0, 0).
  const double phi = -std::atan2(a[1], a[0]);
  const double theta = std::atan2(a[2], std::sqrt(a[0] * a[0] + a[1] * a[1]));
  frame[5] = phi;
  frame[4] = theta;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double ct = std::cos(theta), st = std::sin(theta);

  double psi = 0.0;
  if (n >= 3) {
    const double* b = xyz + 3 * plane;
    // The plane point's y and z after the first two turns; psi then brings its z to 0 with y not
    // negative.
    const double yb = sp * b[0] + cp * b[1];
    const double zb = -st * cp * b[0] + st * sp * b[1] + ct * b[2];
    psi = -std::atan2(zb, yb);
    frame[3] = psi;
  }
  const double cs = std::cos(psi), ss = std::sin(psi);

  for (int i = 0; i < n; ++i) {
    double* p = xyz + 3 * i;
    const double x1 = cp * p[0] - sp * p[1];
    const double y1 = sp * p[0] + cp * p[1];
    const double z1 = p[2];
    const double x2 = ct * x1 + st * z1;
    const double y2 = y1;
    const double z2 = -st * x1 + ct * z1;
    p[0] = x2;
    p[1] = cs * y2 - ss * z2;
    p[2] = ss * y2 + cs * z2;
  }
}
