// The per-centre terms of the superposition objective and their sums, shared by the one-off
// evaluation (superRObjective) and the evaluator of a minimisation run (RunObjective). Every step is
// the same operation on the same operands in both, so the two give the same bits.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "align/lanes.h"
#include "align/superposition_objective.h"
#include "corvin/pharm.h"
#include "vec3.h"

// The steps on Quads are always inlined, into the functions built for AVX, or (the run's
// constants) where a Quad's operations are done a half at a time; no call passes one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace corvin::objective {

// The per-centre steps are small and run in the innermost loop: each is put into its loop.
#define CORVIN_TERM_STEP __attribute__((always_inline)) inline

constexpr double kThree = kMatchedWithin;    // matched within 3u; the far piece's 3 and 3u
constexpr double kFour = 4.0;                // near within 4 * (3u) = 12u
constexpr double kMinusSix = -6.0;           // far curvature
constexpr double kSix = 6.0;                 // far curvature
constexpr double kThird = 0.3333333333333333;
constexpr int kSaturatingMode = 2;

// The rotations of the objective are row-major, element (r, c) at 3r + c, as its vectorised rows
// read them (the library's Mat3 is column-major).
using RowMat3 = std::array<double, 9>;

// Columns 0 and 1 of each row two lanes at a time, column 2 alone: every element the same sum of the
// same products.
inline RowMat3 mul(const RowMat3& a, const RowMat3& b) {
  using Two = lanes::Pair;
  RowMat3 out;
  const Two b0{b[0], b[1]}, b1{b[3], b[4]}, b2{b[6], b[7]};
  for (int r = 0; r < 3; ++r) {
    const double x = a[3 * r], y = a[3 * r + 1], z = a[3 * r + 2];
    const Two two = Two{x, x} * b0 + Two{y, y} * b1 + Two{z, z} * b2;
    out[3 * r] = two[0], out[3 * r + 1] = two[1];
    out[3 * r + 2] = x * b[2] + y * b[5] + z * b[8];
  }
  return out;
}

