#include "symmetry/element_tests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "symmetry/angles.h"
#include "symmetry/conventions.h"
#include "symmetry/partner_search.h"
#include "symmetry/rotation_axis.h"
#include "symmetry/vector3.h"

namespace corvin {

namespace {

using angle::kPi;

using Vec = std::array<double, 3>;

// Atoms checked by the plain scan before a partner index of their own is built: most candidate
// elements fail on one of the first atoms, and then the index would cost more than it saves. An
// index kept in a cache serves from the first atom.
constexpr int kScannedBeforeIndex = 8;
// Atoms checked before the certificates of a cache are consulted, for the same reason.
constexpr int kCheckedBeforeCertificates = 8;
// A failure is remembered only when the test got this far: one on the first atoms costs about as
// little to find again, and symmetric molecules, whose wrong elements fail there, keep no table.
constexpr int kFailuresRecordedFrom = 8;

// Kinds of element, for the answers a cache remembers.
constexpr int kAxis = 1, kInversion = 2, kImproper = 3, kMirror = 4;

using Map = PartnerCache::Map;

// For atoms b = 1..n in order: the image of b must lie on some atom of b's type. Stops at the first
// atom without a partner.
template <class Image>
int imagesHavePartners(int n, const int* types, const double* xyz, const PartnerIndex& index, int first,
                       Image image) {
  for (int b = first; b < n; ++b) {
    const Vec x = image(xyz + 3 * b);
    if (!index.hasPartner(x.data(), types[b])) return kTestFalse;
  }
  return kTestTrue;
}

// The test on the atoms of a cache, which remembers its answer. A pass leaves its least slack as a
// certificate, and a test whose map lies within a certificate's reach passes without the remaining
// atoms; a failure past the first atoms leaves the atom it failed at and the least tolerance at
// which that atom's image finds a partner, so the test later answers at once below it and resumes
// from that atom above it.
template <class Image>
int cachedTest(int n, const int* types, const double* xyz, PartnerCache& cache,
               const PartnerCache::Element& element, const Map& map, Image image) {
  const PartnerIndex& index = cache.indexFor(n, types, xyz);
  const PartnerCache::Recalled known = cache.recall(element);
  if (known.answer) return *known.answer;
  // Only a test run from the first atom has seen every slack.
  const bool certifies = known.from == 0;
  const int consult = std::max(known.from, kCheckedBeforeCertificates);
  double slack = std::numeric_limits<double>::infinity();
  // The answer does not depend on the order in which the atoms are checked, only the work.
  const int* order = cache.checkOrder();
  // Failing at the atom in place k, the image x has no partner under this tolerance or any below
  // it; the test still has to run from place `from` above that bound.
  const auto fail = [&](int k, int from, const Vec& x) {
    if (k >= kFailuresRecordedFrom) {
      const double above = std::nextafter(index.tolerance(), std::numeric_limits<double>::infinity());
      cache.rememberFailure(element, from, std::max(index.leastTolerance(x.data(), types[order != nullptr ? order[k] : k]), above));
      cache.noteFailureAt(k);
    }
    return kTestFalse;
  };
  for (int k = known.from; k < n; ++k) {
    if (k == consult) {
      if (cache.certified(map)) break;
      // One atom often fails many elements: the places where recent tests failed go first.
      for (const int place : cache.recentFailures()) {
        if (place <= k || place >= n) continue;
        const int b = order != nullptr ? order[place] : place;
        const Vec x = image(xyz + 3 * b);
        if (!index.hasPartner(x.data(), types[b])) return fail(place, known.from, x);
      }
    }
    const int b = order != nullptr ? order[k] : k;
    const Vec x = image(xyz + 3 * b);
    const int partner = index.anyPartner(x.data(), types[b]);
    if (partner < 0) return fail(k, k, x);
    if (certifies) {
      slack = std::min(slack, index.slack(x.data(), partner));
      if (k == n - 1) cache.certify(map, slack);
    }
  }
  cache.rememberPass(element);
  return kTestTrue;
}

template <class Image>
int everyImageHasPartner(int n, const int* types, const double* xyz, PartnerCache* cache,
                         const PartnerCache::Element& element, const Map& map, Image image) {
  if (cache != nullptr) return cachedTest(n, types, xyz, *cache, element, map, image);
  const int scanned = n < kScannedBeforeIndex ? n : kScannedBeforeIndex;
  for (int b = 0; b < scanned; ++b) {
    const Vec x = image(xyz + 3 * b);
    if (firstPartnerByScan(n, types, xyz, x.data(), types[b]) < 0) return kTestFalse;
  }
  if (scanned == n) return kTestTrue;
  return imagesHavePartners(n, types, xyz, PartnerIndex(n, types, xyz), scanned, image);
}

// The matrix of x -> x - 2 (u . x) u after r (column-major).
Map reflectedMap(const double* u, const Map& r) {
  Map m;
  for (int col = 0; col < 3; ++col) {
    const double* v = r.data() + 3 * col;
    const double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    for (int row = 0; row < 3; ++row) m[static_cast<std::size_t>(3 * col + row)] = v[row] - 2.0 * d * u[row];
  }
  return m;
}

constexpr Map kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// r x for a 3 x 3 column-major r.
Vec turned(const std::array<double, 9>& r, const double* x) {
  Vec y;
  for (int a = 0; a < 3; ++a) y[a] = r[a] * x[0] + r[a + 3] * x[1] + r[a + 6] * x[2];
  return y;
}

// x reflected in the plane through the origin with unit normal u.
Vec reflected(const double* u, const double* x) {
  const double d = dot3_(u, x);
  return {x[0] - 2.0 * d * u[0], x[1] - 2.0 * d * u[1], x[2] - 2.0 * d * u[2]};
}

}  // namespace

int tstcn_(const int* order, const double* axis, const int* n, const int* types, const double* xyz,
           PartnerCache* cache) {
  std::array<double, 9> r;
  turnByOrder(r.data(), *order, axis);  // grotmat_ for the angle 2 pi / order
  return everyImageHasPartner(*n, types, xyz, cache, PartnerCache::element(kAxis, *order, axis), r,
                              [&](const double* x) { return turned(r, x); });
}

int tstinv_(const int* n, const int* types, const double* xyz, PartnerCache* cache) {
  constexpr Map inversion{-1, 0, 0, 0, -1, 0, 0, 0, -1};
  return everyImageHasPartner(*n, types, xyz, cache, PartnerCache::element(kInversion, 0, nullptr), inversion,
                              [](const double* x) { return Vec{-x[0], -x[1], -x[2]}; });
}

int tstsn_(const int* half, const double* axis, const int* n, const int* types, const double* xyz,
           PartnerCache* cache) {
  const double angle = kPi / *half;
  std::array<double, 9> r;
  grotmat_(r.data(), &angle, axis);
  return everyImageHasPartner(*n, types, xyz, cache, PartnerCache::element(kImproper, *half, axis),
                              reflectedMap(axis, r), [&](const double* x) {
    const Vec y = turned(r, x);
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
