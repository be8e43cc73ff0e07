#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "align/alignment.h"
#include "align/alignment_fixtures.h"
#include "corvin/pharm.h"
#include "support/capture.h"
#include "support/linalg.h"

namespace corvin {
namespace {

using test::AlignResult;
using test::ArrayCall;
using test::Motion;
using test::Vec3;

void expectProperRotation(const AlignResult& r) {
  EXPECT_LT(test::orthonormalityError(r.rot.data()), 1e-12);
  EXPECT_NEAR(test::det3(test::rotationOf(r.rot.data())), 1.0, 1e-12);
  EXPECT_EQ(r.rot[3], 0.0);
  EXPECT_EQ(r.rot[7], 0.0);
  EXPECT_EQ(r.rot[11], 0.0);
  EXPECT_EQ(r.rot[15], 1.0);
}

void expectLandsOn(const std::vector<Vec3>& got, const std::vector<Vec3>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], tol) << "centre " << i << " axis " << k;
}

// The saturating and quadratic objectives of one pose, computed here from the transform.
struct Objectives {
  double quadratic = 0.0, saturating = 0.0;
  int matched = 0;
};

Objectives objectivesAt(const AlignResult& r, const std::vector<Vec3>& ref, const std::vector<Vec3>& mov,
                        const std::vector<double>& rad, const std::vector<double>& weight) {
  Objectives o;
  const std::vector<Vec3> moved = r.moved(mov);
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const double d = test::distance(ref[i], moved[i]);
    const double dd = d * d, u = (0.6 * rad[i]) * (0.6 * rad[i]);
    o.quadratic += weight[i] * dd / u;
    o.saturating += weight[i] * (dd <= u ? dd / (3 * u) : 1 - u / dd + u * u / (3 * dd * dd));
    o.matched += dd <= 3 * u ? 1 : 0;
  }
  return o;
}

// Every fit mode, through both entries and with the reference re-oriented, recovers a known motion of
// the whole set exactly: both sets put on the same anchors coincide, so the minimiser stops at once.
TEST(AlignCoords, CongruentSetsRecoverTheMotionInEveryFitMode) {
  const std::vector<Vec3> mov = test::chiralSet();
  const Motion motion = test::generalMotion();
  const std::vector<Vec3> ref = motion(mov);
  const std::array<double, 16> want = motion.rotx();
  for (int fitMode = 1; fitMode <= 6; ++fitMode) {
    SCOPED_TRACE("fit mode " + std::to_string(fitMode));
    std::vector<AlignCenter> recs = test::records(ref, mov);
    recs[0].type = recs[1].type = 1;  // must-match centres for modes 4 and 5

    ArrayCall call(ref, mov, 1.0);
    call.type[0] = call.type[1] = 1;
    call.nMust = 2;
    call.lastMust = 1;

    for (const AlignResult& r : {test::alignRecords(recs, fitMode), call.run(fitMode, 1)}) {
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.nMatched, 8);
      EXPECT_LT(std::fabs(r.score), 1e-20);
      EXPECT_LT(std::fabs(r.score2), 1e-20);
      for (int e = 0; e < 16; ++e) EXPECT_NEAR(r.rot[e], want[e], 1e-10) << "element " << e;
      expectProperRotation(r);
      expectLandsOn(r.moved(mov), ref, 1e-10);
    }
  }
}

// Sets of one and two centres have too few points for a full frame; the fit still places them.
TEST(AlignCoords, OneAndTwoCentresAreSuperposed) {
  const Motion motion = test::generalMotion();
  for (std::size_t n : {1u, 2u}) {
    SCOPED_TRACE("n " + std::to_string(n));
    const std::vector<Vec3> all = test::chiralSet();
    const std::vector<Vec3> mov(all.begin() + 1, all.begin() + 1 + n);
    const std::vector<Vec3> ref = motion(mov);
    for (int mode : {1, 3}) {
      const AlignResult r = test::alignRecords(test::records(ref, mov), mode);
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.nMatched, static_cast<int>(n));
      expectProperRotation(r);
      expectLandsOn(r.moved(mov), ref, 1e-10);
    }
  }
}

// Scores, second scores and matched counts are those of the returned pose, computed here: the
// quadratic value first in fit mode 1, the saturating one (divided by the weight sum) first from 2 on.
TEST(AlignCoords, ScoresAreTheObjectivesOfTheReturnedPose) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.35, 0.35);
  const std::vector<Vec3> mov = test::chiralSet();
  std::vector<Vec3> ref = test::generalMotion()(mov);
  for (Vec3& p : ref)
    for (double& x : p) x += noise(rng);
  ref[5][0] += 2.5;  // one centre far from its partner
  std::vector<AlignCenter> recs = test::records(ref, mov);
  recs[2].ian = 1;   // hydrogen: radius 1.2, weight 0.5
  recs[3].ian = 8;   // oxygen: radius 1.52
  recs[4].rad = 1.1; // own radius
  recs[6].weight = 2.0;
  const std::vector<double> rad = {1.92, 1.92, 1.2, 1.52, 1.1, 1.92, 1.92, 1.92};
  const std::vector<double> weight = {1, 1, 0.5, 1, 1, 1, 2, 1};
  const double weightSum = 8.5;

  for (int mode : {1, 2, 3, -2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const AlignResult r = test::alignRecords(recs, mode);
    ASSERT_EQ(r.code, 0);
    expectProperRotation(r);
    const Objectives o = objectivesAt(r, ref, mov, rad, weight);
    if (mode == 1) {
      EXPECT_NEAR(r.score, o.quadratic, 1e-9);
      EXPECT_NEAR(r.score2, o.saturating, 1e-9);
    } else {
      EXPECT_NEAR(r.score, o.saturating / weightSum, 1e-9);
      EXPECT_NEAR(r.score2, o.quadratic, 1e-9);
    }
    EXPECT_EQ(r.nMatched, o.matched);
  }
}

