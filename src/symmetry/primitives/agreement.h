// The agreement test of fuzeq_ and the bounds the partner search derives from it, each written once.
//
// Two coordinates a and y agree under tolerance t when |a - y| <= (|a| + 1 + |y|) t / 2; a point
// agrees with an atom when all three coordinates do. For t in [0, 1) the values y agreeing with a
// form one interval (agreementRange, with its proof): its outer bounds hold every agreeing value, so
// no atom outside them is a partner, and its inner bounds hold only agreeing values, so every atom
// inside them is one.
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

// The values y that agree with a value a under a tolerance in [0, 1) form one interval. With
// h = tol / 2 and a >= 0: up to (a (1 + h) + h) / (1 - h), where y - a = h (a + y + 1); down to
// (a (1 - h) - h) / (1 + h), where a - y = h (a + y + 1), while that is not negative, else to
// a - h / (1 - h), where a - y = h (a - y + 1); the two lower ends meet at 0. For a < 0 the interval
// is that of -a turned over. The rounding of agreesUnder and of these ends moves them by a few 1e-16
// of |y| + 1 at most: `outer` is the interval widened by 1e-12 of that, holding every agreeing
// value, and `inner` narrowed by as much, holding only agreeing values (empty below tolerance 1e-6,
// where the margin would not be negligible).
struct AgreementRange {
  double outerLo, outerHi, innerLo, innerHi;
};

// The factors of those ends under one tolerance, computed once (their rounding is far inside the
// margin).
struct AgreementScale {
  double up = 1.0, upAdd = 0.0, down = 1.0, downSub = 0.0;  // (1+h)/(1-h), h/(1-h), (1-h)/(1+h), h/(1+h)
  bool inner = false;
  AgreementScale() = default;
  explicit AgreementScale(double tol)
      : up((1.0 + 0.5 * tol) / (1.0 - 0.5 * tol)),
        upAdd(0.5 * tol / (1.0 - 0.5 * tol)),
        down((1.0 - 0.5 * tol) / (1.0 + 0.5 * tol)),
        downSub(0.5 * tol / (1.0 + 0.5 * tol)),
        inner(tol >= 1e-6) {}
};

inline AgreementRange agreementRange(double a, const AgreementScale& f) {
  const double m = std::fabs(a);
  const double hi = m * f.up + f.upAdd;
  const double near = m * f.down - f.downSub;
  const double lo = near >= 0.0 ? near : m - f.upAdd;
  const double pad = 1e-12 * (hi + 1.0);
  AgreementRange r{lo - pad, hi + pad, lo + pad, hi - pad};
  if (!f.inner) {
    r.innerLo = 1.0;
    r.innerHi = -1.0;
  }
  if (a < 0.0) r = AgreementRange{-r.outerHi, -r.outerLo, -r.innerHi, -r.innerLo};
  return r;
}

inline AgreementRange agreementRange(double a, double tol) { return agreementRange(a, AgreementScale(tol)); }

// The farthest an agreeing value can lie from any a with |a| <= m, under a tolerance in [0, 1): the
// upper end of the interval of m less m (the interval of |a| only grows with |a|, and its upper side
// is the wider one).
inline double agreementReach(double m, double tol) { return agreementRange(m, tol).outerHi - m; }

}  // namespace corvin
