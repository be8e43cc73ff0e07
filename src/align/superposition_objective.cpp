#include "align/superposition_objective.h"

#include <array>
#include <cmath>

namespace corvin {

namespace {

constexpr double kRadiusScale = 0.6;         // u = (0.6 r)^2
constexpr double kThree = 3.0;               // matched within 3u; the far piece's 3 and 3u
constexpr double kFour = 4.0;                // near within 4 * (3u) = 12u
constexpr double kMinusSix = -6.0;           // far curvature
constexpr double kSix = 6.0;                 // far curvature
constexpr double kThird = 0.3333333333333333;
constexpr int kSaturatingMode = 2;

using Mat3 = std::array<double, 9>;  // row-major: element 3r + c
using Vec3 = std::array<double, 3>;

Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
  }
  return out;
}

Vec3 apply(const Mat3& m, const double* v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The factor rotation about one axis (column vectors) and its first and second derivatives by its angle.
struct AxisFactor {
  Mat3 m[3];
};

AxisFactor factorX(double c, double s) {
  return {{Mat3{1, 0, 0, 0, c, -s, 0, s, c}, Mat3{0, 0, 0, 0, -s, -c, 0, c, -s}, Mat3{0, 0, 0, 0, -c, s, 0, -s, -c}}};
}
AxisFactor factorY(double c, double s) {
  return {{Mat3{c, 0, s, 0, 1, 0, -s, 0, c}, Mat3{-s, 0, c, 0, 0, 0, -c, 0, -s}, Mat3{-c, 0, -s, 0, 0, 0, s, 0, -c}}};
}
AxisFactor factorZ(double c, double s) {
  return {{Mat3{c, -s, 0, s, c, 0, 0, 0, 1}, Mat3{-s, -c, 0, c, -s, 0, 0, 0, 0}, Mat3{-c, s, 0, -s, -c, 0, 0, 0, 0}}};
}

// Index of the pair (k, l), k <= l < 3, among the six second angle derivatives.
constexpr int kPairIndex[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};

struct Term {
  double value, slope, curvature;  // phi(D), phi'(D), phi''(D)
};

Term termOf(double D, double u, int mode) {
  if (mode < kSaturatingMode) return {D / u, 1.0 / u, 0.0};
  const double u3 = kThree * u;
  if (D <= u) return {D / u3, 1.0 / u3, 0.0};
  const double B = 1.0 / D;
  return {(kThree - kThree * u * B + u * u * B * B) * kThird,
          (kThree * u * B * B - 2.0 * u * u * B * B * B) * kThird,
          (kMinusSix * u * B * B * B + kSix * u * u * B * B * B * B) * kThird};
}

// The derivative terms of one centre computed in full, for terms that are not all finite (where a
// product with a zero component of a unit vector is not a zero).
void addPlainDerivatives(const Vec3& d, const double* m, const std::array<Mat3, 3>& dR,
                         const std::array<Mat3, 6>& d2R, const Term& t, bool wantHess, double* grad, double* hess) {
  std::array<Vec3, 6> dm{};
  for (int k = 0; k < 3; ++k) {
    dm[k] = apply(dR[k], m);
    dm[3 + k] = Vec3{0, 0, 0};
    dm[3 + k][k] = 1.0;
  }
  std::array<double, 6> dD{};
  for (int k = 0; k < 6; ++k) {
    dD[k] = -2.0 * dot(d, dm[k]);
    grad[k] += t.slope * dD[k];
  }
  if (!wantHess) return;
  for (int k = 0; k < 6; ++k) {
    for (int l = k; l < 6; ++l) {
      double d2D = 2.0 * dot(dm[k], dm[l]);
      if (l < 3) d2D -= 2.0 * dot(d, apply(d2R[kPairIndex[k][l]], m));
      double h = t.slope * d2D;
      if (t.curvature != 0.0) h += t.curvature * dD[k] * dD[l];
      hess[6 * k + l] += h;
    }
  }
}

}  // namespace

