// Shared fixtures of the alignment tests: a chiral set of centres, known rigid motions, and
// callers of the record and array entries that keep every output in one place.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "corvin/pharm.h"
#include "support/linalg.h"

namespace corvin::test {

// Eight centres without any symmetry element (distinct distances, no mirror plane).
inline std::vector<Vec3> chiralSet() {
  return {{0.0, 0.0, 0.0},  {1.5, 0.1, -0.2}, {0.3, 1.4, 0.4},   {-1.2, 0.5, 1.1},
          {0.7, -1.3, 0.9}, {2.1, 1.6, -0.8}, {-0.6, -0.9, -1.4}, {1.1, 0.4, 2.0}};
}

// A point [x y z 1] times the 4 x 4 row-vector transform m (16 doubles).
inline Vec3 applyRowVector(const double* m, const Vec3& p) {
  Vec3 out{};
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
  return out;
}

// The rotation block of a row-vector transform as a matrix acting on column vectors.
inline Mat3 rotationOf(const double* m) {
  return {m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]};
}

// Largest element of |Q Q^T - I| for the rotation block.
inline double orthonormalityError(const double* m) {
  const Mat3 q = rotationOf(m);
  const Mat3 qqt = matMul(q, transpose(q));
  double err = 0.0;
  for (int e = 0; e < 9; ++e) err = std::fmax(err, std::fabs(qqt[e] - (e % 4 == 0 ? 1.0 : 0.0)));
  return err;
}

// The turn by angle about the axis (normalised here).
inline Mat3 turn(Vec3 axis, double angle) {
  const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (double& x : axis) x /= len;
  return axisRotation(axis, angle);
}

// A rigid motion f = Q m + t, with the RotxMatrix it corresponds to.
struct Motion {
  Mat3 q;
  Vec3 t;

  Vec3 operator()(const Vec3& m) const {
    const Vec3 r = apply(q, m);
    return {r[0] + t[0], r[1] + t[1], r[2] + t[2]};
  }
  std::vector<Vec3> operator()(const std::vector<Vec3>& ms) const {
    std::vector<Vec3> out;
    for (const Vec3& m : ms) out.push_back((*this)(m));
    return out;
  }
  // Row-vector form: element 4r + c is Q(c, r), translation in 12-14.
  std::array<double, 16> rotx() const {
    std::array<double, 16> m{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[4 * r + c] = q[3 * c + r];
    for (int c = 0; c < 3; ++c) m[12 + c] = t[c];
    m[15] = 1.0;
    return m;
  }
};

inline Motion generalMotion() { return Motion{turn({1.0, 2.0, -0.5}, 1.1), {3.0, -1.5, 0.75}}; }

// Everything an alignment call writes.
struct AlignResult {
  int code = 99;
  double score = -99.0;
  double score2 = -99.0;
  std::array<double, 16> rot{};
  int nMatched = -99;

  std::vector<Vec3> moved(const std::vector<Vec3>& ms) const {
    std::vector<Vec3> out;
    for (const Vec3& m : ms) out.push_back(applyRowVector(rot.data(), m));
    return out;
  }
};

inline std::vector<AlignCenter> records(const std::vector<Vec3>& ref, const std::vector<Vec3>& mov, int ian = 6,
                                        double rad = 0.0) {
  std::vector<AlignCenter> out(ref.size());
  for (std::size_t i = 0; i < ref.size(); ++i) {
    AlignCenter& c = out[i];
    c.ian = ian;
    c.type = 0;
    for (int k = 0; k < 3; ++k) {
      c.xyz1[k] = ref[i][k];
      c.xyz2[k] = mov[i][k];
    }
    c.rad = rad;
    c.weight = 0.0;
  }
  return out;
}

inline AlignResult alignRecords(const std::vector<AlignCenter>& recs, int mode, int verbose = 0) {
  AlignResult r;
  r.code = alignCoords4(static_cast<int>(recs.size()), recs.data(), 0, mode, &r.score, &r.score2, r.rot.data(),
                        &r.nMatched, verbose);
  return r;
}

inline std::vector<double> flat(const std::vector<Vec3>& pts) {
  std::vector<double> out;
  for (const Vec3& p : pts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The array entry with caller scratch; xyz2 and the scratch are kept for inspection.
struct ArrayCall {
  std::vector<double> xyz1, xyz2, rad, weight, work1, work2;
  std::vector<int> type;
  std::vector<char> flags;
  int nMust = 0;
  int lastMust = 0;
  double weightNorm = 1.0;

  ArrayCall(const std::vector<Vec3>& ref, const std::vector<Vec3>& mov, double radius)
      : xyz1(flat(ref)), xyz2(flat(mov)), rad(ref.size(), radius), weight(ref.size(), 1.0),
        work1(3 * ref.size(), 0.0), work2(3 * ref.size(), 0.0), type(ref.size(), 0), flags(ref.size(), 9) {}

  AlignResult run(int fitMode, int reorient, int verbose = 0) {
    AlignResult r;
    r.code = alignCoordsA(static_cast<int>(rad.size()), fitMode, reorient, xyz1.data(), xyz2.data(), rad.data(),
                          type.data(), nMust, lastMust, weight.data(), weightNorm, work1.data(), work2.data(),
                          flags.data(), &r.score, &r.score2, r.rot.data(), &r.nMatched, verbose);
    return r;
  }
};

inline double rmsd(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 3; ++k) sum += (a[i][k] - b[i][k]) * (a[i][k] - b[i][k]);
  return std::sqrt(sum / static_cast<double>(a.size()));
}

inline double distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A final trace line with its elapsed time and the process-wide call count masked.
inline std::string maskTimes(const std::string& line) {
  const std::string::size_type at = line.rfind(" time ");
  if (line.rfind("       *** ", 0) != 0 || at == std::string::npos) return line;
  return line.substr(0, at) + " time T  (C)";
}

}  // namespace corvin::test
