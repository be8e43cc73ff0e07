#include "align/anchor_frame.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "align/lanes.h"
#include "corvin/pharm.h"
#include "export.h"

namespace corvin {

namespace {

struct Angles {
  double phi, theta;
};

// The turns about z and y that bring the shifted axis point (x, y, z) onto +x.
Angles axisAngles(double x, double y, double z) {
  return {-std::atan2(y, x), std::atan2(z, std::sqrt(x * x + y * y))};
}

void setAxisTurns(FrameTurns& t, const Angles& a) {
  t.cosPhi = std::cos(a.phi), t.sinPhi = std::sin(a.phi);
  t.cosTheta = std::cos(a.theta), t.sinTheta = std::sin(a.theta);
}

// The turn about x that brings the shifted plane point (x, y, z), once turned about z and y, into the
// xy plane with y >= 0.
double planeAngle(const FrameTurns& t, double x, double y, double z) {
  const double cp = t.cosPhi, sp = t.sinPhi, ct = t.cosTheta, st = t.sinTheta;
  const double yb = sp * x + cp * y;
  const double zb = -st * cp * x + st * sp * y + ct * z;
  return -std::atan2(zb, yb);
}

void setPlaneTurn(FrameTurns& t, double psi) { t.cosPsi = std::cos(psi), t.sinPsi = std::sin(psi); }

using lanes::kCount;
using lanes::Pair;
using lanes::Quad;
using lanes::splat;

// A frame's cosines and sines as operands of width V.
template <typename V>
struct Turns {
  V cp, sp, ct, st, cs, ss;
};

template <typename V>
CORVIN_LANE_STEP void setTurns(const FrameTurns& f, Turns<V>& t) {
  splat(f.cosPhi, t.cp), splat(f.sinPhi, t.sp);
  splat(f.cosTheta, t.ct), splat(f.sinTheta, t.st);
  splat(f.cosPsi, t.cs), splat(f.sinPsi, t.ss);
}

// Turns the shifted point p (x, y, z) about z by phi, about y by theta and about x by psi into out.
template <typename V>
CORVIN_LANE_STEP void turnPoint(const Turns<V>& t, const V (&p)[3], V (&out)[3]) {
  const V x1 = t.cp * p[0] - t.sp * p[1];
  const V y1 = t.sp * p[0] + t.cp * p[1];
  const V z1 = p[2];
  const V x2 = t.ct * x1 + t.st * z1;
  const V y2 = y1;
  const V z2 = -t.st * x1 + t.ct * z1;
  out[0] = x2;
  out[1] = t.cs * y2 - t.ss * z2;
  out[2] = t.ss * y2 + t.cs * z2;
}

// The components of kCount<V> consecutive points, one point a lane: x in c[0], y in c[1], z in c[2].
template <typename V>
CORVIN_LANE_STEP void loadPoints(const double* p, V (&c)[3]) {
  for (int k = 0; k < 3; ++k) {
    double each[kCount<V>];
    for (int j = 0; j < kCount<V>; ++j) each[j] = p[3 * j + k];
    std::memcpy(&c[k], each, sizeof c[k]);
  }
}

template <typename V>
CORVIN_LANE_STEP void storePoints(const V (&c)[3], double* p) {
  for (int k = 0; k < 3; ++k) {
    double each[kCount<V>];
    std::memcpy(each, &c[k], sizeof c[k]);
    for (int j = 0; j < kCount<V>; ++j) p[3 * j + k] = each[j];
  }
}

// Four points as three whole vectors (x0 y0 z0 x1, y1 z1 x2 y2, z2 x3 y3 z3) rearranged by lane
// moves into x, y and z.
CORVIN_LANE_STEP void loadPoints(const double* p, Quad (&c)[3]) {
  Quad a, b, d;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + 4, sizeof b);
  std::memcpy(&d, p + 8, sizeof d);
  const Quad xy = __builtin_shufflevector(a, b, 0, 1, 6, 7);  // x0 y0 x2 y2
  const Quad zx = __builtin_shufflevector(a, d, 2, 3, 4, 5);  // z0 x1 z2 x3
  const Quad yz = __builtin_shufflevector(b, d, 0, 1, 6, 7);  // y1 z1 y3 z3
  c[0] = __builtin_shufflevector(xy, zx, 0, 5, 2, 7);
  c[1] = __builtin_shufflevector(xy, yz, 1, 4, 3, 6);
  c[2] = __builtin_shufflevector(zx, yz, 0, 5, 2, 7);
}

CORVIN_LANE_STEP void storePoints(const Quad (&c)[3], double* p) {
  const Quad xy = __builtin_shufflevector(c[0], c[1], 0, 4, 2, 6);  // x0 y0 x2 y2
  const Quad zx = __builtin_shufflevector(c[2], c[0], 0, 5, 2, 7);  // z0 x1 z2 x3
  const Quad yz = __builtin_shufflevector(c[1], c[2], 1, 5, 3, 7);  // y1 z1 y3 z3
  const Quad a = __builtin_shufflevector(xy, zx, 0, 1, 4, 5);
  const Quad b = __builtin_shufflevector(yz, xy, 0, 1, 6, 7);
  const Quad d = __builtin_shufflevector(zx, yz, 2, 3, 6, 7);
  std::memcpy(p, &a, sizeof a);
  std::memcpy(p + 4, &b, sizeof b);
  std::memcpy(p + 8, &d, sizeof d);
}

// Shifts and turns points i, i + 1, ... of from into to, as many at a time as V has lanes, while
// that many are left; returns the first point not done. A group's loads all come before its stores,
// as to may be from.
template <typename V>
CORVIN_LANE_STEP int turnLanes(const double* from, double* to, int i, int n, const FrameTurns& f,
                                const double* shift) {
  constexpr int kWidth = kCount<V>;
  Turns<V> t;
  setTurns(f, t);
  V s[3];
  for (int k = 0; k < 3; ++k) splat(shift[k], s[k]);
  for (; i + kWidth <= n; i += kWidth) {
    V in[3], out[3];
    loadPoints(from + 3 * i, in);
    for (int k = 0; k < 3; ++k) in[k] = in[k] + s[k];
    turnPoint(t, in, out);
    storePoints(out, to + 3 * i);
  }
  return i;
}

// Four points at a time, then two, then one.
CORVIN_AVX_LANES void turnPointsWide(const double* from, double* to, int n,
                                                             const FrameTurns& f, const double* shift) {
  int i = turnLanes<Quad>(from, to, 0, n, f, shift);
  i = turnLanes<Pair>(from, to, i, n, f, shift);
  turnLanes<double>(from, to, i, n, f, shift);
}

void turnPointsNarrow(const double* from, double* to, int n, const FrameTurns& f, const double* shift) {
  const int i = turnLanes<Pair>(from, to, 0, n, f, shift);
  turnLanes<double>(from, to, i, n, f, shift);
}

// Clears the frame; true when the indices that will be read lie in 0..n-1 (the axis point from two
// points on, the plane point from three) and there are points.
bool startFrame(const double* xyz, int n, int origin, int axis, int plane, double* frame) {
  for (int i = 0; i < 6; ++i) frame[i] = 0.0;
  const auto inRange = [n](int index) { return index >= 0 && index < n; };
  return xyz != nullptr && inRange(origin) && (n < 2 || inRange(axis)) && (n < 3 || inRange(plane));
}

// Whether the six frame elements share memory with the n points.
bool overlaps(const double* xyz, int n, const double* frame) {
  if (xyz == nullptr || n <= 0) return false;
  const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(xyz);
  const std::uintptr_t f = reinterpret_cast<std::uintptr_t>(frame);
  return f < p + sizeof(double) * 3 * static_cast<std::size_t>(n) && p < f + sizeof(double) * 6;
}

// The orientation step by step, each frame element written before the points are read again: the
// form for a frame that lies among the points.
void orientInPlaceStepwise(double* xyz, int n, int origin, int axis, int plane, double* frame) {
  if (!startFrame(xyz, n, origin, axis, plane, frame)) return;
  const double sx = -xyz[3 * origin], sy = -xyz[3 * origin + 1], sz = -xyz[3 * origin + 2];
  frame[0] = sx, frame[1] = sy, frame[2] = sz;
  for (int i = 0; i < n; ++i) {
    xyz[3 * i] += sx;
    xyz[3 * i + 1] += sy;
    xyz[3 * i + 2] += sz;
  }
  if (n < 2) return;

  FrameTurns t;
  const double* a = xyz + 3 * axis;
  const Angles an = axisAngles(a[0], a[1], a[2]);
  frame[5] = an.phi;
  frame[4] = an.theta;
  setAxisTurns(t, an);
  double psi = 0.0;
  if (n >= 3) {
    const double* b = xyz + 3 * plane;
    psi = planeAngle(t, b[0], b[1], b[2]);
    frame[3] = psi;
  }
  setPlaneTurn(t, psi);
  Turns<double> turns;
  setTurns(t, turns);
  for (int i = 0; i < n; ++i) {
    double* p = xyz + 3 * i;
    const double in[3] = {p[0], p[1], p[2]};
    double out[3];
    turnPoint(turns, in, out);
    p[0] = out[0], p[1] = out[1], p[2] = out[2];
  }
}

}  // namespace