void superRObjective(const int* /*n*/, const double* p, double* result, double* grad, double* hess,
                     void* /*unused1*/, void* /*unused2*/, const int* request, void* /*unused3*/,
                     const SuperRProblem* problem) {
  result[0] = 0.0;
  result[1] = 0.0;
  const int req = *request & 7;
  const bool wantGrad = req >= kRequestGradient;
  const bool wantHess = req >= kRequestHessian;

  // Without parameters the centres stand as given; the angle derivatives are then built from
  // zero sines and cosines, so they vanish.
  double ca = 0, sa = 0, cb = 0, sb = 0, cc = 0, sc = 0;
  TransMatrix move{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
  if (p != nullptr) {
    ca = std::cos(p[0]), sa = std::sin(p[0]);
    cb = std::cos(p[1]), sb = std::sin(p[1]);
    cc = std::cos(p[2]), sc = std::sin(p[2]);
  }
  const AxisFactor X = factorX(ca, sa), Y = factorY(cb, sb), Z = factorZ(cc, sc);
  if (p != nullptr) {
    const Mat3 R = mul(mul(X.m[0], Y.m[0]), Z.m[0]);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) move.m[4 * r + c] = R[3 * r + c];
      move.m[4 * r + 3] = p[3 + r];
    }
  }
  std::array<Mat3, 3> dR{};   // by a, b, c
  std::array<Mat3, 6> d2R{};  // by (a,a) (a,b) (a,c) (b,b) (b,c) (c,c)
  if (wantGrad) {
    dR[0] = mul(mul(X.m[1], Y.m[0]), Z.m[0]);
    dR[1] = mul(mul(X.m[0], Y.m[1]), Z.m[0]);
    dR[2] = mul(mul(X.m[0], Y.m[0]), Z.m[1]);
    for (int k = 0; k < 6; ++k) grad[k] = 0.0;
  }
  if (wantHess) {
    for (int k = 0; k < 3; ++k) {
      for (int l = k; l < 3; ++l) {
        int order[3] = {0, 0, 0};
        ++order[k];
        ++order[l];
        d2R[kPairIndex[k][l]] = mul(mul(X.m[order[0]], Y.m[order[1]]), Z.m[order[2]]);
      }
    }
    for (int k = 0; k < 36; ++k) hess[k] = 0.0;
  }

  const int n = problem->nPoints;
  double unmatched = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* m = problem->movingXyz + 3 * i;
    const double* f = problem->fixedXyz + 3 * i;
    const double scaled = kRadiusScale * problem->radii[i];
    const double u = scaled * scaled;

    // The moved centre as Trans4x3 computes it.
    const double* T = move.m;
    const double moved[3] = {m[0] * T[0] + T[3] + m[1] * T[1] + m[2] * T[2],
                             m[0] * T[4] + T[7] + m[1] * T[5] + m[2] * T[6],
                             m[0] * T[8] + T[11] + m[1] * T[9] + m[2] * T[10]};
    const Vec3 d{f[0] - moved[0], f[1] - moved[1], f[2] - moved[2]};
    const double D = dot(d, d);

    const double u3 = kThree * u;
    unsigned char flag = kCentreMatched;
    if (D > u3) {
      unmatched += 1.0;
      flag = D <= kFour * u3 ? kCentreNear : kCentreFar;
    }
    if (problem->flags != nullptr) problem->flags[i] = flag;

    Term t = termOf(D, u, problem->objMode);
    if (problem->weights != nullptr) {
      const double w = problem->weights[i];
      t.value *= w, t.slope *= w, t.curvature *= w;
    }
    result[0] += t.value;
    if (!wantGrad) continue;

    // dm'/dp_k for the angles; the translation columns are the unit vectors.
    const Vec3 dm[3] = {apply(dR[0], m), apply(dR[1], m), apply(dR[2], m)};
    const double dmSum = dm[0][0] + dm[0][1] + dm[0][2] + dm[1][0] + dm[1][1] + dm[1][2] + dm[2][0] + dm[2][1] + dm[2][2];
    if (!std::isfinite(D) || !std::isfinite(dmSum)) {
      addPlainDerivatives(d, m, dR, d2R, t, wantHess, grad, hess);
      continue;
    }
    // With finite terms a dot product with a unit vector e_l is the l-th component, up to the
    // sign of a zero, and so is every product formed from it; such a zero only ever meets sums
    // that start at +0 and never turn -0, so the totals are the plain computation's bit for bit.
    double dD[6];
    for (int k = 0; k < 3; ++k) dD[k] = -2.0 * dot(d, dm[k]);
    for (int k = 0; k < 3; ++k) dD[3 + k] = -2.0 * d[static_cast<std::size_t>(k)];
    for (int k = 0; k < 6; ++k) grad[k] += t.slope * dD[k];
    if (!wantHess) continue;

    const bool curved = t.curvature != 0.0;
    for (int k = 0; k < 3; ++k) {
      for (int l = k; l < 3; ++l) {
        double d2D = 2.0 * dot(dm[k], dm[l]);
        d2D -= 2.0 * dot(d, apply(d2R[kPairIndex[k][l]], m));
        double h = t.slope * d2D;
        if (curved) h += t.curvature * dD[k] * dD[l];
        hess[6 * k + l] += h;
      }
      for (int l = 0; l < 3; ++l) {
        double h = t.slope * (2.0 * dm[k][static_cast<std::size_t>(l)]);
        if (curved) h += t.curvature * dD[k] * dD[3 + l];
        hess[6 * k + 3 + l] += h;
      }
    }
    // Translation pairs: 2 e_k . e_l is 2 on the diagonal and +0 off it.
    for (int k = 3; k < 6; ++k) {
      for (int l = k; l < 6; ++l) {
        double h = t.slope * (k == l ? 2.0 : 0.0);
        if (curved) h += t.curvature * dD[k] * dD[l];
        hess[6 * k + l] += h;
      }
    }
  }
  result[1] = unmatched;

  if (wantHess) {
    for (int k = 0; k < 6; ++k) {
      for (int l = k + 1; l < 6; ++l) hess[6 * l + k] = hess[6 * k + l];
    }
  }
}

}  // namespace corvin
