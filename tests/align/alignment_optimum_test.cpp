// The fits of alignCoords4 against the closed-form optimum of the rigid fit, on random congruent
// and noisy sets, among them sets whose first three anchors lie close to a line and sets with a
// point given twice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "align/alignment_fixtures.h"
#include "corvin/pharm.h"
#include "support/linalg.h"
#include "support/random_points.h"

namespace corvin {
namespace {

using test::Draws;
using test::Mat3;
using test::Vec3;

struct Set {
  std::vector<Vec3> ref, mov;
  std::vector<double> rad, weight;
};

enum Kind { kCongruent, kNoisy, kLineAnchors, kNoisyLineAnchors, kDuplicate, kKinds };

Set randomSet(Draws& d, int trial) {
  const Kind kind = static_cast<Kind>(trial % kKinds);
  const int n = 4 + (trial / kKinds) % 5;
  Set s;
  for (int i = 0; i < n; ++i) s.mov.push_back(d.point(3.0));
  if (kind == kLineAnchors || kind == kNoisyLineAnchors) {
    // Anchors 1 and 2 within 0.1 A of a line through anchor 0.
    const Vec3 axis = d.direction();
    for (int i = 1; i < 3; ++i) {
      const double along = d.uniform(-3.0, 3.0);
      const Vec3 off = d.point(0.1 / std::sqrt(3.0));
      for (int k = 0; k < 3; ++k) s.mov[i][k] = s.mov[0][k] + along * axis[k] + off[k];
    }
  }
  if (kind == kDuplicate) {
    const int a = d.index(n);
    s.mov[(a + 1 + d.index(n - 1)) % n] = s.mov[a];
  }
  const Mat3 R = test::axisRotation(d.direction(), d.uniform(0.0, 2.0 * M_PI));
  const Vec3 t = d.point(3.0);
  const double noise = kind == kCongruent || kind == kLineAnchors ? 0.0 : d.uniform(0.0, 0.3);
  for (const Vec3& m : s.mov) {
    Vec3 f = test::apply(R, m);
    for (int k = 0; k < 3; ++k) f[k] += t[k] + noise * d.uniform(-1.0, 1.0);
    s.ref.push_back(f);
    s.rad.push_back(d.uniform(0.8, 1.8));
    s.weight.push_back(d.uniform(0.5, 2.5));
  }
  return s;
}

double scale(const Set& s, std::size_t i) { return (0.6 * s.rad[i]) * (0.6 * s.rad[i]); }

// The weighted sum of squares w |R m + t - f|^2 / (0.6 r)^2 and the saturating sum of a pose.
std::pair<double, double> objectives(const Set& s, const Mat3& R, const Vec3& t) {
  double quadratic = 0.0, saturating = 0.0;
  for (std::size_t i = 0; i < s.ref.size(); ++i) {
    const Vec3 m = test::apply(R, s.mov[i]);
    double dd = 0.0;
    for (int k = 0; k < 3; ++k) dd += (m[k] + t[k] - s.ref[i][k]) * (m[k] + t[k] - s.ref[i][k]);
    const double u = scale(s, i);
    quadratic += s.weight[i] * dd / u;
    saturating += s.weight[i] * (dd <= u ? dd / (3 * u) : 1 - u / dd + u * u / (3 * dd * dd));
  }
  return {quadratic, saturating};
}

// The sizes of the force and the torque of an objective (1 quadratic, 2 saturating) at a pose:
// the gradients by a shift and by a small turn of the moved set. Both vanish at a stationary pose.
std::pair<double, double> forceAndTorque(const Set& s, int objMode, const Mat3& R, const Vec3& t) {
  Vec3 force{}, torque{};
  for (std::size_t i = 0; i < s.ref.size(); ++i) {
    const Vec3 m = test::apply(R, s.mov[i]);
    const Vec3 p{m[0] + t[0], m[1] + t[1], m[2] + t[2]};
    const Vec3 d{p[0] - s.ref[i][0], p[1] - s.ref[i][1], p[2] - s.ref[i][2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2], u = scale(s, i);
    // d(phi(D))/dD of the centre's term, D = |d|^2.
    const double slope = objMode == 1 ? 1 / u : dd <= u ? 1 / (3 * u) : u / (dd * dd) - 2 * u * u / (3 * dd * dd * dd);
    const double c = 2 * s.weight[i] * slope;
    const Vec3 arm{p[1] * d[2] - p[2] * d[1], p[2] * d[0] - p[0] * d[2], p[0] * d[1] - p[1] * d[0]};
    for (int k = 0; k < 3; ++k) force[k] += c * d[k], torque[k] += c * arm[k];
  }
  return {test::distance(force, {0, 0, 0}), test::distance(torque, {0, 0, 0})};
}

// The rotation that orientMol applies when it puts the points on anchors 0, 1, 2: it writes psi,
// theta and phi, and turning back by -psi about x, -theta about y and -phi about z restores them.
Mat3 anchorFrame(const std::vector<Vec3>& pts) {
  std::vector<double> xyz = test::flat(pts);
  double frame[6];
  orientMol(xyz.data(), static_cast<int>(pts.size()), 0, 1, 2, frame);
  return test::rotationXYZ(frame[3], frame[4], frame[5]);
}

// sin b of the minimiser's own angles (R = Rx(a) Ry(b) Rz(c)) for a fit from anchors 0, 1, 2: its
// rotation is the whole one put between both anchor frames.
double sineOfMiddleAngle(const Set& s, const Mat3& whole) {
  const Mat3 own = test::matMul(test::matMul(anchorFrame(s.ref), whole), test::transpose(anchorFrame(s.mov)));
  return own[2];
}

// Within 1e-6 of the reference value, or lower.
bool notAbove(double value, double reference) { return value <= reference * (1.0 + 1e-6) + 1e-12; }

// Mode 1 minimises the weighted sum of squares: it must reach the weighted Kabsch optimum. The
// saturating modes must end no higher than the minimiser does when started from that pose. Anchors
// close to a line or a point given twice leave the frame's turn about the anchor axis undetermined,
// so a single fit may start far off; the fits that then end above are listed, and each ends where
// the minimiser cannot go on: at a stationary pose of its objective (a saddle of the rigid fit in
// mode 1, a local minimum in mode 2) or with its middle angle near 90 degrees, where its three
// angles describe only two turns. The searching modes 3 to 5 always find the optimum.
TEST(AlignCoordsOptimum, FitsReachTheClosedFormOptimum) {
  // (set, mode): sets 29, 59, 79 and 154 have a point given twice, the others noisy anchors close to
  // a line. In mode 1, 63 and 193 end on saddles, 29, 143 and 383 near the singular angle. Before
  // the block steps went on after a search that ended at its start, mode 1 also ended above the
  // optimum, on a stall with a large torque, on sets 3, 79, 109, 159, 228, 253, 254, 343 and 368.
  const std::vector<std::pair<int, int>> knownAbove = {{29, 1},  {43, 2},  {59, 2},  {63, 1},  {79, 2},  {143, 1},
                                                       {154, 2}, {193, 1}, {193, 2}, {278, 2}, {383, 1}, {393, 2}};
  std::vector<std::pair<int, int>> above;
  Draws d(400);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const Set s = randomSet(d, trial);
    const int n = static_cast<int>(s.ref.size());
    std::vector<AlignCenter> recs = test::records(s.ref, s.mov);
    std::vector<double> kabschWeights;
    double weightSum = 0.0;
    for (std::size_t i = 0; i < s.ref.size(); ++i) {
      recs[i].rad = s.rad[i];
      recs[i].weight = s.weight[i];
      kabschWeights.push_back(s.weight[i] / scale(s, i));
      weightSum += s.weight[i];
    }
    const test::RigidFit closed = test::weightedKabsch(s.ref, s.mov, kabschWeights);
    const double quadraticOptimum = objectives(s, closed.rotation, closed.translation).first;

    // The saturating minimiser started from the closed-form pose.
    std::vector<double> fixed = test::flat(s.ref), placed, radii = s.rad, weights = s.weight;
    for (const Vec3& m : s.mov) {
      const Vec3 p = test::apply(closed.rotation, m);
      for (int k = 0; k < 3; ++k) placed.push_back(p[k] + closed.translation[k]);
    }
    std::vector<unsigned char> flags(s.ref.size());
    SuperRProblem problem{};
    problem.nPoints = n;
    problem.fixedXyz = fixed.data();
    problem.movingXyz = placed.data();
    problem.flags = flags.data();
    problem.objMode = 2;
    problem.radii = radii.data();
    problem.weights = weights.data();
    SuperRResult fromClosed{};
    doSuperR(&problem, &fromClosed, 0);
    const double saturatingReference = fromClosed.value / weightSum;

    for (int mode = 1; mode <= 5; ++mode) {
      const test::AlignResult r = test::alignRecords(recs, mode);
      ASSERT_EQ(r.code, 0) << mode;
      const double reference = mode == 1 ? quadraticOptimum : saturatingReference;
      // The score is the objective of the returned pose.
      const Mat3 R = test::rotationOf(r.rot.data());
      const Vec3 t{r.rot[12], r.rot[13], r.rot[14]};
      const std::pair<double, double> at = objectives(s, R, t);
      EXPECT_NEAR(r.score, mode == 1 ? at.first : at.second / weightSum, 1e-9 * (1.0 + r.score)) << mode;
      if (notAbove(r.score, reference)) continue;
      above.emplace_back(trial, mode);
      // A fit above the optimum ends at a stationary pose or near the angle singularity; a stall
      // leaves the set turned with a large torque.
      const std::pair<double, double> ft = forceAndTorque(s, mode == 1 ? 1 : 2, R, t);
      const bool stationary = ft.first < 0.01 && ft.second < 0.01;
      const bool nearSingular = mode <= 2 && std::fabs(sineOfMiddleAngle(s, R)) > 0.99;
      EXPECT_TRUE(stationary || nearSingular) << "mode " << mode << " force " << ft.first << " torque " << ft.second;
    }
  }
  EXPECT_EQ(above, knownAbove);
}

}  // namespace
}  // namespace corvin
