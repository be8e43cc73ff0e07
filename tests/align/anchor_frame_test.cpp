// Anchor frames are put in one pass over the points, shifted and turned at once, four or two points
// at a time, reading from one array and writing to another: every coordinate and frame bit must stay as
// the stepwise form (clear the frame, shift every point, read the angles from the shifted anchors,
// turn every point) leaves it, for non-finite coordinates and signed zeros as well; a frame that
// lies among the points is still written between the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "align/anchor_frame.h"
#include "corvin/pharm.h"
#include "support/random_points.h"
#include "support/same_bits.h"

namespace corvin {
namespace {

using test::Draws;
using test::sameBits;

// The stepwise orientation, kept here as the reference.
void stepwiseOrient(double* xyz, int n, int origin, int axis, int plane, double* frame) {
  for (int i = 0; i < 6; ++i) frame[i] = 0.0;
  const auto inRange = [n](int index) { return index >= 0 && index < n; };
  if (xyz == nullptr || !inRange(origin) || (n >= 2 && !inRange(axis)) || (n >= 3 && !inRange(plane))) return;
  const double sx = -xyz[3 * origin], sy = -xyz[3 * origin + 1], sz = -xyz[3 * origin + 2];
  frame[0] = sx, frame[1] = sy, frame[2] = sz;
  for (int i = 0; i < n; ++i) {
    xyz[3 * i] += sx;
    xyz[3 * i + 1] += sy;
    xyz[3 * i + 2] += sz;
  }
  if (n < 2) return;
  const double* a = xyz + 3 * axis;
  const double phi = -std::atan2(a[1], a[0]);
  const double theta = std::atan2(a[2], std::sqrt(a[0] * a[0] + a[1] * a[1]));
  frame[5] = phi;
  frame[4] = theta;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double ct = std::cos(theta), st = std::sin(theta);
  double psi = 0.0;
  if (n >= 3) {
    const double* b = xyz + 3 * plane;
    const double yb = sp * b[0] + cp * b[1];
    const double zb = -st * cp * b[0] + st * sp * b[1] + ct * b[2];
    psi = -std::atan2(zb, yb);
    frame[3] = psi;
  }
  const double cs = std::cos(psi), ss = std::sin(psi);
  for (int i = 0; i < n; ++i) {
    double* p = xyz + 3 * i;
    const double x1 = cp * p[0] - sp * p[1];
    const double y1 = sp * p[0] + cp * p[1];
    const double z1 = p[2];
    const double x2 = ct * x1 + st * z1;
    const double y2 = y1;
    const double z2 = -st * x1 + ct * z1;
    p[0] = x2;
    p[1] = cs * y2 - ss * z2;
    p[2] = ss * y2 + cs * z2;
  }
}

struct Draw {
  std::vector<double> xyz;
  int n, origin, axis, plane;
};

// n points whose coordinates are special values with probability `special`; anchor indices may
// repeat (an axis point on the origin point, a plane point on the axis).
Draw drawSet(Draws& draws, int n, double special) {
  Draw d{std::vector<double>(3 * static_cast<std::size_t>(n)), n, draws.index(n), draws.index(n), draws.index(n)};
  for (double& v : d.xyz) v = test::mixedValue(draws, special, 5.0);
  return d;
}

::testing::AssertionResult sameOrientation(const Draw& d, const double* frame, const double* xyz,
                                           const double* wantFrame, const std::vector<double>& want) {
  if (!sameBits(frame, wantFrame, 6)) return ::testing::AssertionFailure() << "frame differs";
  for (int i = 0; i < 3 * d.n; ++i)
    if (!sameBits(xyz[i], want[i]))
      return ::testing::AssertionFailure() << "coordinate " << i << ": " << xyz[i] << " against " << want[i];
  return ::testing::AssertionSuccess();
}

TEST(AnchorFrame, OnePassLeavesTheStepwiseBitsInPlaceAndIntoAnotherArray) {
  Draws draws(20261229);
  for (int trial = 0; trial < 4000; ++trial) {
    // Sets of one to three points, where the frame's partial cases live, come often; a quarter of the
    // sets is made of special values alone.
    const int n = trial % 3 == 0 ? 1 + draws.index(3) : 1 + draws.index(9);
    const double special = trial % 4 == 0 ? 1.0 : 0.2;
    const Draw d = drawSet(draws, n, special);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n << " anchors " << d.origin << " " << d.axis
                                    << " " << d.plane);
    std::vector<double> want = d.xyz;
    double wantFrame[6];
    stepwiseOrient(want.data(), n, d.origin, d.axis, d.plane, wantFrame);

    std::vector<double> inPlace = d.xyz;
    double frame[6] = {7, 7, 7, 7, 7, 7};
    orientMol(inPlace.data(), n, d.origin, d.axis, d.plane, frame);
    ASSERT_TRUE(sameOrientation(d, frame, inPlace.data(), wantFrame, want));

    FrameTurns turns;
    for (Lanes width : {Lanes::kWidest, Lanes::kTwo}) {
      SCOPED_TRACE(width == Lanes::kTwo ? "two at a time" : "widest");
      std::vector<double> to(d.xyz.size(), 7.0);
      turns = orientPoints(d.xyz.data(), to.data(), n, d.origin, d.axis, d.plane, frame, width);
      ASSERT_TRUE(sameOrientation(d, frame, to.data(), wantFrame, want));
      std::vector<double> same = d.xyz;
      orientPoints(same.data(), same.data(), n, d.origin, d.axis, d.plane, frame, width);
      ASSERT_TRUE(sameOrientation(d, frame, same.data(), wantFrame, want));
    }

    // The turns handed on are the cosines and sines of the recorded angles, bit for bit.
    const double fromAngles[6] = {std::cos(frame[3]), std::sin(frame[3]), std::cos(frame[4]),
                                  std::sin(frame[4]), std::cos(frame[5]), std::sin(frame[5])};
    const double handed[6] = {turns.cosPsi, turns.sinPsi, turns.cosTheta, turns.sinTheta, turns.cosPhi, turns.sinPhi};
    ASSERT_TRUE(sameBits(handed, fromAngles, 6));
  }
}

// A frame among the points (at every offset where it overlaps them) is written where the stepwise
// form writes it, and the points read after each write see it.
TEST(AnchorFrame, FrameAmongThePointsIsWrittenBetweenTheSteps) {
  Draws draws(77);
  for (int n = 1; n <= 5; ++n) {
    for (int trial = 0; trial < 20; ++trial) {
      const Draw d = drawSet(draws, n, trial % 5 == 0 ? 0.5 : 0.0);
      for (int offset = -5; offset < 3 * n; ++offset) {
        SCOPED_TRACE(testing::Message() << "n " << n << " trial " << trial << " frame at " << offset);
        std::vector<double> buffer(6 + d.xyz.size() + 6, 3.25);
        std::copy(d.xyz.begin(), d.xyz.end(), buffer.begin() + 6);
        std::vector<double> want = buffer;
        stepwiseOrient(want.data() + 6, n, d.origin, d.axis, d.plane, want.data() + 6 + offset);
        orientMol(buffer.data() + 6, n, d.origin, d.axis, d.plane, buffer.data() + 6 + offset);
        ASSERT_TRUE(sameBits(buffer.data(), want.data(), static_cast<int>(buffer.size())));
      }
    }
  }
}

// Where orientMol leaves the points alone (an index that would be read lies outside the set), the
// target array receives them as they are and the frame is six zeros.
TEST(AnchorFrame, RefusedIndicesCopyThePointsIntoTheTarget) {
  const std::vector<double> from{1, -0.0, 3, 4, 5, 6, 7, 8, 9};
  const int cases[][4] = {{3, 3, 1, 2}, {3, 0, 1, 3}, {2, 0, -1, 9}, {1, 1, 0, 0}};
  for (const auto& c : cases) {
    std::vector<double> to(9, 2.5);
    double frame[6] = {9, 9, 9, 9, 9, 9};
    orientPoints(from.data(), to.data(), c[0], c[1], c[2], c[3], frame);
    EXPECT_TRUE(sameBits(to.data(), from.data(), 3 * c[0]));
    for (std::size_t i = 3 * static_cast<std::size_t>(c[0]); i < to.size(); ++i) EXPECT_EQ(to[i], 2.5);
    for (double v : frame) EXPECT_EQ(v, 0.0);
  }
}

}  // namespace
}  // namespace corvin
