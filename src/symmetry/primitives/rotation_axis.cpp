#include "symmetry/primitives/rotation_axis.h"

#include <array>
#include <cmath>

#include "export.h"
#include "symmetry/primitives/angles.h"
#include "vec3.h"

namespace {

using corvin::Vec3;
using corvin::angle::kNearestPi;
using corvin::angle::kNearestTwoPi;
constexpr double kNearPi = 3.041592653589793;  // pi - 0.1: from here on the near-pi method
constexpr double kWrapLow = -3.142592653589793;
constexpr double kSmallAngle = 1e-4;
constexpr double kAcosMargin = 1e-10;
constexpr double kLargeComponent = 1000.0;
constexpr double kTinyComponent = 1e-12;
constexpr double kUnitLengthTolerance = 1e-6;

// Element (i, j), 1-based, of the 4 x 4 working copy.
double& at(double* m, int i, int j) { return m[(i - 1) + 4 * (j - 1)]; }

// Scales the axis to unit length. Fails (false) for a zero or vanishing axis and for one whose
// length was not already 1 to within 1e-6, which marks an improper or degenerate matrix.
bool normaliseAxis(Vec3& v) {
  double m = std::fabs(v[0]);
  if (std::fabs(v[1]) > m) m = std::fabs(v[1]);
  if (std::fabs(v[2]) > m) m = std::fabs(v[2]);
  if (m > kLargeComponent) {
    for (double& c : v) c /= m;
  } else if (m == 0.0) {
    return false;
  } else if (m < kTinyComponent) {
    v = {0.0, 0.0, 0.0};
    return false;
  }
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (double& c : v) c /= length;
  return std::fabs(length - 1.0) <= kUnitLengthTolerance;
}

// Signed axis components for a turn near pi: magnitudes from the diagonal, signs from the one of
// the eight sign patterns whose rotation model fits the off-diagonal entries best (the first
// pattern wins a tie). The model is that of the transpose, the sense the general method reads, so
// the reported axis and angle mean the same on both sides of pi - 0.1.
Vec3 nearPiAxis(double* m, double scale, double t) {
  const double cost = std::cos(t);
  const double q = 1.0 - cost;
  const double w = std::sin(t);
  const double ax = std::sqrt(std::fabs(at(m, 1, 1) / scale - cost) / q);
  const double ay = std::sqrt(std::fabs(at(m, 2, 2) / scale - cost) / q);
  const double az = std::sqrt(std::fabs(at(m, 3, 3) / scale - cost) / q);
  Vec3 best{};
  double bestResidual = 0.0;
  for (int pattern = 0; pattern < 8; ++pattern) {
    const double x = (pattern & 1) ? ax : -ax;
    const double y = (pattern & 2) ? ay : -ay;
    const double z = (pattern & 4) ? az : -az;
    const double d12 = at(m, 1, 2) - (q * x * y + w * z);
    const double d21 = at(m, 2, 1) - (q * x * y - w * z);
    const double d13 = at(m, 1, 3) - (q * x * z - w * y);
    const double d31 = at(m, 3, 1) - (q * x * z + w * y);
    const double d23 = at(m, 2, 3) - (q * y * z + w * x);
    const double d32 = at(m, 3, 2) - (q * y * z - w * x);
    const double residual = d12 * d12 + d21 * d21 + d13 * d13 + d31 * d31 + d23 * d23 + d32 * d32;
    if (pattern == 0 || residual < bestResidual) {
      bestResidual = residual;
      best = {x, y, z};
    }
  }
  return best;
}

// Determinant of the 3 x 3 block of the working copy.
double blockDeterminant(double* m) {
  return at(m, 1, 1) * (at(m, 2, 2) * at(m, 3, 3) - at(m, 2, 3) * at(m, 3, 2)) -
         at(m, 1, 2) * (at(m, 2, 1) * at(m, 3, 3) - at(m, 2, 3) * at(m, 3, 1)) +
         at(m, 1, 3) * (at(m, 2, 1) * at(m, 3, 2) - at(m, 2, 2) * at(m, 3, 1));
}

}  // namespace

