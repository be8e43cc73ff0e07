// The exported alignment entries: the record form (alignCoords3, alignCoords4 through alignCent) and
// the array form (alignCoordsA), both through the must-match pre-check of alignCentCore.
#include <climits>
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "align/alignment.h"
#include "align/default_radii.h"
#include "align/rigid_transforms.h"
#include "export.h"
#include "output/channel.h"
#include "output/clock.h"

namespace corvin {

thread_local AlignCentStats alignCentStats = {0.0, 0.0, 0.0, 0, 0};

AlignCentStats& alignCentStatsRef() { return alignCentStats; }

namespace {

// Weight of a record whose own weight is 0 or less.
constexpr double kHydrogenWeight = 0.5;
constexpr double kDefaultWeight = 1.0;
// Pseudo codes (not atomic numbers) start here.
constexpr int kFirstPseudoCode = 200;
// Slack of the must-match distance pre-check, in units of the pair's radius sum.
constexpr double kMustDistanceSlack = 1.01;

double distance(const double* xyz, int i, int j) {
  const double* p = xyz + 3 * static_cast<std::size_t>(i);
  const double* q = xyz + 3 * static_cast<std::size_t>(j);
  const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Two must-match centres whose distance differs between the sets by more than their radii allow.
bool mustDistancesIncompatible(const double* xyz1, const double* xyz2, const double* rad, const int* type,
                               int lastMust) {
  // lastMust is the index of the last must-match centre, not a count, so the inner loop includes
  // it and the outer one stops before it.
  for (int i = 0; i < lastMust; ++i) {
    if (type[i] != 1) continue;
    for (int j = i + 1; j <= lastMust; ++j) {
      if (type[j] != 1) continue;
      // A rigid motion keeps the distances inside a set, so two pairs can both lie within their
      // radii only if the distances differ by at most the radius sum. With radii 1.0 and 1.0 the
      // limit is 2.02: distances 5.0 and 7.0 pass, 5.0 and 7.1 do not.
      if (std::fabs(distance(xyz1, i, j) - distance(xyz2, i, j)) > kMustDistanceSlack * (rad[i] + rad[j]))
        return true;
    }
  }
  return false;
}

// The fit mode and reorient flag of the record entries' signed mode.
int fitModeOf(int mode) { return mode >= 0 ? mode : (mode == INT_MIN ? INT_MAX : -mode); }

// Scratch of one alignCent call: the real arrays in one block, whose centre arrays are filled from
// the records (alignCoords writes the work arrays before it reads them), the flags (cleared) and the
// types. Up to kLocalCentres centres it lives in the object itself, beyond on the heap.
struct CentScratch {
  static constexpr std::size_t kLocalCentres = 64;

  bool take(std::size_t n) {
    double* block = localReals;
    flags = localFlags;
    types = localTypes;
    if (n > kLocalCentres) {
      reals.reset(new (std::nothrow) double[14 * n]);
      heapFlags.reset(new (std::nothrow) char[n]);
      heapTypes.reset(new (std::nothrow) int[n]);
      if (!reals || !heapFlags || !heapTypes) return false;
      block = reals.get(), flags = heapFlags.get(), types = heapTypes.get();
    }
    xyz1 = block;
    xyz2 = xyz1 + 3 * n;
    rad = xyz2 + 3 * n;
    weight = rad + n;
    work1 = weight + n;
    backup = work1 + 3 * n;
    std::fill(flags, flags + n, 0);
    return true;
  }

  double* xyz1 = nullptr;  // n x 3 each
  double* xyz2 = nullptr;
  double* rad = nullptr;  // n each
  double* weight = nullptr;
  double* work1 = nullptr;  // n x 3 each
  double* backup = nullptr;
  char* flags = nullptr;
  int* types = nullptr;

 private:
  double localReals[14 * kLocalCentres];
  char localFlags[kLocalCentres];
  int localTypes[kLocalCentres];
  std::unique_ptr<double[]> reals;
  std::unique_ptr<char[]> heapFlags;
  std::unique_ptr<int[]> heapTypes;
};

// Whether an entry's result code comes with the outputs written.
bool outputsWritten(int code) { return code == kAlignOk || code == kAlignMustMatchFailed; }

// Runs an entry on a RotxMatrix of its own and copies it to the caller's 16 doubles when written.
template <typename Entry>
int withRotation(double* rot, Entry entry) {
  RotxMatrix out{};
  const int code = entry(rot != nullptr ? &out : nullptr);
  // For the other codes the caller's matrix stays as it was, because out then still holds only its
  // initial zeros.
  if (rot != nullptr && outputsWritten(code))
    for (int e = 0; e < 16; ++e) rot[e] = out.m[e];
  return code;
}

}  // namespace

int alignCentCore(int n, int fitMode, int reorient, const double* xyz1, double* xyz2, const double* rad,
                  const int* type, int nMust, int lastMust, const double* weight, double weightNorm,
                  double* work1, double* work2, char* flags, double* score, double* score2, RotxMatrix* rot,
                  int* nMatched, int verbose) {
  // A single must-match centre has no pair to compare, so lastMust is not read unless nMust is at
  // least 2.
  if (nMust > 1 && mustDistancesIncompatible(xyz1, xyz2, rad, type, lastMust)) {
    ++alignCentStats.skips;
    if (verbose >= 4) alignOutput(" Skiping search do to incompatible must-fit distances\n");
    if (score != nullptr) *score = 0.0;
    if (score2 != nullptr) *score2 = -1.0;
    if (nMatched != nullptr) *nMatched = -1;
    // rot is dereferenced without a test; alignCent and alignCoordsA both refuse a null one
    // beforehand.
    setIdentity(*rot);
    return kAlignMustMatchFailed;
  }
  ++alignCentStats.searches;
  if (verbose >= 4) alignOutput("\n Searching for match\n");
  // work2 goes in ahead of work1: it receives the backup of the moving set, and work1 the oriented
  // reference.
  const int code = alignCoords(n, fitMode, nMust, reorient, xyz1, xyz2, rad, weight, type, work2, work1, flags,
                               score, score2, rot, nMatched, verbose);
  // Turns the weighted sum into a value per unit of weight: weights 1, 1 and 0.5 give a norm of
  // 0.4, so a raw 2.0 becomes 0.8. score2 is left unscaled.
  if (score != nullptr && outputsWritten(code) && fitMode >= 2) *score *= weightNorm;
  return code;
}

int alignCent(int n, const AlignCenter* centers, int mode, double* score, double* score2, RotxMatrix* rot,
              int* nMatched, int verbose) {
  if (n <= 0 || centers == nullptr || rot == nullptr) return kAlignBadArgument;
  const double t0 = verbose >= 4 ? elapsedSeconds() : 0.0;
  if (nMatched != nullptr) *nMatched = 0;
  const int reorient = mode > 0 ? 1 : 0;
  const int fitMode = fitModeOf(mode);

  CentScratch s;
  if (!s.take(static_cast<std::size_t>(n))) return kAlignNoScratch;

  const bool countMust = fitMode == 4 || fitMode == 5;
  int nMust = 0;
  int lastMust = 0;
  double weightSum = 0.0;
  // The scratch arrays through locals, which the stores into them cannot change; no call inside the
  // filling loop (the default radius is a table look-up), so that its state stays in registers.
  double* const xyz1 = s.xyz1;
  double* const xyz2 = s.xyz2;
  double* const rad = s.rad;
  double* const weight = s.weight;
  int* const types = s.types;
  for (int i = 0; i < n; ++i) {
    const AlignCenter& c = centers[i];
    std::memcpy(xyz1 + 3 * static_cast<std::size_t>(i), c.xyz1, sizeof c.xyz1);
    std::memcpy(xyz2 + 3 * static_cast<std::size_t>(i), c.xyz2, sizeof c.xyz2);
    rad[i] = c.rad > 0.0 ? c.rad : alignDefaultRadius(c.ian);
    double w = kDefaultWeight;
    if (c.weight > 0.0)
      w = c.weight;
    else if (c.ian == 1)
      w = kHydrogenWeight;
    else if (fitMode == 4 && c.ian >= kFirstPseudoCode && c.type == 1)
      w = 0.0;
    weight[i] = w;
    types[i] = c.type;
    if (countMust && c.type == 1) {
      ++nMust;
      lastMust = i;
    }
    weightSum += w;
  }
  if (verbose >= 5) {
    for (int i = 0; i < n; ++i)
      alignOutput(" Center %2d) rad=%5f weight=%5f type=%3d ian=%4d\n", i + 1, rad[i], weight[i], types[i],
                  centers[i].ian);
  }
  const double weightNorm = weightSum > 0.0 ? 1.0 / weightSum : 1.0;
  if (verbose >= 5)
    alignOutput(" mxWeight = %f (1/%f) mode=%d mustMatch=%d (last=%d)\n\n", weightSum, weightNorm, fitMode, nMust,
                lastMust + 1);

  const int code = alignCentCore(n, fitMode, reorient, s.xyz1, s.xyz2, s.rad, s.types,
                                 nMust, lastMust, s.weight, weightNorm, s.work1, s.backup,
                                 s.flags, score, score2, rot, nMatched, verbose);

  if (verbose >= 5) {
    const double t1 = elapsedSeconds();
    const double gap = t0 - alignCentStats.lastEnd;
    alignCentStats.totalTime += t1 - t0;
    alignCentStats.totalGap += gap;
    alignOutput("DEBUG: TIME: alignCent= %f %f <%f,%f> [%d skips %d searches] (%d/%d) ret=%d\n", t1 - t0, gap,
                alignCentStats.totalTime, alignCentStats.totalGap, alignCentStats.skips, alignCentStats.searches,
                nMatched != nullptr ? *nMatched : 0, n, code);
    alignCentStats.lastEnd = t1;
  }
  return code;
}

}  // namespace corvin

CORVIN_EXPORT int alignCoords4(int n, const AlignCenter* centers, int /*unused*/, int mode, double* score,
                               double* score2, double* rot, int* nMatched, int verbose) {
  return corvin::withRotation(rot, [&](RotxMatrix* out) {
    return corvin::alignCent(n, centers, mode, score, score2, out, nMatched, verbose);
  });
}

CORVIN_EXPORT int alignCoords3(int n, const AlignCenter* centers, int unused, int mode, double* score,
                               double* score2, double* rot, int* nMatched) {
  return alignCoords4(n, centers, unused, mode, score, score2, rot, nMatched, 1);
}

CORVIN_EXPORT int alignCoordsA(int n, int fitMode, int reorient, const double* xyz1, double* xyz2, const double* rad,
                               const int* type, int nMust, int lastMust, const double* weight, double weightNorm,
                               double* work1, double* work2, char* flags, double* score, double* score2,
                               double* rot, int* nMatched, int verbose) {
  using namespace corvin;
  // alignCentCore does not check its inputs, so it has to be done here. weight may be null, which
  // alignCoords takes as 1 for each centre.
  if (n <= 0 || xyz1 == nullptr || xyz2 == nullptr || rad == nullptr || work1 == nullptr || work2 == nullptr ||
      flags == nullptr || rot == nullptr)
    return kAlignBadArgument;
  if (nMust < 0 || nMust > n || (nMust > 0 && type == nullptr)) return kAlignBadArgument;
  // The pre-check uses lastMust to index the centres, but only from two must-match centres on;
  // with fewer its value does not matter.
  if (nMust > 1 && (lastMust < 0 || lastMust >= n)) return kAlignBadArgument;
  // The negated comparison refuses NaN as well as zero and negative radii; unlike the record form,
  // no default is filled in.
  for (int i = 0; i < n; ++i)
    if (!(rad[i] > 0.0)) return kAlignBadArgument;
  return withRotation(rot, [&](RotxMatrix* out) {
    return alignCentCore(n, fitMode, reorient, xyz1, xyz2, rad, type, nMust, lastMust, weight, weightNorm, work1,
                         work2, flags, score, score2, out, nMatched, verbose);
  });
}
