/*
 * Diagonalises a symmetric matrix by plane rotations and uses the result to order the principal
 * axes of a set of atoms. prinaxs_ sums a 3 x 3 second-moment matrix, lets jacobi_ turn it into
 * moments and axis columns, then sorts these and classes the shape by which moments agree. Those
 * comparisons go through fuzeq_, so the class depends on the calling thread's symtol, which must
 * be set beforehand. swpaxs_ works separately, on a table of axes and their orders.
 */
#include "symmetry/primitives/principal_axes.h"

#include <array>
#include <cmath>
#include <utility>

#include "symmetry/primitives/conventions.h"
#include "vec3.h"

namespace corvin {

namespace {

constexpr double kNegligible = 1e-10;       // below this nothing is rotated; threshold floor
constexpr double kThresholdBelowFloor = 9.900000000000001e-11;
constexpr double kResumFraction = 1e-7;     // re-sum the running sum when it falls to this part
constexpr double kThresholdFactor = 0.99;
constexpr double kThresholdShrink = 0.2;    // after a sweep that rotated nothing
constexpr double kRelativeSkip = 1e-11;
constexpr double kModeOneSkip = 1e-5;
constexpr double kHalfSqrtTwo = 0.707106781;  // c = s for equal diagonal elements
constexpr int kMaxSweeps = 100;

// Sum of the squared scaled strict upper triangle, column by column.
double scaledOffDiagonalSum(int n, const double* a, int lda, double amax) {
  double sum = 0.0;
  for (int j = 1; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      const double e = a[i + lda * j] / amax;
      sum += e * e;
    }
  }
  return sum;
}

}  // namespace

// Sweeps over the upper triangle rotate away elements that reach a falling threshold. The upper
// triangle of a is overwritten, column k of v belongs to eig[k], and the eigenvalues come out
// unsorted. For n < 1 nothing is written.
void jacobi_(const int* n, double* a, double* eig, double* v, const int* lda, const int* ldv,
             const int* mode) {
  const int dim = *n;
  const int la = *lda;
  const int lv = *ldv;
  if (dim < 1) return;
  auto A = [&](int i, int j) -> double& { return a[i + la * j]; };  // 0-based, i <= j
  auto V = [&](int i, int j) -> double& { return v[i + lv * j]; };
  if (dim == 1) {
    V(0, 0) = 1.0;
    eig[0] = A(0, 0);
    return;
  }
  for (int j = 0; j < dim; ++j) {
    for (int i = 0; i < dim; ++i) V(i, j) = i == j ? 1.0 : 0.0;
  }

  double offmax = 0.0;
  double diagmax = 0.0;
  for (int j = 0; j < dim; ++j) {
    for (int i = 0; i < j; ++i) offmax = std::fmax(offmax, std::fabs(A(i, j)));
    diagmax = std::fmax(diagmax, std::fabs(A(j, j)));
  }
  const double amax = std::fmax(offmax, diagmax);
  if (!(amax < kNegligible || offmax < kNegligible)) {
    double sum = scaledOffDiagonalSum(dim, a, la, amax);
    const int pairs = (dim * dim - dim) / 2;
    double limit = kResumFraction * sum;
    // Slightly less than the root mean square off-diagonal element, so the largest element reaches
    // the threshold in the first sweep.
    double thr = kThresholdFactor * amax * std::sqrt(sum / pairs);
    if (thr < kNegligible) thr = kNegligible;
    // Element of the upper triangle in row or column i and row or column k.
    auto U = [&](int i, int k) -> double& { return i <= k ? A(i, k) : A(k, i); };

    for (int sweep = 1;; ++sweep) {
      bool rotated = false;
      for (int j = 1; j < dim; ++j) {
        for (int i = 0; i < j; ++i) {
          const double apq = A(i, j);
          if (std::fabs(apq) < thr) continue;
          const double d = A(j, j) - A(i, i);
          // Mode 1 leaves nearly equal diagonal elements with a weak coupling unmixed, so a small
          // off-diagonal remainder may survive.
          if (*mode == 1 && std::fabs(d) < kModeOneSkip && std::fabs(apq) < kModeOneSkip) continue;
          if (std::fabs(apq) < kRelativeSkip * std::fabs(d)) continue;
          double c, s;
          if (std::fabs(d) <= kRelativeSkip * std::fabs(apq)) {
            c = s = kHalfSqrtTwo;
          } else {
            // Half-angle solution of tan(2 theta) = 2 apq / d without trigonometric calls.
            // Diagonal elements 0 and 3 with apq = 2 give t = 2/3, q = 0.3, c * c = 0.8 and c * s
            // = 0.4; the updates below then yield -1 and 4, with 0 between them.
            const double t = apq / d;
            const double q = 0.25 / std::sqrt(t * t + 0.25);
            c = std::sqrt(0.5 + q);
            s = 2.0 * t * q / c;
          }
          for (int k = 0; k < dim; ++k) {
            if (k == i || k == j) continue;
            const double first = U(i, k);
            const double second = U(j, k);
            U(i, k) = c * first - s * second;
            U(j, k) = s * first + c * second;
          }
          const double aii = A(i, i);
          const double ajj = A(j, j);
          A(i, i) = c * c * aii - 2.0 * c * s * apq + s * s * ajj;
          A(j, j) = s * s * aii + 2.0 * c * s * apq + c * c * ajj;
          A(i, j) = (c * c - s * s) * apq + c * s * (aii - ajj);
          for (int k = 0; k < dim; ++k) {
            const double vi = V(k, i);
            const double vj = V(k, j);
            V(k, i) = c * vi - s * vj;
            V(k, j) = s * vi + c * vj;
          }
          const double scaled = apq / amax;
          // A rotation lowers the sum by the square it clears, since the other elements only mix
          // in pairs. Repeated subtraction loses digits, so a fresh sum is taken at the limit,
          // which also keeps a negative value out of the square root.
          sum -= scaled * scaled;
          if (sum <= limit) {
            sum = scaledOffDiagonalSum(dim, a, la, amax);
            limit = kResumFraction * sum;
          }
          double next = kThresholdFactor * amax * std::sqrt(sum / pairs);
          // Just under kNegligible, so that the test after the sweep ends the loop; kNegligible
          // itself would not pass it.
          if (next < kNegligible) next = kThresholdBelowFloor;
          thr = std::fmin(thr, next);
          rotated = true;
        }
      }
      if (thr < kNegligible || sweep >= kMaxSweeps) break;
      if (!rotated) thr *= kThresholdShrink;
    }
  }
  for (int i = 0; i < dim; ++i) eig[i] = A(i, i);
}

