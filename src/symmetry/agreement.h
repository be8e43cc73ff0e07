// The agreement test of fuzeq_ and the bounds the partner search derives from it, each written once.
//
// Two coordinates a and b agree under tolerance t when |a - b| <= (|a| + 1 + |b|) t / 2; a point
// agrees with an atom when all three coordinates do.
//
// Reach (outer bound): since |b| <= |a| + |a - b|, agreement gives |a - b| (1 - t/2) <= (2|a| + 1) t/2,
// so every b that agrees with a lies within (2|a| + 1) t / (2 - t) of it (t below 2). windowReach
// adds a relative margin of 1e-9 and an absolute one for the last bits of a, so that no rounding of
// the test can put an agreeing atom outside.
//
// Inner bound: since |b| >= |a| - |a - b|, a distance |a - b| <= (2|a| + 1) h / (1 + h), h = t/2,
// gives |a - b| <= (2|a| + 1 - |a - b|) h <= (|a| + 1 + |b|) h: every b that close agrees.
// innerReach shrinks it by the same kind of margins, so that rounding cannot matter either.
#pragma once

#include <cmath>

namespace corvin {

// Half the width of the window of a and b: (|a| + 1 + |b|) t / 2, the very expression fuzeq_
// evaluates.
inline double agreementWindow(double a, double b, double tol) {
  return (std::fabs(a) + 1.0 + std::fabs(b)) * tol * 0.5;
}

// fuzeq_'s test; a NaN anywhere never agrees.
inline bool agrees(double a, double b, double tol) { return std::fabs(a - b) <= agreementWindow(a, b, tol); }

// agrees on the three components.
inline bool agreesUnder(const double* p, const double* y, double tol) {
  for (int c = 0; c < 3; ++c) {
    if (!agrees(p[c], y[c], tol)) return false;
  }
  return true;
}

// The least tolerance at which agreesUnder(p, y, tol) holds, up to rounding: the largest over the
// components of 2 |p - y| / (|p| + 1 + |y|), computed as agreesUnder rounds. Every step is
// monotonic, so the value for the nearest and smallest corner of a box bounds that of every point
// in it. For coordinates below 1e300 no tolerance below (1 - 1e-15) times the value agrees: the
// factor covers the rounding of the division here and of the product in agreesUnder.
inline double agreementBound(const double* p, const double* y) {
  double least = 0.0;
  for (int c = 0; c < 3; ++c) {
    least = std::fmax(least, 2.0 * std::fabs(p[c] - y[c]) / (std::fabs(p[c]) + 1.0 + std::fabs(y[c])));
  }
  return least;
}

// t / (2 - t) with the relative margin of the reach, for a tolerance in [0, 1).
inline double reachScale(double tol) { return tol / (2.0 - tol) * (1.0 + 1e-9); }

// The reach of the window about a coordinate c under the tolerance of scale = reachScale(t): no
// atom coordinate farther from c agrees with it.
inline double windowReach(double scale, double c) {
  const double a = std::fabs(c);
  return scale * (2.0 * a + 1.0) + (a + 1.0) * 1e-14;
}

// The inner bound about c under tolerance tol: every atom coordinate this close to c agrees with it.
// Not positive when nothing can be said.
inline double innerReach(double c, double tol) {
  const double h = 0.5 * tol;
  const double a = std::fabs(c);
  return (2.0 * a + 1.0) * h / (1.0 + h) * (1.0 - 1e-9) - (a + 1.0) * 1e-13;
}

}  // namespace corvin