// With equal radii and weights the quadratic objective is the least-squares distance, so fit mode 1
// must find the same motion as an independent quaternion solution of the rigid fit.
TEST(AlignCoords, QuadraticFitAgreesWithAnIndependentLeastSquaresFit) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-0.25, 0.25);
  const std::vector<Vec3> mov = test::chiralSet();
  const Motion motion = test::generalMotion();
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<Vec3> ref = motion(mov);
    for (Vec3& p : ref)
      for (double& x : p) x += noise(rng);
    const test::RigidFit lsq = test::weightedKabsch(ref, mov, std::vector<double>(8, 1.0));
    const std::array<double, 16> want = Motion{lsq.rotation, lsq.translation}.rotx();

    const AlignResult r = test::alignRecords(test::records(ref, mov, 6, 1.5), 1);
    ASSERT_EQ(r.code, 0);
    expectProperRotation(r);
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(r.rot[e], want[e], 1e-6) << "element " << e;
    const std::vector<Vec3> moved = r.moved(mov);
    EXPECT_NEAR(test::rmsd(moved, ref), test::rmsd(Motion{lsq.rotation, lsq.translation}(mov), ref), 1e-9);
    double sum = 0.0;
    for (std::size_t i = 0; i < ref.size(); ++i) sum += std::pow(test::distance(ref[i], moved[i]), 2);
    // The quadratic value is the sum of squared distances over u = (0.6 r)^2.
    EXPECT_NEAR(r.score, sum / (0.9 * 0.9), 1e-9);
  }
}

// A chiral set and its mirror image are not superposable: no proper motion brings the residual
// near zero, and the fit does not beat the least-squares optimum over proper rotations.
TEST(AlignCoords, ChiralSetCannotBeFittedOntoItsMirrorImage) {
  const std::vector<Vec3> ref = test::chiralSet();
  std::vector<Vec3> mirror = test::generalMotion()(ref);
  for (Vec3& p : mirror) p[0] = -p[0];
  const test::RigidFit lsq = test::weightedKabsch(ref, mirror, std::vector<double>(8, 1.0));
  const double best = test::rmsd(Motion{lsq.rotation, lsq.translation}(mirror), ref);
  ASSERT_GT(best, 0.3);
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const AlignResult r = test::alignRecords(test::records(ref, mirror, 6, 1.5), mode);
    expectProperRotation(r);
    EXPECT_GE(test::rmsd(r.moved(mirror), ref), best - 1e-9);
    EXPECT_LT(r.nMatched, 8);
  }
}

// A negative mode takes the reference set as it stands: only the moving set is put on its anchors
// and the minimiser must supply the rest of the motion.
TEST(AlignCoords, ReferenceTakenAsItStandsIsReachedByTheMinimiser) {
  const std::vector<Vec3> mov = test::chiralSet();
  // The moving set in its own anchor frame (centre 0 at the origin, 1 on +x, 2 in the xy plane), then
  // a small known motion: the reference the minimiser has to find from there.
  std::vector<double> anchored = test::flat(mov);
  double frame[6];
  orientMol(anchored.data(), 8, 0, 1, 2, frame);
  std::vector<Vec3> inFrame;
  for (int i = 0; i < 8; ++i) inFrame.push_back({anchored[3 * i], anchored[3 * i + 1], anchored[3 * i + 2]});
  const Motion small{test::turn({0.3, -1.0, 0.6}, 0.12), {0.2, -0.1, 0.15}};
  const std::vector<Vec3> ref = small(inFrame);
  for (int mode : {-1, -2, -3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const AlignResult r = test::alignRecords(test::records(ref, mov), mode);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.nMatched, 8);
    expectProperRotation(r);
    expectLandsOn(r.moved(mov), ref, 1e-4);
  }
}

// Fit mode 0 only puts the moving set on its anchors 0, 1, 2: the transform takes centre 0 to the
// origin, centre 1 onto +x and centre 2 into the xy plane (y > 0), whatever the reorient flag says.
// The moving set is left in that frame and work2 keeps it as given.
TEST(AlignCoords, FitModeZeroOnlyOrientsTheMovingSet) {
  const std::vector<Vec3> mov = test::generalMotion()(test::chiralSet());
  const std::vector<Vec3> ref = test::chiralSet();
  ArrayCall call(ref, mov, 1.0);
  const AlignResult r = call.run(0, 1);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.score, 0.0);
  expectProperRotation(r);
  const std::vector<Vec3> moved = r.moved(mov);
  EXPECT_NEAR(test::distance(moved[0], {0, 0, 0}), 0.0, 1e-12);
  EXPECT_NEAR(moved[1][0], test::distance(mov[0], mov[1]), 1e-12);
  EXPECT_NEAR(moved[1][1], 0.0, 1e-12);
  EXPECT_NEAR(moved[1][2], 0.0, 1e-12);
  EXPECT_GT(moved[2][1], 0.0);
  EXPECT_NEAR(moved[2][2], 0.0, 1e-12);
  for (std::size_t i = 0; i < mov.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(call.xyz2[3 * i + k], moved[i][k], 1e-12);
      EXPECT_EQ(call.work2[3 * i + k], mov[i][k]);
    }
  // Distances are unchanged by the move, so the matched count compares the frame with ref.
  int matched = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) matched += test::distance(moved[i], ref[i]) <= std::sqrt(3.0) * 0.6;
  EXPECT_EQ(r.nMatched, matched);
}

}  // namespace
}  // namespace corvin
