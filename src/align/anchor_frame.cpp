#include "align/anchor_frame.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Two points' coordinates, lane by lane the operations on one.
using Pair = double __attribute__((vector_size(16)));

// A frame's cosines and sines as operands of width T.
template <typename T>
struct Turns {
  T cp, sp, ct, st, cs, ss;
};

template <typename T>
Turns<T> turnsAs(const FrameTurns& f, T (*as)(double)) {
  return {as(f.cosPhi), as(f.sinPhi), as(f.cosTheta), as(f.sinTheta), as(f.cosPsi), as(f.sinPsi)};
}

double asDouble(double x) { return x; }
Pair asPair(double x) { return Pair{x, x}; }

// Turns the shifted point (x, y, z) about z by phi, about y by theta and about x by psi.
template <typename T>
inline void turnPoint(const Turns<T>& t, T x, T y, T z, T& ox, T& oy, T& oz) {
  const T x1 = t.cp * x - t.sp * y;
  const T y1 = t.sp * x + t.cp * y;
  const T z1 = z;
  const T x2 = t.ct * x1 + t.st * z1;
  const T y2 = y1;
  const T z2 = -t.st * x1 + t.ct * z1;
  ox = x2;
  oy = t.cs * y2 - t.ss * z2;
  oz = t.ss * y2 + t.cs * z2;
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
  const Turns<double> turns = turnsAs(t, asDouble);
  for (int i = 0; i < n; ++i) {
    double* p = xyz + 3 * i;
    turnPoint(turns, p[0], p[1], p[2], p[0], p[1], p[2]);
  }
}

}  // namespace

// The angles come from the anchor points shifted by the very additions the points receive, so each
// point can be shifted and turned at once.
FrameTurns orientPoints(const double* from, double* to, int n, int origin, int axis, int plane, double* frame) {
  FrameTurns t;
  if (!startFrame(from, n, origin, axis, plane, frame)) {
    if (from != nullptr && to != from && n > 0) std::memcpy(to, from, sizeof(double) * 3 * static_cast<std::size_t>(n));
    return t;
  }
  const double sx = -from[3 * origin], sy = -from[3 * origin + 1], sz = -from[3 * origin + 2];
  frame[0] = sx, frame[1] = sy, frame[2] = sz;
  if (n < 2) {
    for (int i = 0; i < n; ++i) {
      to[3 * i] = from[3 * i] + sx;
      to[3 * i + 1] = from[3 * i + 1] + sy;
      to[3 * i + 2] = from[3 * i + 2] + sz;
    }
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
  // Two points at a time: each point's six loads come before its stores, as `to` may be `from`.
  const Turns<Pair> pairTurns = turnsAs(t, asPair);
  const Pair px = asPair(sx), py = asPair(sy), pz = asPair(sz);
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    const double* p = from + 3 * i;
    Pair x, y, z;
    turnPoint(pairTurns, Pair{p[0], p[3]} + px, Pair{p[1], p[4]} + py, Pair{p[2], p[5]} + pz, x, y, z);
    double* q = to + 3 * i;
    q[0] = x[0], q[1] = y[0], q[2] = z[0];
    q[3] = x[1], q[4] = y[1], q[5] = z[1];
  }
  if (i < n) {
    const Turns<double> turns = turnsAs(t, asDouble);
    const double* p = from + 3 * i;
    double* q = to + 3 * i;
    turnPoint(turns, p[0] + sx, p[1] + sy, p[2] + sz, q[0], q[1], q[2]);
  }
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