void prinaxs_(const int* n, const int* types, const double* xyz, double* axes, int* shapeClass) {
  // Moments are taken about the origin of xyz and weighted by the type numbers; nothing here
  // centres the atoms.
  Mat3 t{};
  for (int a = 0; a < 3; ++a) {
    for (int b = a; b < 3; ++b) {
      double sum = 0.0;
      for (int k = 0; k < *n; ++k) {
        sum += static_cast<double>(types[k]) * xyz[a + 3 * k] * xyz[b + 3 * k];
      }
      t[a + 3 * b] = sum;
      t[b + 3 * a] = sum;
    }
  }
  Vec3 e{};
  const int three = 3;
  const int mode = 0;
  jacobi_(&three, t.data(), e.data(), axes, &three, &three, &mode);

  // Exchanges columns p and q (0-based) together with their moments.
  auto exchange = [&](int p, int q) {
    for (int c = 0; c < 3; ++c) std::swap(axes[c + 3 * p], axes[c + 3 * q]);
    std::swap(e[p], e[q]);
  };
  // Three compare-and-exchange steps put the moments in descending order, each axis moving with
  // its moment.
  if (e[2] > e[1]) exchange(1, 2);
  if (e[1] > e[0]) exchange(0, 1);
  if (e[2] > e[1]) exchange(1, 2);

  const bool prolate = fuzeq_(&e[1], &e[2]) != 0;
  const int e1e3 = fuzeq_(&e[0], &e[2]);
  const int e1e2 = fuzeq_(&e[0], &e[1]);
  // The count of agreeing pairs doubles as the shape code, so the kShape constants compared below
  // are tied to it.
  int shape = e1e3 + e1e2;
  if (shape == kShapeSpherical) {
    *shapeClass = shape;
    return;
  }
  if (shape == kShapeSymmetric) {
    // Only one of the two holds: bring the odd axis to the front.
    if (e1e3) exchange(0, 1);
    // Moments 5, 5, 2 become 2, 5, 5.
    if (e1e2) exchange(0, 2);
  }
  const double zero = 0.0;
  // This reads the moments after the exchange: 5, 3, 0 is planar, but a flat symmetric 5, 5, 0 now
  // stands as 0, 5, 5 and stays symmetric. The prolate step must follow, because 5, 0, 0 passes
  // here too and has to end as linear.
  if (fuzeq_(&e[2], &zero)) shape = kShapePlanar;
  if (prolate) {
    shape = kShapeSymmetric;
    if (fuzeq_(&e[1], &zero)) shape = kShapeLinear;
  }
  *shapeClass = shape;
}

// a and b count from 1. Swapping two different columns reverses the handedness of the axes; equal
// indices change nothing.
void swpaxs_(const int* a, const int* b, int* orders, double* axes) {
  const int p = *a - 1;
  const int q = *b - 1;
  for (int c = 0; c < 3; ++c) std::swap(axes[c + 3 * p], axes[c + 3 * q]);
  std::swap(orders[p], orders[q]);
}

}  // namespace corvin