namespace corvin {

void rm2vec4_(double* m, double* axis, double* angle, double* scale, const int* level) {
  const double r11 = at(m, 1, 1);
  const double s = std::sqrt(r11 * r11 + (at(m, 1, 2) * at(m, 1, 2) + at(m, 1, 3) * at(m, 1, 3)));
  *scale = s;
  if (s == 0.0) {
    // A zero first row leaves no scale to divide by: report that nothing was decomposed.
    axis[0] = axis[1] = axis[2] = 0.0;
    *angle = 0.0;
    return;
  }
  const double c = ((at(m, 2, 2) + at(m, 3, 3) + r11) / s - 1.0) * 0.5;
  double t;
  if (c * c + kAcosMargin <= 1.0) {
    t = std::acos(c);
  } else {
    t = c <= 0.0 ? kNearestPi : 0.0;
  }

  Vec3 v;
  double a;
  if (t < kSmallAngle) {
    a = 0.0;
    v = *level == 0 ? Vec3{0.0, 0.0, 1.0} : Vec3{0.0, 0.0, 0.0};
  } else {
    a = t;
    if (t > kNearPi) {
      v = nearPiAxis(m, s, t);
    } else {
      const double k = 1.0 / (2.0 * s * std::sin(t));
      v = {(at(m, 2, 3) - at(m, 3, 2)) * k, (at(m, 3, 1) - at(m, 1, 3)) * k,
           (at(m, 1, 2) - at(m, 2, 1)) * k};
    }
  }

  // A unit axis alone does not prove a proper rotation: the S4 and S6 improper rotations yield
  // one too (through the near-pi and the general method), so a negative determinant fails here.
  const bool proper = normaliseAxis(v) && !(blockDeterminant(m) < 0.0);
  if (!proper) {
    if (*level == 0) {
      // Not a scaled proper rotation: decompose the negated matrix, a rotation by t1 followed by
      // the inversion, i.e. a turn by pi + t1 with the reflection perpendicular to the axis.
      for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 3; ++i) at(m, i, j) = -at(m, i, j);
      }
      const int next = 1;
      double t1 = 0.0;
      double s1 = 0.0;
      rm2vec4_(m, v.data(), &t1, &s1, &next);
      a = kNearestPi + t1;
      if (kNearestPi + t1 + kAcosMargin > kNearestTwoPi) a = 0.0;
      *scale = -s1;
    } else if (a == 0.0) {
      a = kNearestPi;
    } else {
      *scale = 0.0;
    }
  }

  // Canonical sign: the largest component (x before y before z on ties) is positive.
  int big = 0;
  if (v[1] * v[1] > v[big] * v[big]) big = 1;
  if (v[2] * v[2] > v[big] * v[big]) big = 2;
  if (v[big] < 0.0) {
    for (double& comp : v) comp = -comp;
    a = -a;
  }
  axis[0] = v[0];
  axis[1] = v[1];
  axis[2] = v[2];

  if (a > kNearestPi) a -= kNearestTwoPi;
  if (a - 1e-6 < -kNearestPi && a > kWrapLow) a = kNearestPi;
  *angle = a;
}

}  // namespace corvin

CORVIN_EXPORT void grotmat_(double* r, const double* angle, const double* axis) {
  corvin::rotationFromCosSin(r, std::cos(*angle), std::sin(*angle), axis);
}

namespace corvin {

void rotationFromCosSin(double* r, double c, double s, const double* axis) {
  const double d = 1.0 - c;
  const double x = axis[0];
  const double y = axis[1];
  const double z = axis[2];
  r[0] = c + d * x * x;
  r[1] = d * x * y + s * z;
  r[2] = d * x * z - s * y;
  r[3] = d * x * y - s * z;
  r[4] = c + d * y * y;
  r[5] = d * y * z + s * x;
  r[6] = d * x * z + s * y;
  r[7] = d * y * z - s * x;
  r[8] = c + d * z * z;
}

namespace {

constexpr int kTabulatedOrders = 20;

struct TurnTable {
  std::array<double, kTabulatedOrders + 1> cosine{}, sine{};
};

// Read off grotmat_ about z: r[0] = c + (1 - c) 0 0 and r[1] = (1 - c) 0 0 + s 1, exactly.
TurnTable makeTurnTable() {
  TurnTable t;
  const double z[3] = {0.0, 0.0, 1.0};
  for (int k = 1; k <= kTabulatedOrders; ++k) {
    // Opaque, so that the compiler cannot fold the cosine into a constant of its own rounding.
    volatile double opaque = 6.28318530717958 / k;
    const double angle = opaque;
    double r[9];
    grotmat_(r, &angle, z);
    t.cosine[static_cast<std::size_t>(k)] = r[0];
    t.sine[static_cast<std::size_t>(k)] = r[1];
  }
  return t;
}

}  // namespace

void turnByOrder(double* r, int order, const double* axis) {
  if (order < 1 || order > kTabulatedOrders) {
    const double angle = 6.28318530717958 / order;
    grotmat_(r, &angle, axis);
    return;
  }
  static const TurnTable table = makeTurnTable();  // constant once made
  const auto k = static_cast<std::size_t>(order);
  rotationFromCosSin(r, table.cosine[k], table.sine[k], axis);
}

}  // namespace corvin

CORVIN_EXPORT void rm2vec_(const double* r, double* axis, double* angle, double* scale) {
  std::array<double, 16> m{};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) m[i + 4 * j] = r[i + 3 * j];
  }
  m[15] = 1.0;
  const int level = 0;
  corvin::rm2vec4_(m.data(), axis, angle, scale, &level);
}
