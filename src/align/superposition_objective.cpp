#include "align/superposition_objective.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vec3.h"

namespace corvin {

namespace {

constexpr double kThree = kMatchedWithin;    // matched within 3u; the far piece's 3 and 3u
constexpr double kFour = 4.0;                // near within 4 * (3u) = 12u
constexpr double kMinusSix = -6.0;           // far curvature
constexpr double kSix = 6.0;                 // far curvature
constexpr double kThird = 0.3333333333333333;
constexpr int kSaturatingMode = 2;

// The rotations of the objective are row-major, element (r, c) at 3r + c, as its vectorised
// rows read them (the library's Mat3 is column-major).
using RowMat3 = std::array<double, 9>;

RowMat3 mul(const RowMat3& a, const RowMat3& b) {
  RowMat3 out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
  }
  return out;
}

Vec3 apply(const RowMat3& m, const double* v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The factor rotation about one axis (column vectors) and its first and second derivatives by its angle.
struct AxisFactor {
  RowMat3 m[3];
};

AxisFactor factorX(double c, double s) {
  return {{RowMat3{1, 0, 0, 0, c, -s, 0, s, c}, RowMat3{0, 0, 0, 0, -s, -c, 0, c, -s}, RowMat3{0, 0, 0, 0, -c, s, 0, -s, -c}}};
}
AxisFactor factorY(double c, double s) {
  return {{RowMat3{c, 0, s, 0, 1, 0, -s, 0, c}, RowMat3{-s, 0, c, 0, 0, 0, -c, 0, -s}, RowMat3{-c, 0, -s, 0, 0, 0, s, 0, -c}}};
}
AxisFactor factorZ(double c, double s) {
  return {{RowMat3{c, -s, 0, s, c, 0, 0, 0, 1}, RowMat3{-s, -c, 0, c, -s, 0, 0, 0, 0}, RowMat3{-c, s, 0, -s, -c, 0, 0, 0, 0}}};
}

// Index of the pair (k, l), k <= l < 3, among the six second angle derivatives.
constexpr int kPairIndex[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};

struct Term {
  double value, slope, curvature;  // phi(D), phi'(D), phi''(D)
};

// The derivative terms of one centre computed in full, for terms that are not all finite (where a
// product with a zero component of a unit vector is not a zero).
void addPlainDerivatives(const Vec3& d, const double* m, const std::array<RowMat3, 3>& dR,
                         const std::array<RowMat3, 6>& d2R, const Term& t, bool wantHess, double* grad, double* hess) {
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

// The derivative factors share rows with the rotation and with each other, negated or not, and
// some of their entries are exact zeros (X' and X'' have a zero first row, Z' and Z'' a zero last
// column), all by the way the plain products are built factor by factor:
//   dR_a rows 1, 2 = -R row 2, R row 1;         d2R_aa rows 1, 2 = -R rows 1, 2;
//   d2R_ab rows 1, 2 = -dR_b row 2, dR_b row 1; d2R_ac rows 1, 2 = -dR_c row 2, dR_c row 1;
//   d2R_bb row 0 = -R row 0;                    d2R_cc = -R without its last column.
// So each distinct row meets a centre once. With finite terms every product with an exact zero, and
// every dot product with a unit vector e_l (the l-th component), equals the plain one up to the sign
// of a zero; such a zero only ever meets sums that start at +0 and never turn -0, so the totals are
// the plain computation's bit for bit. The same steps run on one centre (double) or on two at once
// (Pair), lane by lane the same operations.
using Pair = double __attribute__((vector_size(16)));

double all(double x, double) { return x; }
Pair all(double x, Pair) { return Pair{x, x}; }
double pick(bool c, double a, double b) { return c ? a : b; }
template <typename Mask>
Pair pick(Mask c, Pair a, Pair b) { return c ? a : b; }
bool anyLane(bool c) { return c; }
template <typename Mask>
bool anyLane(Mask c) { return c[0] != 0 || c[1] != 0; }
double lane(double v, int) { return v; }
double lane(Pair v, int j) { return v[j]; }

// The rotation's angle derivatives by a, b, c and by (a,a) (a,b) (a,c) (b,b) (b,c) (c,c). The terms
// below read dR_b, dR_c, d2R_bb and d2R_bc (zero until set); the plain terms of a centre that is not
// finite complete the rest on first use.
struct Derivatives {
  AxisFactor X, Y, Z;
  std::array<RowMat3, 3> dR;
  std::array<RowMat3, 6> d2R;
  bool whole = false;

  Derivatives(const AxisFactor& x, const AxisFactor& y, const AxisFactor& z) : X(x), Y(y), Z(z) {
    dR[1] = dR[2] = d2R[3] = d2R[4] = RowMat3{};
  }
  RowMat3 turn(int a, int b, int c) const { return mul(mul(X.m[a], Y.m[b]), Z.m[c]); }
  void complete(bool wantHess) {
    if (whole) return;
    whole = true;
    dR[0] = turn(1, 0, 0);
    if (!wantHess) return;
    for (int k = 0; k < 3; ++k) {
      for (int l = k; l < 3; ++l) {
        int order[3] = {0, 0, 0};
        ++order[k];
        ++order[l];
        d2R[kPairIndex[k][l]] = turn(order[0], order[1], order[2]);
      }
    }
  }
};

// What one evaluation shares between its centres, each entry in every lane.
template <typename V>
struct Motion {
  V T[12];                    // the TransMatrix
  V R[9], dRb[9], dRc[9];     // R, dR_b, dR_c
  V d2Rbb[9], d2Rbc[9];       // d2R_bb, d2R_bc
  int objMode = 0;
};

template <typename V>
Motion<V> motionOf(const double* T, const RowMat3& R, const Derivatives& der, int objMode) {
  const std::array<RowMat3, 3>& dR = der.dR;
  const std::array<RowMat3, 6>& d2R = der.d2R;
  Motion<V> mo;
  mo.objMode = objMode;
  const V z{};
  for (int k = 0; k < 12; ++k) mo.T[k] = all(T[k], z);
  for (int k = 0; k < 9; ++k) {
    mo.R[k] = all(R[k], z), mo.dRb[k] = all(dR[1][k], z), mo.dRc[k] = all(dR[2][k], z);
    mo.d2Rbb[k] = all(d2R[3][k], z), mo.d2Rbc[k] = all(d2R[4][k], z);
  }
  return mo;
}

// Upper-triangle entries of the Hessian in the order the plain loop adds them, and a pad.
constexpr int kUpper = 21;
constexpr int kUpperPadded = 22;

template <typename V>
struct CentreTerms {
  V D, u, value, slope, curvature, d[3], dmSum, grad[6], hess[kUpperPadded];
};

template <typename V>
V row3(const V* M, int r, const V* v) { return M[3 * r] * v[0] + M[3 * r + 1] * v[1] + M[3 * r + 2] * v[2]; }
template <typename V>
V row2(const V* M, int r, const V* v) { return M[3 * r] * v[0] + M[3 * r + 1] * v[1]; }
template <typename V>
V dot3(const V* a, const V* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

template <int Level, typename V>
void centreTerms(const Motion<V>& mo, const V* m, const V* f, V radius, V weight, CentreTerms<V>& out) {
  const V z{};
  const auto c = [z](double x) { return all(x, z); };
  const V* T = mo.T;
  const V moved[3] = {m[0] * T[0] + T[3] + m[1] * T[1] + m[2] * T[2],
                      m[0] * T[4] + T[7] + m[1] * T[5] + m[2] * T[6],
                      m[0] * T[8] + T[11] + m[1] * T[9] + m[2] * T[10]};
  V* d = out.d;
  for (int r = 0; r < 3; ++r) d[r] = f[r] - moved[r];
  const V D = dot3(d, d);
  const V scaled = c(kRadiusScale) * radius;
  const V u = scaled * scaled;
  out.D = D;
  out.u = u;

  V value, slope, curvature;
  if (mo.objMode < kSaturatingMode) {
    value = D / u, slope = c(1.0) / u, curvature = c(0.0);
  } else {
    const V u3 = c(kThree) * u;
    const V B = c(1.0) / D;
    const auto near = D <= u;
    value = pick(near, D / u3, (c(kThree) - c(kThree) * u * B + u * u * B * B) * c(kThird));
    slope = pick(near, c(1.0) / u3, (c(kThree) * u * B * B - c(2.0) * u * u * B * B * B) * c(kThird));
    curvature =
        pick(near, c(0.0), (c(kMinusSix) * u * B * B * B + c(kSix) * u * u * B * B * B * B) * c(kThird));
  }
  value *= weight, slope *= weight, curvature *= weight;
  out.value = value, out.slope = slope, out.curvature = curvature;
  if (Level < kRequestGradient) return;

  V s[3], rm[3];
  for (int r = 0; r < 3; ++r) {
    s[r] = row2(mo.R, r, m);
    rm[r] = s[r] + mo.R[3 * r + 2] * m[2];
  }
  // dm'/dp_k for the angles; the translation columns are the unit vectors.
  V dm[3][3];
  dm[0][0] = z, dm[0][1] = -rm[2], dm[0][2] = rm[1];
  for (int r = 0; r < 3; ++r) dm[1][r] = row3(mo.dRb, r, m), dm[2][r] = row2(mo.dRc, r, m);
  out.dmSum = dm[0][0] + dm[0][1] + dm[0][2] + dm[1][0] + dm[1][1] + dm[1][2] + dm[2][0] + dm[2][1] + dm[2][2];
  V dD[6];
  dD[0] = c(-2.0) * (d[1] * dm[0][1] + d[2] * dm[0][2]);
  for (int k = 1; k < 3; ++k) dD[k] = c(-2.0) * dot3(d, dm[k]);
  for (int k = 0; k < 3; ++k) dD[3 + k] = c(-2.0) * d[k];
  for (int k = 0; k < 6; ++k) out.grad[k] = slope * dD[k];
  if (Level < kRequestHessian) return;

  // d2R_kl m by (a,a) (a,b) (a,c) (b,b) (b,c) (c,c); component 0 of the first three is 0.
  // (Assigned one by one: an initialiser list would have the whole array cleared first.)
  V d2m[6][3];
  d2m[0][0] = z, d2m[0][1] = -rm[1], d2m[0][2] = -rm[2];
  d2m[1][0] = z, d2m[1][1] = -dm[1][2], d2m[1][2] = dm[1][1];
  d2m[2][0] = z, d2m[2][1] = -dm[2][2], d2m[2][2] = dm[2][1];
  d2m[3][0] = -rm[0], d2m[3][1] = row3(mo.d2Rbb, 1, m), d2m[3][2] = row3(mo.d2Rbb, 2, m);
  for (int r = 0; r < 3; ++r) d2m[4][r] = row2(mo.d2Rbc, r, m), d2m[5][r] = -s[r];
  int e = 0;
  for (int k = 0; k < 3; ++k) {
    for (int l = k; l < 3; ++l) {
      const V* v = d2m[kPairIndex[k][l]];
      const V mm = k == 0 ? dm[0][1] * dm[l][1] + dm[0][2] * dm[l][2] : dot3(dm[k], dm[l]);
      const V dv = k == 0 ? d[1] * v[1] + d[2] * v[2] : dot3(d, v);
      V d2D = c(2.0) * mm;
      d2D -= c(2.0) * dv;
      out.hess[e++] = slope * d2D;
    }
    for (int l = 0; l < 3; ++l) out.hess[e++] = slope * (c(2.0) * dm[k][l]);
  }
  // Translation pairs: 2 e_k . e_l is 2 on the diagonal and +0 off it.
  for (int k = 3; k < 6; ++k) {
    for (int l = k; l < 6; ++l) out.hess[e++] = slope * c(k == l ? 2.0 : 0.0);
  }
  const auto curved = curvature != c(0.0);
  if (anyLane(curved)) {
    e = 0;
    for (int k = 0; k < 6; ++k) {
      for (int l = k; l < 6; ++l, ++e) out.hess[e] = pick(curved, out.hess[e] + curvature * dD[k] * dD[l], out.hess[e]);
    }
  }
}

// The sums of one evaluation. The gradient and the Hessian's upper triangle have a lane for each
// entry; every entry still adds its centres one by one in order.
struct Sums {
  double value = 0.0, unmatched = 0.0;
  Pair grad[3] = {};
  Pair hess[kUpperPadded / 2] = {};
};

// Adds lane j of the terms (centre i) to the sums, in the plain loop's order of centres.
template <int Level, typename V>
void addCentre(const CentreTerms<V>& t, int j, int i, const SuperRProblem& problem, Derivatives& der, Sums& sums) {
  constexpr bool wantGrad = Level >= kRequestGradient, wantHess = Level >= kRequestHessian;
  const double D = lane(t.D, j);
  const double u3 = kThree * lane(t.u, j);
  unsigned char flag = kCentreMatched;
  if (D > u3) {
    sums.unmatched += 1.0;
    flag = D <= kFour * u3 ? kCentreNear : kCentreFar;
  }
  if (problem.flags != nullptr) problem.flags[i] = flag;
  sums.value += lane(t.value, j);
  if (!wantGrad) return;
  if (!std::isfinite(D) || !std::isfinite(lane(t.dmSum, j))) {
    // The plain terms into zeros: 0 + h is h but for the sign of a zero, which the sums absorb.
    const Vec3 d{lane(t.d[0], j), lane(t.d[1], j), lane(t.d[2], j)};
    const Term term{lane(t.value, j), lane(t.slope, j), lane(t.curvature, j)};
    double g[6] = {0, 0, 0, 0, 0, 0};
    double h[36] = {};
    der.complete(wantHess);
    addPlainDerivatives(d, problem.movingXyz + 3 * i, der.dR, der.d2R, term, wantHess, g, h);
    for (int k = 0; k < 3; ++k) sums.grad[k] += Pair{g[2 * k], g[2 * k + 1]};
    if (!wantHess) return;
    double upper[kUpperPadded] = {};
    for (int k = 0, e = 0; k < 6; ++k)
      for (int l = k; l < 6; ++l) upper[e++] = h[6 * k + l];
    for (int e = 0; e < kUpperPadded / 2; ++e) sums.hess[e] += Pair{upper[2 * e], upper[2 * e + 1]};
    return;
  }
  for (int k = 0; k < 3; ++k) sums.grad[k] += Pair{lane(t.grad[2 * k], j), lane(t.grad[2 * k + 1], j)};
  if (!wantHess) return;
  for (int e = 0; e < kUpperPadded / 2; ++e) sums.hess[e] += Pair{lane(t.hess[2 * e], j), lane(t.hess[2 * e + 1], j)};
}

// Every centre's terms added to the sums in order, two centres at a time.
template <int Level>
void addCentres(const SuperRProblem& problem, const double* T, const RowMat3& R, Derivatives& der, Sums& sums) {
  const int n = problem.nPoints;
  Motion<Pair> pairMotion;
  if (n >= 2) pairMotion = motionOf<Pair>(T, R, der, problem.objMode);
  const double* const moving = problem.movingXyz;
  const double* const fixed = problem.fixedXyz;
  const double* const radii = problem.radii;
  const double* const weights = problem.weights;
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const double* m = moving + 3 * i;
    const double* f = fixed + 3 * i;
    const Pair mp[3] = {{m[0], m[3]}, {m[1], m[4]}, {m[2], m[5]}};
    const Pair fp[3] = {{f[0], f[3]}, {f[1], f[4]}, {f[2], f[5]}};
    const Pair w = weights != nullptr ? Pair{weights[i], weights[i + 1]} : Pair{1.0, 1.0};
    CentreTerms<Pair> t;
    t.hess[kUpper] = Pair{0.0, 0.0};
    centreTerms<Level>(pairMotion, mp, fp, Pair{radii[i], radii[i + 1]}, w, t);
    addCentre<Level>(t, 0, i, problem, der, sums);
    addCentre<Level>(t, 1, i + 1, problem, der, sums);
  }
  if (i < n) {
    const Motion<double> oneMotion = motionOf<double>(T, R, der, problem.objMode);
    CentreTerms<double> t;
    t.hess[kUpper] = 0.0;
    centreTerms<Level>(oneMotion, moving + 3 * i, fixed + 3 * i, radii[i], weights != nullptr ? weights[i] : 1.0, t);
    addCentre<Level>(t, 0, i, problem, der, sums);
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
  const RowMat3 R = mul(mul(X.m[0], Y.m[0]), Z.m[0]);
  if (p != nullptr) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) move.m[4 * r + c] = R[3 * r + c];
      move.m[4 * r + 3] = p[3 + r];
    }
  }
  Derivatives der{X, Y, Z};
  if (wantGrad) der.dR[1] = der.turn(0, 1, 0), der.dR[2] = der.turn(0, 0, 1);
  if (wantHess) der.d2R[3] = der.turn(0, 2, 0), der.d2R[4] = der.turn(0, 1, 1);

  // The sums are kept apart and written out at the end, so that no store into the caller's arrays
  // can alias the centres the loop reads.
  Sums sums;
  if (wantHess) {
    addCentres<kRequestHessian>(*problem, move.m, R, der, sums);
  } else if (wantGrad) {
    addCentres<kRequestGradient>(*problem, move.m, R, der, sums);
  } else {
    addCentres<kRequestValue>(*problem, move.m, R, der, sums);
  }
  const double value = sums.value, unmatched = sums.unmatched;
  double gsum[6], hsum[36];
  for (int k = 0; k < 6; ++k) gsum[k] = sums.grad[k / 2][k % 2];
  for (int k = 0, e = 0; k < 6; ++k)
    for (int l = k; l < 6; ++l, ++e) hsum[6 * k + l] = sums.hess[e / 2][e % 2];
  result[0] = value;
  result[1] = unmatched;
  if (wantGrad) std::copy(gsum, gsum + 6, grad);
  if (wantHess) {
    for (int k = 0; k < 6; ++k) {
      for (int l = k + 1; l < 6; ++l) hsum[6 * l + k] = hsum[6 * k + l];
    }
    std::copy(hsum, hsum + 36, hess);
  }
}

}  // namespace corvin