// The angles come from the anchor points shifted by the very additions the points receive, so each
// point can be shifted and turned at once.
FrameTurns orientPoints(const double* from, double* to, int n, int origin, int axis, int plane, double* frame,
                        Lanes width) {
  FrameTurns t;
  if (!startFrame(from, n, origin, axis, plane, frame)) {
    if (from != nullptr && to != from && n > 0) std::memcpy(to, from, sizeof(double) * 3 * static_cast<std::size_t>(n));
    return t;
  }
  const double sx = -from[3 * origin], sy = -from[3 * origin + 1], sz = -from[3 * origin + 2];
  frame[0] = sx, frame[1] = sy, frame[2] = sz;
  if (n == 1) {  // the origin point alone
    to[0] = from[0] + sx, to[1] = from[1] + sy, to[2] = from[2] + sz;
    return t;
  }

  const double* a = from + 3 * axis;
  const Angles an = axisAngles(a[0] + sx, a[1] + sy, a[2] + sz);
  frame[5] = an.phi;
  frame[4] = an.theta;
  setAxisTurns(t, an);
  double psi = 0.0;
  if (n >= 3) {
    const double* b = from + 3 * plane;
    psi = planeAngle(t, b[0] + sx, b[1] + sy, b[2] + sz);
    frame[3] = psi;
  }
  setPlaneTurn(t, psi);
  const double shift[3] = {sx, sy, sz};
  if (width == Lanes::kWidest && lanes::hasAvx())
    turnPointsWide(from, to, n, t, shift);
  else
    turnPointsNarrow(from, to, n, t, shift);
  return t;
}

}  // namespace corvin

CORVIN_EXPORT void orientMol(double* xyz, int n, int origin, int axis, int plane, double* frame) {
  if (frame == nullptr) return;
  if (corvin::overlaps(xyz, n, frame)) {
    corvin::orientInPlaceStepwise(xyz, n, origin, axis, plane, frame);
    return;
  }
  corvin::orientPoints(xyz, xyz, n, origin, axis, plane, frame);
}
