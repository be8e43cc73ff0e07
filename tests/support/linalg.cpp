/*
 * Does 3 x 3 matrix arithmetic and fits one weighted point set onto another through LAPACK's
 * singular value decomposition. Matrices here are row-major while LAPACK's are column-major, so
 * weightedKabsch converts between the two. The fit centres both sets, decomposes their covariance,
 * composes the rotation from the factors and derives the translation from the rotated centroid.
 */
#include "support/linalg.h"

#include <cmath>
#include <stdexcept>

// Fortran takes these arguments by pointer; the two trailing values are the lengths of the
// character arguments.
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
                        double* work, const int* lwork, int* info, std::size_t jobu_len, std::size_t jobvt_len);

namespace corvin::test {

Mat3 matMul(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) out[3 * r + c] += a[3 * r + k] * b[3 * k + c];
  return out;
}

Mat3 transpose(const Mat3& a) { return {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]}; }

double det3(const Mat3& a) {
  return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

Vec3 apply(const Mat3& m, const Vec3& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Mat3 axisRotation(const Vec3& axis, double angle) {
  // Rodrigues: R = cos I + sin [k]x + (1 - cos) k k^T.
  const double c = std::cos(angle), s = std::sin(angle), v = 1.0 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  // A quarter turn about z has c = 0, s = 1, v = 1 and sends x to y. The axis is used as given, so
  // it must have unit length.
  return {c + x * x * v,     x * y * v - z * s, x * z * v + y * s, y * x * v + z * s, c + y * y * v,
          y * z * v - x * s, z * x * v - y * s, z * y * v + x * s, c + z * z * v};
}

Mat3 rotationXYZ(double a, double b, double c) {
  const Vec3 ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
  return matMul(matMul(axisRotation(ex, a), axisRotation(ey, b)), axisRotation(ez, c));
}

RigidFit weightedKabsch(const std::vector<Vec3>& fixed, const std::vector<Vec3>& moving,
                        const std::vector<double>& weights) {
  // moving and weights must be at least as long as fixed, and the weights must not sum to zero,
  // since both centroids are divided by that sum.
  Vec3 cf{}, cm{};
  double wsum = 0.0;
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    wsum += weights[i];
    for (int k = 0; k < 3; ++k) cf[k] += weights[i] * fixed[i][k], cm[k] += weights[i] * moving[i][k];
  }
  for (int k = 0; k < 3; ++k) cf[k] /= wsum, cm[k] /= wsum;
  // Covariance H = sum w (m - cm)(f - cf)^T, stored column-major for LAPACK.
  double h[9] = {};
  for (std::size_t i = 0; i < fixed.size(); ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) h[r + 3 * c] += weights[i] * (moving[i][r] - cm[r]) * (fixed[i][c] - cf[c]);

  const int three = 3, lwork = 64;
  double sv[3], u[9], vt[9], work[64];
  int info = 0;
  dgesvd_("A", "A", &three, &three, h, &three, sv, u, &three, vt, &three, work, &lwork, &info, 1, 1);
  if (info != 0) throw std::runtime_error("dgesvd failed");
  Mat3 U, V;  // row-major copies
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) U[3 * r + c] = u[r + 3 * c], V[3 * r + c] = vt[r + 3 * c];
  // V above holds V^T row-major; R = V diag(1, 1, d) U^T.
  const Mat3 Vm = transpose(V);
  // V U^T has determinant +1 or -1. Singular values come in descending order, so for -1 the flip
  // falls on the third, the direction that costs the fit least.
  const double d = det3(matMul(Vm, transpose(U))) < 0 ? -1.0 : 1.0;
  const Mat3 D{1, 0, 0, 0, 1, 0, 0, 0, d};
  RigidFit fit;
  fit.rotation = matMul(matMul(Vm, D), transpose(U));
  const Vec3 rc = apply(fit.rotation, cm);
  for (int k = 0; k < 3; ++k) fit.translation[k] = cf[k] - rc[k];
  return fit;
}

}  // namespace corvin::test
