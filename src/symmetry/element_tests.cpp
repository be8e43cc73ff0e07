#include "symmetry/element_tests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "symmetry/angles.h"
#include "symmetry/conventions.h"
#include "symmetry/partner_search.h"
#include "symmetry/rotation_axis.h"
#include "symmetry/vector3.h"
#include "vec3.h"

namespace corvin {

namespace {

using angle::kPi;

// Atoms checked before the certificates of a cache are consulted, for the same reason.
constexpr int kCheckedBeforeCertificates = 8;
// A failure is remembered only when the test got this far: one on the first atoms costs about as
// little to find again, and symmetric molecules, whose wrong elements fail there, keep no table.
constexpr int kFailuresRecordedFrom = 8;

// Kinds of element, for the answers a cache remembers.
constexpr int kAxis = 1, kInversion = 2, kImproper = 3, kMirror = 4;

// The test on the atoms of a cache, which remembers its answer. A pass leaves its least slack as a
// certificate, and a test whose map lies within a certificate's reach passes without the remaining
// atoms; a failure past the first atoms leaves the atom it failed at and the least tolerance at
// which that atom's image finds a partner, so the test later answers at once below it and resumes
// from that atom above it.
template <class Image>
int cachedTest(int n, const int* types, const double* xyz, PartnerCache& cache,
               const PartnerCache::Element& element, const Mat3& map, Image image) {
  const PartnerIndex& index = cache.indexFor(n, types, xyz);
  const PartnerCache::Recalled known = cache.recall(element);
  if (known.answer) return *known.answer;
  // Only a test run from the first atom has seen every slack.
  const bool certifies = known.from == 0;
  const int consult = std::max(known.from, kCheckedBeforeCertificates);
  double slack = std::numeric_limits<double>::infinity();
  // The answer does not depend on the order in which the atoms are checked, only the work.
  const int* order = cache.checkOrder();
  for (int k = known.from; k < n; ++k) {
    if (k == consult && cache.certified(map)) break;
    const int b = order != nullptr ? order[k] : k;
    const Vec3 x = image(xyz + 3 * b);
    const int partner = index.anyPartner(x.data(), types[b]);
    if (partner < 0) {
      if (k >= kFailuresRecordedFrom) {
        // Failing here, the image has no partner under this tolerance or any below it.
        const double above = std::nextafter(index.tolerance(), std::numeric_limits<double>::infinity());
        cache.rememberFailure(element, k, std::max(index.leastTolerance(x.data(), types[b]), above));
      }
      return kTestFalse;
    }
    if (certifies) {
      slack = std::min(slack, index.slack(x.data(), partner));
      if (k == n - 1) cache.certify(map, slack);
    }
  }
  cache.rememberPass(element);
  return kTestTrue;
}

// Without a cache of the caller's, the test runs on one of its own.
template <class Image>
int everyImageHasPartner(int n, const int* types, const double* xyz, PartnerCache* cache,
                         const PartnerCache::Element& element, const Mat3& map, Image image) {
  if (cache != nullptr) return cachedTest(n, types, xyz, *cache, element, map, image);
  PartnerCache own;
  return cachedTest(n, types, xyz, own, element, map, image);
}

// The matrix of x -> x - 2 (u . x) u after r (column-major).
Mat3 reflectedMap(const double* u, const Mat3& r) {
  Mat3 m;
  for (int col = 0; col < 3; ++col) {
    const double* v = r.data() + 3 * col;
    const double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    for (int row = 0; row < 3; ++row) m[static_cast<std::size_t>(3 * col + row)] = v[row] - 2.0 * d * u[row];
  }
  return m;
}

constexpr Mat3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// r x for a 3 x 3 column-major r.
Vec3 turned(const Mat3& r, const double* x) {
  Vec3 y;
  for (int a = 0; a < 3; ++a) y[a] = r[a] * x[0] + r[a + 3] * x[1] + r[a + 6] * x[2];
  return y;
}

// x reflected in the plane through the origin with unit normal u.
Vec3 reflected(const double* u, const double* x) {
  const double d = dot3_(u, x);
  return {x[0] - 2.0 * d * u[0], x[1] - 2.0 * d * u[1], x[2] - 2.0 * d * u[2]};
}

}  // namespace

int tstcn_(const int* order, const double* axis, const int* n, const int* types, const double* xyz,
           PartnerCache* cache) {
  Mat3 r;
  turnByOrder(r.data(), *order, axis);  // grotmat_ for the angle 2 pi / order
  return everyImageHasPartner(*n, types, xyz, cache, PartnerCache::element(kAxis, *order, axis), r,
                              [&](const double* x) { return turned(r, x); });
}

int tstinv_(const int* n, const int* types, const double* xyz, PartnerCache* cache) {
  constexpr Mat3 inversion{-1, 0, 0, 0, -1, 0, 0, 0, -1};
  return everyImageHasPartner(*n, types, xyz, cache, PartnerCache::element(kInversion, 0, nullptr), inversion,
                              [](const double* x) { return Vec3{-x[0], -x[1], -x[2]}; });
}

int tstsn_(const int* half, const double* axis, const int* n, const int* types, const double* xyz,
           PartnerCache* cache) {
  const double angle = kPi / *half;
  Mat3 r;
  grotmat_(r.data(), &angle, axis);
  return everyImageHasPartner(*n, types, xyz, cache, PartnerCache::element(kImproper, *half, axis),
                              reflectedMap(axis, r), [&](const double* x) {
    const Vec3 y = turned(r, x);
    return reflected(axis, y.data());
  });
}

int tstsig_(const double* normal, const int* n, const int* types, const double* xyz, PartnerCache* cache) {
  return everyImageHasPartner(*n, types, xyz, cache, PartnerCache::element(kMirror, 0, normal),
                              reflectedMap(normal, kIdentity), [&](const double* x) { return reflected(normal, x); });
}

int tstcn_(const int* order, const double* axis, const int* n, const int* types, const double* xyz) {
  return tstcn_(order, axis, n, types, xyz, nullptr);
}

int tstinv_(const int* n, const int* types, const double* xyz) { return tstinv_(n, types, xyz, nullptr); }

int tstsn_(const int* half, const double* axis, const int* n, const int* types, const double* xyz) {
  return tstsn_(half, axis, n, types, xyz, nullptr);
}

int tstsig_(const double* normal, const int* n, const int* types, const double* xyz) {
  return tstsig_(normal, n, types, xyz, nullptr);
}

}  // namespace corvin
