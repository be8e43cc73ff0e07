// The rigid alignment entries, the superposition minimiser and the rigid transforms on arbitrary
// small point sets, radii, weights, must-match marks and modes. Results stay within the documented
// codes, and a fit of ordinary finite input reports finite numbers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "corvin/pharm.h"
#include "fuzz_input.h"
#include "harness.h"

namespace {

using corvin::fuzz::allFinite;
using corvin::fuzz::FuzzInput;

constexpr int kMaxPoints = 8;

// The bound matters for plainly encoded values too: real() divides an int32 by 65536, which
// reaches 32768 in magnitude, so such a value can still fall outside 1e4.
bool ordinary(double x) { return std::isfinite(x) && std::fabs(x) <= 1e4; }

// Copies into a heap block of exactly v.size() elements, so a read past the last one leaves the
// allocation instead of landing in spare vector capacity. An empty vector still gets one zeroed
// element.
template <typename T>
std::unique_ptr<T[]> exactCopy(const std::vector<T>& v) {
  auto block = std::make_unique<T[]>(std::max<std::size_t>(v.size(), 1));
  std::copy(v.begin(), v.end(), block.get());
  return block;
}

void alignRecords(FuzzInput& in) {
  const int count = in.pick(0, kMaxPoints);
  // The count passed on is either the real one or 0, -1 or INT_MIN, so it never exceeds the
  // records that exist.
  const int n = in.count(count);
  const int mode = in.integer(-7, 7);
  const int verbose = in.pick(0, 6);
  // Each of the low four bits withholds one pointer: 1 the records, 2 score2, 4 the matrix, 8
  // nMatched. A byte of 0x05 therefore passes null for both the records and the matrix.
  const std::uint8_t nulls = in.byte();
  std::vector<AlignCenter> centers(count);
  bool usual = true;
  for (AlignCenter& c : centers) {
    c = AlignCenter{};
    c.ian = in.integer(0, 120);
    // The top of the range is swapped for 200, so 120 itself is never passed. The hostile tags of
    // integer still give values such as 121 (hi + 1) and 240 (2 * hi).
    if (c.ian == 120) c.ian = 200;
    c.type = in.pick(0, 2);
    for (double& v : c.xyz1) v = in.real();
    for (double& v : c.xyz2) v = in.real();
    c.rad = in.real();
    c.weight = in.real();
    // One value out of range clears usual for the whole set, since a single centre can spoil the
    // fit of all.
    for (double v : c.xyz1) usual = usual && ordinary(v);
    for (double v : c.xyz2) usual = usual && ordinary(v);
    // Radii and weights of 0 or less take defaults; positive ones far below any real size make the
    // weight sum's reciprocal overflow (the score is the objective times 1 / W), so they are not usual.
    usual = usual && ordinary(c.rad) && ordinary(c.weight) && (c.rad <= 0.0 || c.rad >= 1e-3) &&
            (c.weight <= 0.0 || c.weight >= 1e-6);
  }
  const auto records = exactCopy(centers);
  // The -7 in nMatched makes a successful call that leaves it unwritten fail the range check at
  // the end.
  double score = -7.0, score2 = -7.0;
  int nMatched = -7;
  // make_unique zeroes the 16 values, so the finite test below also holds when the matrix pointer
  // was withheld.
  const auto rot = std::make_unique<double[]>(16);
  const int code = alignCoords4(n, (nulls & 1) ? nullptr : records.get(), 0, mode, &score,
                                (nulls & 2) ? nullptr : &score2, (nulls & 4) ? nullptr : rot.get(),
                                (nulls & 8) ? nullptr : &nMatched, verbose);
  FUZZ_CHECK(code >= -1 && code <= 3);
  // The failing condition is tested once as a whole so the input can be printed before the abort;
  // %a writes each double exactly. The two checks inside then name which result was not finite.
  if (code == 0 && usual && !(std::isfinite(score) && allFinite(rot.get(), 16))) {
    std::fprintf(stderr, "alignCoords4(n=%d, mode=%d, verbose=%d) = %d, score %g\n", n, mode, verbose, code, score);
    for (const AlignCenter& c : centers)
      std::fprintf(stderr, "  ian %d type %d  %a %a %a  %a %a %a  rad %a weight %a\n", c.ian,
                   c.type, c.xyz1[0], c.xyz1[1], c.xyz1[2], c.xyz2[0], c.xyz2[1], c.xyz2[2], c.rad, c.weight);
    FUZZ_CHECK(std::isfinite(score));
    FUZZ_CHECK(allFinite(rot.get(), 16));
  }
  if (code == 0 && (nulls & 8) == 0) FUZZ_CHECK(nMatched >= 0 && nMatched <= count);
}

// Same idea with separate arrays and caller-supplied work space. The count starts at 1, and only
// the return code is checked, because no record is kept of whether the input was ordinary.
void alignArrays(FuzzInput& in) {
  const int count = in.pick(1, kMaxPoints);
  const int n = in.count(count);
  const int fitMode = in.integer(-2, 7);
  const int reorient = in.pick(0, 1);
  // The ranges step just past both ends of the point count, and the hostile tags go further: with
  // 3 points nMust can be 5 as well as INT_MIN.
  const int nMust = in.integer(-1, count + 1);
  const int lastMust = in.integer(-1, count);
  const int verbose = in.pick(0, 6);
  const std::uint8_t nulls = in.byte();
  const double weightNorm = in.real();
  std::vector<double> xyz1(3 * count), xyz2(3 * count), rad(count), weight(count);
  std::vector<int> type(count);
  for (double& v : xyz1) v = in.real();
  for (double& v : xyz2) v = in.real();
  for (int i = 0; i < count; ++i) {
    rad[i] = in.real();
    weight[i] = in.real();
    type[i] = in.pick(0, 2);
  }
  const auto a = exactCopy(xyz1), b = exactCopy(xyz2), r = exactCopy(rad), w = exactCopy(weight);
  const auto t = exactCopy(type);
  // The work arrays match the real count, not n, so a write beyond 3 * count doubles or count
  // flags leaves its block.
  const auto work1 = std::make_unique<double[]>(3 * count);
  const auto work2 = std::make_unique<double[]>(3 * count);
  const auto flags = std::make_unique<char[]>(count);
  const auto rot = std::make_unique<double[]>(16);
  double score = 0.0, score2 = 0.0;
  int nMatched = 0;
  const int code = alignCoordsA(n, fitMode, reorient, a.get(), b.get(), r.get(), (nulls & 1) ? nullptr : t.get(),
                                nMust, lastMust, (nulls & 2) ? nullptr : w.get(), weightNorm, work1.get(), work2.get(),
                                flags.get(), &score, (nulls & 4) ? nullptr : &score2, rot.get(),
                                (nulls & 8) ? nullptr : &nMatched, verbose);
  FUZZ_CHECK(code >= -1 && code <= 3);
}

// Here the point count is always the true one; the variation lies in the optional arrays, the
// objective mode and the starting contents of the result. No output is checked.
void superpose(FuzzInput& in) {
  const int count = in.pick(0, kMaxPoints);
  const int objMode = in.integer(0, 3);
  const int verbose = in.integer(-1, 2);
  const std::uint8_t nulls = in.byte();
  std::vector<double> fixed(3 * count), moving(3 * count), rad(count), weight(count);
  std::vector<int> type(count);
  for (double& v : fixed) v = in.real();
  for (double& v : moving) v = in.real();
  for (int i = 0; i < count; ++i) {
    rad[i] = in.real();
    weight[i] = in.real();
    type[i] = in.pick(0, 2);
  }
  const auto f = exactCopy(fixed), m = exactCopy(moving), r = exactCopy(rad), w = exactCopy(weight);
  const auto t = exactCopy(type);
  const auto flags = std::make_unique<unsigned char[]>(std::max(count, 1));
  SuperRProblem problem{};
  problem.nPoints = count;
  problem.fixedXyz = f.get();
  problem.movingXyz = m.get();
  problem.flags = (nulls & 1) ? nullptr : flags.get();
  problem.types = (nulls & 2) ? nullptr : t.get();
  problem.objMode = objMode;
  problem.radii = r.get();
  problem.weights = (nulls & 4) ? nullptr : w.get();
  const auto result = std::make_unique<SuperRResult>();
  for (int i = 0; i < 6; ++i) (&result->frameShift[0])[i] = in.real();
  doSuperR(&problem, result.get(), verbose);
  // Each pointer is withheld in turn, and the result block still holds whatever the first call
  // left in it.
  doSuperR(nullptr, result.get(), verbose);
  doSuperR(&problem, nullptr, verbose);
}

void transforms(FuzzInput& in) {
  const int count = in.pick(0, kMaxPoints);
  const int n = in.count(count);
  const int origin = in.integer(-1, count), axis = in.integer(-1, count), plane = in.integer(-1, count);
  std::vector<double> xyz(3 * count);
  for (double& v : xyz) v = in.real();
  const auto points = exactCopy(xyz);
  const auto frame = std::make_unique<double[]>(6);
  orientMol(points.get(), n, origin, axis, plane, frame.get());
  const auto t = std::make_unique<TransMatrix>();
  for (double& v : t->m) v = in.real();
  const auto point = std::make_unique<double[]>(3);
  for (int i = 0; i < 3; ++i) point[i] = in.real();
  // Source and destination are the same block, so the in-place use is exercised; the second call
  // does the same without a matrix.
  Trans4x3(t.get(), point.get(), point.get());
  Trans4x3(nullptr, point.get(), point.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The longest encoding any target can consume is 651 bytes, for superpose with 8 points and
  // every real stored raw, so the limit cuts off no useful input.
  if (size > 1024) return 0;
  FuzzInput in(data, size);
  switch (in.pick(0, 3)) {
    case 0: alignRecords(in); break;
    case 1: alignArrays(in); break;
    case 2: superpose(in); break;
    default: transforms(in); break;
  }
  return 0;
}
