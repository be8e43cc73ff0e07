// The result transform takes the moving frame's cosines and sines from its orientation and puts each
// turn in front with a product that skips only the turn's exact ones: every element must keep the
// bits of the plain composition, nine turns built from their angles and nine full products.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "align/anchor_frame.h"
#include "align/result_transform.h"
#include "align/rigid_transforms.h"
#include "corvin/pharm.h"
#include "support/random_points.h"
#include "support/same_bits.h"

namespace corvin {
namespace {

void putTurn(RotxMatrix& rot, double angle, int axis) {
  RotxMatrix turn;
  rotMat4(turn, angle, axis);
  mulMat4(rot, turn);
}

RotxMatrix plainComposition(const SuperRResult& ref, bool refOriented, const SuperRResult& mov) {
  RotxMatrix rot;
  rotMat4(rot, 0.0, 0);
  if (refOriented) {
    translateMat4(rot, -ref.frameShift[0], -ref.frameShift[1], -ref.frameShift[2]);
    putTurn(rot, -ref.frameAngles[2], kAxisZ);
    putTurn(rot, -ref.frameAngles[1], kAxisY);
    putTurn(rot, -ref.frameAngles[0], kAxisX);
  }
  translateMat4(rot, mov.shift[0], mov.shift[1], mov.shift[2]);
  for (int k = 0; k < 3; ++k) putTurn(rot, mov.angles[k], kAxisX + k);
  for (int k = 0; k < 3; ++k) putTurn(rot, mov.frameAngles[k], kAxisX + k);
  translateMat4(rot, mov.frameShift[0], mov.frameShift[1], mov.frameShift[2]);
  return rot;
}

// Both frames come from orienting drawn sets of one to six points (special coordinates now and
// then), the minimiser's motion is drawn the same way.
TEST(ResultTransform, EveryElementAsThePlainComposition) {
  test::Draws draws(991);
  for (int trial = 0; trial < 3000; ++trial) {
    const double special = trial % 5 == 0 ? 0.6 : 0.05;
    SuperRResult ref{}, mov{};
    FrameTurns turns;
    for (SuperRResult* r : {&ref, &mov}) {
      const int n = 1 + draws.index(6);
      std::vector<double> xyz(3 * static_cast<std::size_t>(n));
      for (double& v : xyz) v = test::mixedValue(draws, special, 4.0);
      turns = orientPoints(xyz.data(), xyz.data(), n, draws.index(n), draws.index(n), draws.index(n),
                           &r->frameShift[0]);
    }
    for (int k = 0; k < 3; ++k) {
      mov.angles[k] = test::mixedValue(draws, special, 3.2);
      mov.shift[k] = test::mixedValue(draws, special, 2.0);
    }
    for (bool refOriented : {true, false}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << (refOriented ? " reoriented" : " as it stands"));
      const RotxMatrix want = plainComposition(ref, refOriented, mov);
      RotxMatrix got;
      composeTransform(ref, refOriented, mov, turns, nullptr, got);
      ASSERT_TRUE(test::sameBits(got.m, want.m, 16));
      // The motion's cosines and sines handed in, as the minimiser's evaluation takes them.
      double motionTurns[6];
      for (int k = 0; k < 3; ++k) motionTurns[2 * k] = std::cos(mov.angles[k]), motionTurns[2 * k + 1] = std::sin(mov.angles[k]);
      composeTransform(ref, refOriented, mov, turns, motionTurns, got);
      ASSERT_TRUE(test::sameBits(got.m, want.m, 16));
    }
  }
}

}  // namespace
}  // namespace corvin