inline Vec3 apply(const RowMat3& m, const double* v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The factor rotation about one axis (column vectors) and its first and second derivatives by its angle.
struct AxisFactor {
  RowMat3 m[3];
};

inline AxisFactor factorX(double c, double s) {
  return {{RowMat3{1, 0, 0, 0, c, -s, 0, s, c}, RowMat3{0, 0, 0, 0, -s, -c, 0, c, -s}, RowMat3{0, 0, 0, 0, -c, s, 0, -s, -c}}};
}
inline AxisFactor factorY(double c, double s) {
  return {{RowMat3{c, 0, s, 0, 1, 0, -s, 0, c}, RowMat3{-s, 0, c, 0, 0, 0, -c, 0, -s}, RowMat3{-c, 0, -s, 0, 0, 0, s, 0, -c}}};
}
inline AxisFactor factorZ(double c, double s) {
  return {{RowMat3{c, -s, 0, s, c, 0, 0, 0, 1}, RowMat3{-s, -c, 0, c, -s, 0, 0, 0, 0}, RowMat3{-c, s, 0, -s, -c, 0, 0, 0, 0}}};
}

// Index of the pair (k, l), k <= l < 3, among the six second angle derivatives.
constexpr int kPairIndex[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};

struct Term {
  double value, slope, curvature;  // phi(D), phi'(D), phi''(D)
};

// The derivative terms of one centre computed in full, for terms that are not all finite (where a
// product with a zero component of a unit vector is not a zero).
inline void addPlainDerivatives(const Vec3& d, const double* m, const std::array<RowMat3, 3>& dR,
                                const std::array<RowMat3, 6>& d2R, const Term& t, bool wantHess, double* grad,
                                double* hess) {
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
// the plain computation's bit for bit. The same steps run on one centre (double), on two at once
// (Pair) or on four (Quad), lane by lane the same operations (no fused multiply-add, no
// reassociation): only the width differs.
using Pair = lanes::Pair;
// Four centres at once, in the evaluations built for processors with 256-bit vectors (wideLanes()).
using Quad = lanes::Quad;

template <typename V>
constexpr int kLanes = sizeof(V) / sizeof(double);

// Names a width in overloads without passing a vector.
template <typename V>
struct Width {
  using Lanes = V;
};

CORVIN_TERM_STEP double all(double x, double) { return x; }
CORVIN_TERM_STEP Pair all(double x, Pair) { return Pair{x, x}; }
CORVIN_TERM_STEP Quad all(double x, Quad) { return Quad{x, x, x, x}; }
CORVIN_TERM_STEP double pick(bool c, double a, double b) { return c ? a : b; }
template <typename Mask, typename V>
CORVIN_TERM_STEP V pick(Mask c, V a, V b) { return c ? a : b; }
CORVIN_TERM_STEP bool anyLane(bool c) { return c; }
CORVIN_TERM_STEP bool allLanes(bool c) { return c; }
// Bit j set where lane j of a comparison of Pairs or Quads holds: the sign bits, taken two lanes at
// a time (an instruction every processor of the family has) instead of lane by lane.
using PairMask = decltype(Pair{} < Pair{});
using QuadMask = decltype(Quad{} < Quad{});
CORVIN_TERM_STEP unsigned laneBits(PairMask c) { return static_cast<unsigned>(__builtin_ia32_movmskpd((Pair)c)); }
#if defined(__clang__)
// Clang checks the vector ABI at each call before inlining: two halves, always inlined.
CORVIN_TERM_STEP unsigned laneBits(QuadMask c) {
  const Quad q = (Quad)c;
  const unsigned low = static_cast<unsigned>(__builtin_ia32_movmskpd(__builtin_shufflevector(q, q, 0, 1)));
  const unsigned high = static_cast<unsigned>(__builtin_ia32_movmskpd(__builtin_shufflevector(q, q, 2, 3)));
  return low | high << 2;
}
#else
// Quad comparisons happen only in the functions built for AVX, where this is inlined (it cannot be
// inlined into the width-generic steps before they are themselves inlined there).
__attribute__((target("avx"))) inline unsigned laneBits(QuadMask c) {
  return static_cast<unsigned>(_mm256_movemask_pd((Quad)c));
}
#endif
template <typename Mask>
CORVIN_TERM_STEP bool anyLane(Mask c) { return laneBits(c) != 0; }
template <typename Mask>
CORVIN_TERM_STEP bool allLanes(Mask c) { return laneBits(c) == (1u << (sizeof(Mask) / sizeof(double))) - 1; }
// The four low bits of b spread to the four bytes of a word, bit j to bit 0 of byte j; and their count.
CORVIN_TERM_STEP std::uint32_t spreadBits(unsigned b) { return (b * 0x00204081u) & 0x01010101u; }
constexpr unsigned char kBitCounts[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
CORVIN_TERM_STEP int bitCount(unsigned b) { return kBitCounts[b & 15]; }
CORVIN_TERM_STEP double lane(double v, int) { return v; }
template <typename V>
CORVIN_TERM_STEP double lane(V v, int j) { return v[j]; }

// Lane j of v set to x.
template <typename V>
CORVIN_TERM_STEP void setLane(V& v, int j, double x) { v[j] = x; }
CORVIN_TERM_STEP void setLane(double& v, int, double x) { v = x; }

// Component c of the kLanes<V> centres from a (x, y, z each), one centre a lane.
CORVIN_TERM_STEP void gather(const double* a, double* out) { out[0] = a[0], out[1] = a[1], out[2] = a[2]; }
CORVIN_TERM_STEP void gather(const double* a, Pair* out) {
  for (int c = 0; c < 3; ++c) out[c] = Pair{a[c], a[3 + c]};
}
// Four consecutive doubles as a Quad.
CORVIN_TERM_STEP void gather4(const double* a, Quad& out) { std::memcpy(&out, a, sizeof out); }
CORVIN_TERM_STEP void gather(const double* a, Quad* out) {
  for (int c = 0; c < 3; ++c) out[c] = __builtin_shufflevector(Pair{a[c], a[3 + c]}, Pair{a[6 + c], a[9 + c]}, 0, 1, 2, 3);
}

// Whether evaluations in this thread take four centres at once: on processors with AVX, unless a
// NarrowLanes is alive in the thread. The same bits either way.
inline thread_local int narrowRequests = 0;
inline bool wideLanes() { return lanes::hasAvx() && narrowRequests == 0; }

// Evaluations in this thread take at most two centres at once while it lives (to compare the paths).
class NarrowLanes {
 public:
  NarrowLanes() { ++narrowRequests; }
  ~NarrowLanes() { --narrowRequests; }
  NarrowLanes(const NarrowLanes&) = delete;
  NarrowLanes& operator=(const NarrowLanes&) = delete;
};

// The entry points of evaluations four centres wide (CORVIN_AVX_LANES) are called only where
// wideLanes() holds.

// The rotation's angle derivatives by a, b, c and by (a,a) (a,b) (a,c) (b,b) (b,c) (c,c). The terms
// below read dR_b, dR_c, d2R_bb and d2R_bc (zero until set); the plain terms of a centre that is not
// finite complete the rest on first use, the first derivatives or all of them.
struct Derivatives {
  AxisFactor X, Y, Z;
  std::array<RowMat3, 3> dR;
  std::array<RowMat3, 6> d2R;
  bool firstComplete = false, secondComplete = false;

  // The factors from the cosines and sines of the three angles, built in place.
  Derivatives(double ca, double sa, double cb, double sb, double cc, double sc)
      : X(factorX(ca, sa)), Y(factorY(cb, sb)), Z(factorZ(cc, sc)) {
    dR[1] = dR[2] = d2R[3] = d2R[4] = RowMat3{};
  }
  RowMat3 turn(int a, int b, int c) const { return mul(mul(X.m[a], Y.m[b]), Z.m[c]); }
  void complete(bool wantHess) {
    if (!firstComplete) dR[0] = turn(1, 0, 0);
    firstComplete = true;
    if (!wantHess || secondComplete) return;
    secondComplete = true;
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

// The motion of one evaluation: the TransMatrix, the rotation and its derivatives up to the level
// asked for. Without parameters the centres stand as given; the angle derivatives are then built
// from zero sines and cosines, so they vanish.
struct Pose {
  TransMatrix move{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
  RowMat3 R;
  Derivatives der;
  bool turned;   // the TransMatrix holds R (parameters were given)
  bool atStart;  // every parameter is +0: R is the identity and the TransMatrix moves nothing

  Pose(const double* p, bool wantGrad, bool wantHess)
      : Pose(p != nullptr ? std::cos(p[0]) : 0.0, p != nullptr ? std::sin(p[0]) : 0.0,
             p != nullptr ? std::cos(p[1]) : 0.0, p != nullptr ? std::sin(p[1]) : 0.0,
             p != nullptr ? std::cos(p[2]) : 0.0, p != nullptr ? std::sin(p[2]) : 0.0, p) {
    if (wantGrad) {
      XY1 = mul(der.X.m[0], der.Y.m[1]);
      der.dR[1] = mul(XY1, der.Z.m[0]), der.dR[2] = mul(XY0, der.Z.m[1]);
    }
    if (wantHess) addHessianFactors();
  }
  // d2R_bb and d2R_bc; the first derivatives must be there.
  void addHessianFactors() { der.d2R[3] = der.turn(0, 2, 0), der.d2R[4] = mul(XY1, der.Z.m[1]); }

 private:
  // X Y and X Y' (the products turn() makes first), shared by R and the derivatives.
  RowMat3 XY0, XY1;

  Pose(double ca, double sa, double cb, double sb, double cc, double sc, const double* p)
      : der(ca, sa, cb, sb, cc, sc), turned(p != nullptr), atStart(false) {
    if (p != nullptr) {
      const double zeros[6] = {0, 0, 0, 0, 0, 0};
      atStart = std::memcmp(p, zeros, sizeof zeros) == 0;
    }
    XY0 = mul(der.X.m[0], der.Y.m[0]);
    R = mul(XY0, der.Z.m[0]);
    if (p == nullptr) return;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) move.m[4 * r + c] = R[3 * r + c];
      move.m[4 * r + 3] = p[3 + r];
    }
  }
};

// What one evaluation shares between its centres, each entry in every lane.
template <typename V>
struct Motion {
  V T[12];                    // the TransMatrix
  V R[9], dRb[9], dRc[9];     // R, dR_b, dR_c
  V d2Rbb[9], d2Rbc[9];       // d2R_bb, d2R_bc
  bool turned = false;        // T's rotation is R, so their products with a centre are the same
  // The pose is at its start and every moving coordinate is finite: R m is m and the derivative
  // columns are components of m, negated or not, or zeros, up to the signs of zeros (products with
  // exact ones and zeros, sums with exact zeros).
  bool identity = false;
};

// Whether every coordinate of the problem's moving centres is finite.
inline bool movingFinite(const SuperRProblem& problem) {
  // A double is finite unless its exponent bits are all ones; integer steps without branches.
  constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
  std::uint64_t notFinite = 0;
  for (int k = 0; k < 3 * problem.nPoints; ++k) {
    std::uint64_t bits;
    std::memcpy(&bits, problem.movingXyz + k, sizeof bits);
    notFinite |= (bits & kExponent) == kExponent ? 1u : 0u;
  }
  return notFinite == 0;
}

// What an evaluation's loops read of the motion: the TransMatrix for values, R and the first
// derivatives as well for gradients, everything for Hessians; the Hessian terms added to a kept
// evaluation read only the second derivatives.
enum class MotionParts { kMove, kFirst, kAll, kSecond };

template <int Level>
constexpr MotionParts kPartsOf = Level >= kRequestHessian    ? MotionParts::kAll
                                 : Level >= kRequestGradient ? MotionParts::kFirst
                                                             : MotionParts::kMove;

template <typename V, MotionParts Parts>
CORVIN_TERM_STEP Motion<V> motionOf(const Pose& pose) {
  const std::array<RowMat3, 3>& dR = pose.der.dR;
  const std::array<RowMat3, 6>& d2R = pose.der.d2R;
  Motion<V> mo;
  mo.turned = pose.turned;
  const V z{};
  if constexpr (Parts != MotionParts::kSecond)
    for (int k = 0; k < 12; ++k) mo.T[k] = all(pose.move.m[k], z);
  for (int k = 0; k < 9; ++k) {
    if constexpr (Parts == MotionParts::kFirst || Parts == MotionParts::kAll)
      mo.R[k] = all(pose.R[k], z), mo.dRb[k] = all(dR[1][k], z), mo.dRc[k] = all(dR[2][k], z);
    if constexpr (Parts == MotionParts::kAll || Parts == MotionParts::kSecond)
      mo.d2Rbb[k] = all(d2R[3][k], z), mo.d2Rbc[k] = all(d2R[4][k], z);
  }
  return mo;
}

// A centre's constants in one problem: what its terms read besides its distance.
template <typename V>
struct Scale {
  V u, u3;                        // u = (0.6 r)^2 and 3u
  V weight;                       // 1 without weights
  V slopeNear, curvatureNear;     // the weighted slope and curvature where they do not depend on D
  V uu, twoUU, minusSixU, sixUU;  // the far piece's factors (saturating mode)
};

template <typename V>
CORVIN_TERM_STEP Scale<V> scaleOf(const V& radius, const V& weight, int objMode) {
  const V z{};
  const auto c = [z](double x) __attribute__((always_inline)) { return all(x, z); };
  Scale<V> s;
  const V scaled = c(kRadiusScale) * radius;
  s.u = scaled * scaled;
  s.u3 = c(kThree) * s.u;
  s.weight = weight;
  s.curvatureNear = c(0.0) * weight;
  if (objMode < kSaturatingMode) {
    s.slopeNear = (c(1.0) / s.u) * weight;
    s.uu = s.twoUU = s.minusSixU = s.sixUU = z;
  } else {
    s.slopeNear = (c(1.0) / s.u3) * weight;
    s.uu = s.u * s.u;
    s.twoUU = c(2.0) * s.u * s.u;
    s.minusSixU = c(kMinusSix) * s.u;
    s.sixUU = c(kSix) * s.u * s.u;
  }
  return s;
}

// The Hessian's 21 upper-triangle entries in the order the plain loop adds them, and a pad.
constexpr int kUpperPadded = 22;

// What the Hessian of a centre reads besides the motion and the centre: its difference vector, the
// parts of R m, the derivative columns dR_b m and dR_c m, and its weighted slope and curvature.
template <typename V>
struct Kept {
  V d[3], s[3], rm[3], dmb[3], dmc[3], slope, curvature;
};

template <typename V>
struct CentreTerms {
  V D, u3, value, dmSum, grad[6];
};

template <typename V>
CORVIN_TERM_STEP V row3(const V* M, int r, const V* v) { return M[3 * r] * v[0] + M[3 * r + 1] * v[1] + M[3 * r + 2] * v[2]; }
template <typename V>
CORVIN_TERM_STEP V row2(const V* M, int r, const V* v) { return M[3 * r] * v[0] + M[3 * r + 1] * v[1]; }
template <typename V>
CORVIN_TERM_STEP V dot3(const V* a, const V* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The value, slope and curvature of the saturating objective's far piece, unweighted.
template <typename V>
CORVIN_TERM_STEP void farPiece(const Scale<V>& sc, V D, V& value, V& slope, V& curvature) {
  const V z{};
  const auto c = [z](double x) __attribute__((always_inline)) { return all(x, z); };
  const V B = c(1.0) / D;
  value = (c(kThree) - sc.u3 * B + sc.uu * B * B) * c(kThird);
  slope = (sc.u3 * B * B - sc.twoUU * B * B * B) * c(kThird);
  curvature = (sc.minusSixU * B * B * B + sc.sixUU * B * B * B * B) * c(kThird);
}

// The weighted value, slope and curvature of a centre at squared distance D under objective mode
// objMode.
template <typename V>
CORVIN_TERM_STEP void pieceTerms(int objMode, const Scale<V>& sc, V D, V& value, V& slope, V& curvature) {
  if (objMode < kSaturatingMode) {
    value = D / sc.u * sc.weight, slope = sc.slopeNear, curvature = sc.curvatureNear;
  } else {
    const auto near = D <= sc.u;
    if (allLanes(near)) {
      value = D / sc.u3 * sc.weight, slope = sc.slopeNear, curvature = sc.curvatureNear;
    } else {
      farPiece(sc, D, value, slope, curvature);
      value *= sc.weight, slope *= sc.weight, curvature *= sc.weight;
      if (anyLane(near)) {
        value = pick(near, D / sc.u3 * sc.weight, value);
        slope = pick(near, sc.slopeNear, slope);
        curvature = pick(near, sc.curvatureNear, curvature);
      }
    }
  }
}

// The distance, the weighted value, slope and curvature and, from the gradient level on, the
// derivative columns (into k) and the gradient terms of a centre.
template <int Level, int ObjMode, typename V>
CORVIN_TERM_STEP void firstTerms(const Motion<V>& mo, const V* m, const V* f, const Scale<V>& sc,
                                 CentreTerms<V>& out, Kept<V>& kept) {
  Kept<V>& k = kept;
  const V z{};
  const auto c = [z](double x) __attribute__((always_inline)) { return all(x, z); };
  const V* T = mo.T;
  const V* R = mo.R;
  V moved[3];
  if (Level >= kRequestGradient && mo.identity) {
    for (int r = 0; r < 3; ++r) moved[r] = m[r], k.rm[r] = m[r];
    k.s[0] = m[0], k.s[1] = m[1], k.s[2] = z;
  } else if (Level >= kRequestGradient && mo.turned) {
    // T holds R: its products with the centre are those of R m.
    for (int r = 0; r < 3; ++r) {
      const V p0 = R[3 * r] * m[0], p1 = R[3 * r + 1] * m[1], p2 = R[3 * r + 2] * m[2];
      moved[r] = p0 + T[4 * r + 3] + p1 + p2;
      k.s[r] = p0 + p1;
      k.rm[r] = k.s[r] + p2;
    }
  } else {
    for (int r = 0; r < 3; ++r) moved[r] = m[0] * T[4 * r] + T[4 * r + 3] + m[1] * T[4 * r + 1] + m[2] * T[4 * r + 2];
    if (Level >= kRequestGradient) {
      for (int r = 0; r < 3; ++r) {
        k.s[r] = row2(R, r, m);
        k.rm[r] = k.s[r] + R[3 * r + 2] * m[2];
      }
    }
  }
  V* d = k.d;
  for (int r = 0; r < 3; ++r) d[r] = f[r] - moved[r];
  const V D = dot3(d, d);
  out.D = D;
  out.u3 = sc.u3;

  V value, slope, curvature;
  pieceTerms(ObjMode, sc, D, value, slope, curvature);
  out.value = value, k.slope = slope, k.curvature = curvature;
  if (Level < kRequestGradient) return;

  // dm'/dp_k for the angles: (0, -rm_2, rm_1), dR_b m and dR_c m; the translation columns are the
  // unit vectors.
  if (mo.identity) {
    k.dmb[0] = m[2], k.dmb[1] = z, k.dmb[2] = -m[0];
    k.dmc[0] = -m[1], k.dmc[1] = m[0], k.dmc[2] = z;
  } else {
    for (int r = 0; r < 3; ++r) k.dmb[r] = row3(mo.dRb, r, m), k.dmc[r] = row2(mo.dRc, r, m);
  }
  out.dmSum = z + -k.rm[2] + k.rm[1] + k.dmb[0] + k.dmb[1] + k.dmb[2] + k.dmc[0] + k.dmc[1] + k.dmc[2];
  out.grad[0] = slope * (c(-2.0) * (d[1] * -k.rm[2] + d[2] * k.rm[1]));
  out.grad[1] = slope * (c(-2.0) * dot3(d, k.dmb));
  out.grad[2] = slope * (c(-2.0) * dot3(d, k.dmc));
  for (int r = 0; r < 3; ++r) out.grad[3 + r] = slope * (c(-2.0) * d[r]);
}

// The upper triangle of a centre's Hessian terms from what its first terms kept, in the plain
// loop's order, handed out two entries at a time: put(e, entry 2e, entry 2e + 1), the last with a
// zero pad.
template <typename V, typename Put>
CORVIN_TERM_STEP void hessianTerms(const Motion<V>& mo, const V* m, const Kept<V>& k, Put&& put) {
  const V z{};
  const auto c = [z](double x) __attribute__((always_inline)) { return all(x, z); };
  const V* d = k.d;
  const V* rm = k.rm;
  const V* dm[3] = {nullptr, k.dmb, k.dmc};
  const V dma[3] = {z, -rm[2], rm[1]};
  dm[0] = dma;
  const V slope = k.slope, curvature = k.curvature;
  // d2R_kl m by (a,a) (a,b) (a,c) (b,b) (b,c) (c,c); component 0 of the first three is 0 and not
  // read.
  V d2m[6][3];
  d2m[0][1] = -rm[1], d2m[0][2] = -rm[2];
  d2m[1][1] = -k.dmb[2], d2m[1][2] = k.dmb[1];
  d2m[2][1] = -k.dmc[2], d2m[2][2] = k.dmc[1];
  d2m[3][0] = -rm[0];
  if (mo.identity) {
    d2m[3][1] = z, d2m[3][2] = -m[2];
    d2m[4][0] = z, d2m[4][1] = z, d2m[4][2] = m[1];
  } else {
    d2m[3][1] = row3(mo.d2Rbb, 1, m), d2m[3][2] = row3(mo.d2Rbb, 2, m);
    for (int r = 0; r < 3; ++r) d2m[4][r] = row2(mo.d2Rbc, r, m);
  }
  for (int r = 0; r < 3; ++r) d2m[5][r] = -k.s[r];

  const auto curved = curvature != c(0.0);
  const bool anyCurved = anyLane(curved);
  V dD[6];
  if (anyCurved) {
    dD[0] = c(-2.0) * (d[1] * dm[0][1] + d[2] * dm[0][2]);
    for (int a = 1; a < 3; ++a) dD[a] = c(-2.0) * dot3(d, dm[a]);
    for (int a = 0; a < 3; ++a) dD[3 + a] = c(-2.0) * d[a];
  } else {
    for (V& v : dD) v = z;  // not read
  }
  // Each entry: the slope times the second derivative of D, then the curvature term where the
  // curvature is not 0.
  const auto curve = [&](V h, int a, int b) __attribute__((always_inline)) {
    return anyCurved ? pick(curved, h + curvature * dD[a] * dD[b], h) : h;
  };
  const auto angles = [&](int a, int b) __attribute__((always_inline)) {
    const V* v = d2m[kPairIndex[a][b]];
    const V mm = a == 0 ? dm[0][1] * dm[b][1] + dm[0][2] * dm[b][2] : dot3(dm[a], dm[b]);
    const V dv = a == 0 ? d[1] * v[1] + d[2] * v[2] : dot3(d, v);
    V d2D = c(2.0) * mm;
    d2D -= c(2.0) * dv;
    return curve(slope * d2D, a, b);
  };
  const auto mixed = [&](int a, int l) __attribute__((always_inline)) {
    return curve(slope * (c(2.0) * dm[a][l]), a, 3 + l);
  };
  // Translation pairs: 2 e_k . e_l is 2 on the diagonal and +0 off it.
  const auto shifts = [&](int a, int b) __attribute__((always_inline)) {
    return curve(slope * c(a == b ? 2.0 : 0.0), a, b);
  };
  put(0, angles(0, 0), angles(0, 1));
  put(1, angles(0, 2), mixed(0, 0));
  put(2, mixed(0, 1), mixed(0, 2));
  put(3, angles(1, 1), angles(1, 2));
  put(4, mixed(1, 0), mixed(1, 1));
  put(5, mixed(1, 2), angles(2, 2));
  put(6, mixed(2, 0), mixed(2, 1));
  put(7, mixed(2, 2), shifts(3, 3));
  put(8, shifts(3, 4), shifts(3, 5));
  put(9, shifts(4, 4), shifts(4, 5));
  put(10, shifts(5, 5), z);
}

// The sums of one evaluation: the gradient's 6 entries and the Hessian's 21 upper-triangle entries
// (in the plain loop's order), each padded to whole groups of four. Every entry adds its centres one
// by one in order.
constexpr int kGradSlots = 8;
constexpr int kHessSlots = 24;
// Written whole by the evaluations (BlockSums::store), so not cleared beforehand.
struct Sums {
  double value, unmatched;
  alignas(32) double grad[kGradSlots];
  alignas(32) double hess[kHessSlots];
};

// The sums while blocks of V centres add to them, taken from a Sums and put back when the blocks
// end (so that they can stay in registers): for blocks of one or two centres two entries a lane
// pair, for blocks of four (below) four entries a Quad.
template <typename V>
struct BlockSums {
  double value;
  int unmatched;  // counted as an integer: the sums of ones it stands for are exact
  Pair grad[3];
  Pair hess[kUpperPadded / 2];

  // From zero for an evaluation's first run of blocks, else from where the previous run left them.
  BlockSums(const Sums& s, bool first) {
    if (first) {
      // Entry by entry: a clearing loop would become a call that keeps the sums out of registers.
      static_assert(kUpperPadded / 2 == 11, "every entry pair cleared");
      value = 0.0, unmatched = 0;
      grad[0] = grad[1] = grad[2] = Pair{};
      hess[0] = hess[1] = hess[2] = hess[3] = hess[4] = hess[5] = Pair{};
      hess[6] = hess[7] = hess[8] = hess[9] = hess[10] = Pair{};
      return;
    }
    value = s.value, unmatched = static_cast<int>(s.unmatched);
    std::memcpy(grad, s.grad, sizeof grad);
    std::memcpy(hess, s.hess, sizeof hess);
  }
  void store(Sums& s) const {
    s.value = value, s.unmatched = static_cast<double>(unmatched);
    std::memcpy(s.grad, grad, sizeof grad);
    std::memcpy(s.hess, hess, sizeof hess);
  }
};

template <>
struct BlockSums<Quad> {
  double value;
  int unmatched;
  Quad grad;      // entries 0-3
  Pair gradLast;  // entries 4, 5
  Quad hess[5];   // entries 0-19
  Pair hessLast;  // entry 20 and the pad

  BlockSums(const Sums& s, bool first) {
    if (first) {
      value = 0.0, unmatched = 0;
      grad = Quad{}, gradLast = Pair{}, hessLast = Pair{};
      hess[0] = hess[1] = hess[2] = hess[3] = hess[4] = Quad{};
      return;
    }
    value = s.value, unmatched = static_cast<int>(s.unmatched);
    std::memcpy(&grad, s.grad, sizeof grad);
    std::memcpy(&gradLast, s.grad + 4, sizeof gradLast);
    std::memcpy(hess, s.hess, sizeof hess);
    std::memcpy(&hessLast, s.hess + 20, sizeof hessLast);
  }
  void store(Sums& s) const {
    s.value = value, s.unmatched = static_cast<double>(unmatched);
    std::memcpy(s.grad, &grad, sizeof grad);
    std::memcpy(s.grad + 4, &gradLast, sizeof gradLast);
    std::memcpy(s.hess, hess, sizeof hess);
    std::memcpy(s.hess + 20, &hessLast, sizeof hessLast);
  }
};

// The lanes 0 of a and b, and their lanes 1.
CORVIN_TERM_STEP Pair lanes0(Pair a, Pair b) { return __builtin_shufflevector(a, b, 0, 2); }
CORVIN_TERM_STEP Pair lanes1(Pair a, Pair b) { return __builtin_shufflevector(a, b, 1, 3); }

// Adds a centre's pair of entries to sum, or two centres' (centre 0 first) from Pairs.
CORVIN_TERM_STEP void addEntries(Pair& sum, double a, double b) { sum += Pair{a, b}; }
CORVIN_TERM_STEP void addEntries(Pair& sum, Pair a, Pair b) {
  sum += lanes0(a, b);
  sum += lanes1(a, b);
}

// Four centres' entries (a, b, c, d: one entry each, a lane a centre) added to the four entries of
// sum, centre 0 first: the block transposed, so that each addition takes one centre's four entries.
CORVIN_TERM_STEP void addFour(Quad& sum, Quad a, Quad b, Quad c, Quad d) {
  const Quad ab02 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
  const Quad ab13 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
  const Quad cd02 = __builtin_shufflevector(c, d, 0, 4, 2, 6);
  const Quad cd13 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
  sum += __builtin_shufflevector(ab02, cd02, 0, 1, 4, 5);
  sum += __builtin_shufflevector(ab13, cd13, 0, 1, 4, 5);
  sum += __builtin_shufflevector(ab02, cd02, 2, 3, 6, 7);
  sum += __builtin_shufflevector(ab13, cd13, 2, 3, 6, 7);
}
// Two entries of four centres.
CORVIN_TERM_STEP void addTwo(Pair& sum, Quad a, Quad b) {
  const Quad ab02 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
  const Quad ab13 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
  sum += __builtin_shufflevector(ab02, ab02, 0, 1);
  sum += __builtin_shufflevector(ab13, ab13, 0, 1);
  sum += __builtin_shufflevector(ab02, ab02, 2, 3);
  sum += __builtin_shufflevector(ab13, ab13, 2, 3);
}

// The gradient terms of a block (grad[k]: entry k, a lane a centre).
template <typename V>
CORVIN_TERM_STEP void addGradient(BlockSums<V>& sums, const V* grad) {
  for (int e = 0; e < 3; ++e) addEntries(sums.grad[e], grad[2 * e], grad[2 * e + 1]);
}
CORVIN_TERM_STEP void addGradient(BlockSums<Quad>& sums, const Quad* grad) {
  addFour(sums.grad, grad[0], grad[1], grad[2], grad[3]);
  addTwo(sums.gradLast, grad[4], grad[5]);
}

// One centre's gradient terms (6, unless NULL) and Hessian terms (kUpperPadded, unless NULL).
template <typename V>
CORVIN_TERM_STEP void addCentre(BlockSums<V>& sums, const double* grad, const double* hess) {
  if (grad != nullptr)
    for (int e = 0; e < 3; ++e) sums.grad[e] += Pair{grad[2 * e], grad[2 * e + 1]};
  if (hess != nullptr)
    for (int e = 0; e < kUpperPadded / 2; ++e) sums.hess[e] += Pair{hess[2 * e], hess[2 * e + 1]};
}
CORVIN_TERM_STEP void addCentre(BlockSums<Quad>& sums, const double* grad, const double* hess) {
  Quad q;
  if (grad != nullptr) {
    std::memcpy(&q, grad, sizeof q);
    sums.grad += q;
    sums.gradLast += Pair{grad[4], grad[5]};
  }
  if (hess == nullptr) return;
  for (int g = 0; g < 5; ++g) {
    std::memcpy(&q, hess + 4 * g, sizeof q);
    sums.hess[g] += q;
  }
  sums.hessLast += Pair{hess[20], hess[21]};
}

// A block's Hessian terms straight into the sums.
template <typename V>
CORVIN_TERM_STEP void addHessianTerms(const Motion<V>& mo, const V* m, const Kept<V>& k, BlockSums<V>& sums) {
  if constexpr (kLanes<V> == 4) {
    // Entries come two at a time; each group of four is added once its second pair is there.
    Quad held[2];
    hessianTerms(mo, m, k, [&sums, &held](int e, Quad a, Quad b) __attribute__((always_inline)) {
      if (e == kUpperPadded / 2 - 1) {
        addTwo(sums.hessLast, a, b);
      } else if (e % 2 == 0) {
        held[0] = a, held[1] = b;
      } else {
        addFour(sums.hess[e / 2], held[0], held[1], a, b);
      }
    });
  } else {
    hessianTerms(mo, m, k, [&sums](int e, V a, V b) __attribute__((always_inline)) { addEntries(sums.hess[e], a, b); });
  }
}

// A centre's Hessian terms as kUpperPadded entries.
template <typename V>
CORVIN_TERM_STEP void hessianEntries(const Motion<V>& mo, const V* m, const Kept<V>& k, V* hess) {
  hessianTerms(mo, m, k, [hess](int e, V a, V b) __attribute__((always_inline)) {
    hess[2 * e] = a, hess[2 * e + 1] = b;
  });
}

// The plain derivative terms of centre i, for terms that are not finite: the gradient terms into
// grad (6) and, when asked, the Hessian's upper triangle into hess (kUpperPadded). Each is 0 + h,
// which is h but for the sign of a zero, which the sums absorb.
inline void plainCentreTerms(const Vec3& d, const Term& term, int i, const SuperRProblem& problem, Derivatives& der,
                             bool wantHess, double* grad, double* hess) {
  double h[36] = {};
  for (int k = 0; k < 6; ++k) grad[k] = 0.0;
  der.complete(wantHess);
  addPlainDerivatives(d, problem.movingXyz + 3 * i, der.dR, der.d2R, term, wantHess, grad, h);
  if (!wantHess) return;
  int e = 0;
  for (int k = 0; k < 6; ++k)
    for (int l = k; l < 6; ++l) hess[e++] = h[6 * k + l];
  hess[e] = 0.0;
}

// Whether lane j of the terms needs the plain derivatives.
template <typename V>
CORVIN_TERM_STEP bool notFinite(const CentreTerms<V>& t, int j) {
  return !std::isfinite(lane(t.D, j)) || !std::isfinite(lane(t.dmSum, j));
}

template <typename V>
CORVIN_TERM_STEP Vec3 laneOf(const V* v, int j) { return {v[0][j], v[1][j], v[2][j]}; }
CORVIN_TERM_STEP Vec3 laneOf(const double* v, int) { return {v[0], v[1], v[2]}; }

// The class of lane j of the terms (centre i) written, and its value and unmatched count added.
template <typename V, class S>
CORVIN_TERM_STEP void addValue(const CentreTerms<V>& t, int j, int i, const SuperRProblem& problem, S& sums) {
  const double D = lane(t.D, j);
  const double u3 = lane(t.u3, j);
  unsigned char flag = kCentreMatched;
  if (D > u3) {
    sums.unmatched += 1;
    flag = D <= kFour * u3 ? kCentreNear : kCentreFar;
  }
  if (problem.flags != nullptr) problem.flags[i] = flag;
  sums.value += lane(t.value, j);
}

// addValue for every lane of a block from centre i, lane by lane: the classes are written at once
// (byte j is 1 where lane j is beyond 3u and 1 more where it is beyond 12u as well), and the
// unmatched count (a sum of ones, exact) grows by the lanes beyond 3u at once.
template <typename V, class S>
CORVIN_TERM_STEP void addValues(const CentreTerms<V>& t, int i, const SuperRProblem& problem, S& sums) {
  static_assert(kCentreMatched == 0 && kCentreNear == 1 && kCentreFar == 2, "the classes as counted below");
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte j of the word is the class of lane j");
  constexpr int lanes = kLanes<V>;
  const unsigned beyond = laneBits(t.D > t.u3);
  const unsigned far = beyond & ~laneBits(t.D <= all(kFour, t.D) * t.u3);
  if (problem.flags != nullptr) {
    const std::uint32_t word = spreadBits(beyond) + spreadBits(far);
    std::memcpy(problem.flags + i, &word, lanes);
  }
  sums.unmatched += bitCount(beyond);
  for (int j = 0; j < lanes; ++j) sums.value += t.value[j];
}

// Whether every lane of the terms takes the fast derivatives (notFinite in none): x - x is 0 exactly
// where x is finite, and NaN elsewhere.
CORVIN_TERM_STEP bool allFinite(const CentreTerms<double>& t) { return !notFinite(t, 0); }
template <typename V>
CORVIN_TERM_STEP bool allFinite(const CentreTerms<V>& t) {
  const V z{};
  return allLanes((t.D - t.D == z) & (t.dmSum - t.dmSum == z));
}

// The derivative terms of lane j (centre i) added to the sums: the plain ones when they are not
// finite, else the gradient terms and (hess not NULL) the Hessian entries.
template <typename V>
CORVIN_TERM_STEP void addDerivatives(const CentreTerms<V>& t, const Kept<V>& k, const V* hess, bool plain, int j,
                                     int i, const SuperRProblem& problem, Derivatives& der, BlockSums<V>& sums) {
  double g[6], h[kUpperPadded];
  if (plain) {
    const Term term{lane(t.value, j), lane(k.slope, j), lane(k.curvature, j)};
    plainCentreTerms(laneOf(k.d, j), term, i, problem, der, hess != nullptr, g, h);
  } else {
    for (int e = 0; e < 6; ++e) g[e] = lane(t.grad[e], j);
    if (hess != nullptr)
      for (int e = 0; e < kUpperPadded; ++e) h[e] = lane(hess[e], j);
  }
  addCentre(sums, g, hess != nullptr ? h : nullptr);
}

// The terms of the kLanes<V> centres from centre i added to the sums, centre by centre in order.
template <int Level, int ObjMode, typename V, class Source>
CORVIN_TERM_STEP void addBlock(const SuperRProblem& problem, const Motion<V>& mo, Pose& pose, Source& source,
                               BlockSums<V>& sums, int i) {
  constexpr bool wantGrad = Level >= kRequestGradient;
  constexpr bool wantHess = Level >= kRequestHessian;
  constexpr int lanes = kLanes<V>;
  V m[3]{}, f[3]{};
  source.coordinates(i, m, f);
  CentreTerms<V> t;
  Kept<V>& k = source.kept(i, Width<V>{});
  firstTerms<Level, ObjMode>(mo, m, f, source.scale(i, Width<V>{}), t, k);
  // Each sum adds centre i before centre i + 1; the sums do not depend on each other.
  if constexpr (lanes == 1) {
    addValue(t, 0, i, problem, sums);
  } else {
    addValues(t, i, problem, sums);
  }
  if (!wantGrad) return;
  if (allFinite(t)) {
    source.plainNone(i, lanes);
    addGradient(sums, t.grad);
    if (wantHess) addHessianTerms(mo, m, k, sums);
    return;
  }
  bool plain[lanes];
  for (int j = 0; j < lanes; ++j) {
    plain[j] = notFinite(t, j);
    source.plain(i + j, plain[j]);
  }
  V hess[kUpperPadded];
  if (wantHess) hessianEntries(mo, m, k, hess);
  for (int j = 0; j < lanes; ++j)
    addDerivatives(t, k, wantHess ? hess : nullptr, plain[j], j, i + j, problem, pose.der, sums);
}

// Runs block(context, i, blockSums) over the blocks of n centres in order: of four when Wide is Quad,
// then of two, then one, with context = start(Width<V>{}) made once for each run of blocks of width
// V. The block sums start from zero for the first run and end, whole, in sums.
template <typename Wide, class Start, class Block>
CORVIN_TERM_STEP void forEachBlock(int n, Sums& sums, Start&& start, Block&& block) {
  int i = 0;
  if constexpr (kLanes<Wide> == 4) {
    if (n >= 4) {
      const auto context = start(Width<Quad>{});
      BlockSums<Quad> blockSums(sums, true);
      for (; i + 3 < n; i += 4) block(context, i, blockSums);
      blockSums.store(sums);
    }
  }
  if (i + 1 < n) {
    const auto context = start(Width<Pair>{});
    BlockSums<Pair> blockSums(sums, i == 0);
    for (; i + 1 < n; i += 2) block(context, i, blockSums);
    blockSums.store(sums);
  }
  if (i < n || n <= 0) {
    BlockSums<double> blockSums(sums, i == 0);
    if (i < n) block(start(Width<double>{}), i, blockSums);
    blockSums.store(sums);
  }
}

// Every centre's terms added to the sums in order: four centres at a time when Wide is Quad, then
// two at a time, then one. The source gives each block's moving and fixed coordinates
// (coordinates(i, m, f)) and constants (scale(i, V)), the place for what its first terms keep
// (kept(i, V)), and is told whether a centre took the plain derivatives (plain(i, p)).
template <int Level, int ObjMode, typename Wide, class Source>
CORVIN_TERM_STEP void addCentresIn(const SuperRProblem& problem, Pose& pose, Source& source, Sums& sums) {
  const int n = problem.nPoints;
  const bool identity = pose.atStart && source.movingFinite();
  const auto motion = [&](auto width) __attribute__((always_inline)) {
    auto mo = motionOf<typename decltype(width)::Lanes, kPartsOf<Level>>(pose);
    mo.identity = identity;
    return mo;
  };
  forEachBlock<Wide>(n, sums, motion, [&](const auto& mo, int i, auto& blockSums) __attribute__((always_inline)) {
    addBlock<Level, ObjMode>(problem, mo, pose, source, blockSums, i);
  });
}

// addCentresIn with the problem's objective mode made a constant of the loops.
template <int Level, typename Wide, class Source>
CORVIN_TERM_STEP void addCentres(const SuperRProblem& problem, Pose& pose, Source& source, Sums& sums) {
  if (problem.objMode < kSaturatingMode) {
    addCentresIn<Level, 1, Wide>(problem, pose, source, sums);
  } else {
    addCentresIn<Level, kSaturatingMode, Wide>(problem, pose, source, sums);
  }
}

// The Hessian's sums written out as 36 doubles (both triangles).
inline void writeHessian(const Sums& sums, double* hess) {
  for (int k = 0, e = 0; k < 6; ++k)
    for (int l = k; l < 6; ++l, ++e) hess[6 * k + l] = hess[6 * l + k] = sums.hess[e];
}

// The sums written to the caller's arrays: the gradient when asked, the Hessian when asked.
inline void writeSums(const Sums& sums, double* result, double* grad, double* hess, bool wantGrad, bool wantHess) {
  result[0] = sums.value;
  result[1] = sums.unmatched;
  if (wantGrad)
    for (int k = 0; k < 6; ++k) grad[k] = sums.grad[k];
  if (wantHess) writeHessian(sums, hess);
}

}  // namespace corvin::objective

#pragma GCC diagnostic pop
