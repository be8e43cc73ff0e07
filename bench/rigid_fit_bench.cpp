// alignCoords4 on 64 noisy pairs (one fit, quadratic and saturating) beside a closed-form rigid fit
// of the same pairs (Horn's quaternion solution of the least-squares superposition).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "corvin/output.h"
#include "corvin/pharm.h"

namespace {

int silent(const char*) { return 0; }

constexpr int kPairs = 64;

// Reference centres in a 12 A box and the same centres turned by 25 degrees about a tilted axis,
// shifted and perturbed by up to 0.2 A.
std::vector<AlignCenter> noisyPairs() {
  // The constant seed gives both benchmarks below identical pairs, so their times refer to the
  // same input.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(-6.0, 6.0), noise(-0.2, 0.2);
  const double a = 25.0 * 3.14159265358979323846 / 180.0;
  const double axis[3] = {0.48, 0.6, 0.64};  // unit length
  const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  // Rotation matrix by rows from the axis-angle formula; it is a pure rotation only because the
  // axis has unit length.
  const double r[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                       t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
  std::vector<AlignCenter> centres(kPairs);
  for (AlignCenter& ac : centres) {
    ac = AlignCenter{};
    ac.ian = 6;
    for (double& v : ac.xyz1) v = coord(rng);
    // The shift 1.5 - i comes to 1.5, 0.5 and -0.5 for x, y and z.
    for (int i = 0; i < 3; ++i)
      ac.xyz2[i] = r[3 * i] * ac.xyz1[0] + r[3 * i + 1] * ac.xyz1[1] + r[3 * i + 2] * ac.xyz1[2] + 1.5 - i +
                   noise(rng);
    ac.rad = 1.5;
    ac.weight = 1.0;
  }
  return centres;
}

// Largest eigenvector of a symmetric 4 x 4 matrix by cyclic Jacobi rotations.
std::array<double, 4> topEigenvector(std::array<double, 16> a) {
  std::array<double, 16> v{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int sweep = 0; sweep < 12; ++sweep) {
    double off = 0.0;
    for (int p = 0; p < 4; ++p)
      for (int q = p + 1; q < 4; ++q) off += a[4 * p + q] * a[4 * p + q];
    // off is a sum of squares, so stopping here means each off-diagonal element is below 1e-12 in
    // size. The limit is absolute and does not scale with the matrix.
    if (off < 1e-24) break;
    for (int p = 0; p < 4; ++p) {
      for (int q = p + 1; q < 4; ++q) {
        const double apq = a[4 * p + q];
        // An element that is already zero needs no rotation and would make the next division fail.
        if (std::fabs(apq) < 1e-300) continue;
        const double theta = (a[4 * q + q] - a[4 * p + p]) / (2.0 * apq);
        // Picks the smaller of the two possible tangents, which keeps the turn within 45 degrees.
        // With diagonal 2, 2 and apq = 1, theta is 0 and t is 1, and the diagonal becomes 1, 3.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        // Columns first, then rows: the two passes together apply the rotation from both sides,
        // which keeps a symmetric and clears element (p, q). Both old values are read before
        // either is overwritten.
        for (int k = 0; k < 4; ++k) {
          const double akp = a[4 * k + p], akq = a[4 * k + q];
          a[4 * k + p] = c * akp - s * akq;
          a[4 * k + q] = s * akp + c * akq;
        }
        for (int k = 0; k < 4; ++k) {
          const double apk = a[4 * p + k], aqk = a[4 * q + k];
          a[4 * p + k] = c * apk - s * aqk;
          a[4 * q + k] = s * apk + c * aqk;
        }
        // v takes the column pass only, so its column j ends as the unit eigenvector belonging to
        // diagonal element j.
        for (int k = 0; k < 4; ++k) {
          const double vkp = v[4 * k + p], vkq = v[4 * k + q];
          v[4 * k + p] = c * vkp - s * vkq;
          v[4 * k + q] = s * vkp + c * vkq;
        }
      }
    }
  }
  int best = 0;
  // The diagonal of a 4 x 4 matrix stored by rows sits at 0, 5, 10 and 15. On a tie the lower
  // index stays.
  for (int i = 1; i < 4; ++i)
    if (a[5 * i] > a[5 * best]) best = i;
  return {v[best], v[4 + best], v[8 + best], v[12 + best]};
}

// The least-squares rigid motion carrying xyz2 onto xyz1 as a row-vector 4 x 4 matrix; returns the
// RMS deviation after the motion.
double closedFormFit(const std::vector<AlignCenter>& centres, double rot[16]) {
  // The centroids are taken out first, which leaves a pure rotation to solve for; the translation
  // follows from them at the end. The list must not be empty, because its size is a divisor.
  double c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
  for (const AlignCenter& ac : centres)
    for (int k = 0; k < 3; ++k) c1[k] += ac.xyz1[k], c2[k] += ac.xyz2[k];
  const double n = static_cast<double>(centres.size());
  for (int k = 0; k < 3; ++k) c1[k] /= n, c2[k] /= n;
  double s[9] = {};  // s[3a + b] = sum (moving_a)(reference_b)
  for (const AlignCenter& ac : centres)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s[3 * a + b] += (ac.xyz2[a] - c2[a]) * (ac.xyz1[b] - c1[b]);
  const double xx = s[0], xy = s[1], xz = s[2], yx = s[3], yy = s[4], yz = s[5], zx = s[6], zy = s[7], zz = s[8];
  // Symmetric matrix over quaternions in the order w, x, y, z. Its eigenvector of largest
  // eigenvalue is the rotation that best carries the moving set onto the reference, and it can
  // never be a reflection.
  const std::array<double, 16> horn{xx + yy + zz, yz - zy,       zx - xz,        xy - yx,
                                    yz - zy,      xx - yy - zz,  xy + yx,        zx + xz,
                                    zx - xz,      xy + yx,       -xx + yy - zz,  yz + zy,
                                    xy - yx,      zx + xz,       yz + zy,        -xx - yy + zz};
  const std::array<double, 4> q = topEigenvector(horn);
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  // Every term is a product of two components of q, so q and -q give the same rotation and the
  // eigenvector's sign does not matter.
  const double r[9] = {w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y),
                       2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x),
                       2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z};
  double sum = 0.0;
  for (const AlignCenter& ac : centres) {
    for (int i = 0; i < 3; ++i) {
      double v = c1[i];
      for (int k = 0; k < 3; ++k) v += r[3 * i + k] * (ac.xyz2[k] - c2[k]);
      // Sums over three coordinates but is later divided by the number of centres, so the result
      // is a deviation per centre, not per coordinate.
      sum += (v - ac.xyz1[i]) * (v - ac.xyz1[i]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    double t = c1[i];
    for (int k = 0; k < 3; ++k) {
      // Stored transposed for row vectors: row 0, column 1 of r goes to rot[4], and the
      // translation c1 - r * c2 fills rot[12] to rot[14].
      rot[4 * k + i] = r[3 * i + k];
      t -= r[3 * i + k] * c2[k];
    }
    rot[4 * i + 3] = 0.0;
    rot[12 + i] = t;
  }
  rot[15] = 1.0;
  return std::sqrt(sum / n);
}

void BM_RigidFit64_AlignCoords4(benchmark::State& state) {
  SetAlignOutputCB(&silent);
  const int mode = static_cast<int>(state.range(0));
  const std::vector<AlignCenter> centres = noisyPairs();
  double score = 0, score2 = 0, rot[16];
  int matched = 0;
  for (auto _ : state) {
    alignCoords4(kPairs, centres.data(), 0, mode, &score, &score2, rot, &matched, 0);
    benchmark::DoNotOptimize(rot);
  }
  state.counters["centres"] = kPairs;
  state.counters["matched"] = matched;
}
BENCHMARK(BM_RigidFit64_AlignCoords4)->ArgName("mode")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RigidFit64_ClosedForm(benchmark::State& state) {
  const std::vector<AlignCenter> centres = noisyPairs();
  double rot[16];
  double rms = 0.0;
  for (auto _ : state) {
    rms = closedFormFit(centres, rot);
    benchmark::DoNotOptimize(rot);
  }
  state.counters["centres"] = kPairs;
  // Noise of at most 0.2 per coordinate bounds this by 0.2 * sqrt(3), about 0.35, because undoing
  // the known motion already fits that well.
  state.counters["rms"] = rms;
}
BENCHMARK(BM_RigidFit64_ClosedForm)->Unit(benchmark::kMicrosecond);

}  // namespace
