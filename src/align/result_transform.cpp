#include "align/result_transform.h"

#include <cmath>

#include "align/rigid_transforms.h"

namespace corvin {

namespace {

// Puts a turn about one axis in front of rot, so that it acts first.
void putRotation(RotxMatrix& rot, double angle, int axis) { turnFirst(rot, std::cos(angle), std::sin(angle), axis); }

}  // namespace

// Each matrix is put in front, so the one put last acts first. The turns into the moving frame take
// the cosines and sines its orientation computed for the same angles (not negated ones: cos(-x) is
// not taken for cos(x)).
void composeTransform(const SuperRResult& ref, bool refOriented, const SuperRResult& mov, const FrameTurns& movTurns,
                      const double* motionTurns, RotxMatrix& rot) {
  setIdentity(rot);
  if (refOriented) {
    translateMat4(rot, -ref.frameShift[0], -ref.frameShift[1], -ref.frameShift[2]);
    putRotation(rot, -ref.frameAngles[2], kAxisZ);
    putRotation(rot, -ref.frameAngles[1], kAxisY);
    putRotation(rot, -ref.frameAngles[0], kAxisX);
  }
  translateMat4(rot, mov.shift[0], mov.shift[1], mov.shift[2]);
  const int axes[3] = {kAxisX, kAxisY, kAxisZ};
  for (int k = 0; k < 3; ++k) {
    if (motionTurns != nullptr) {
      turnFirst(rot, motionTurns[2 * k], motionTurns[2 * k + 1], axes[k]);
    } else {
      putRotation(rot, mov.angles[k], axes[k]);
    }
  }
  turnFirst(rot, movTurns.cosPsi, movTurns.sinPsi, kAxisX);
  turnFirst(rot, movTurns.cosTheta, movTurns.sinTheta, kAxisY);
  turnFirst(rot, movTurns.cosPhi, movTurns.sinPhi, kAxisZ);
  translateMat4(rot, mov.frameShift[0], mov.frameShift[1], mov.frameShift[2]);
}

}  // namespace corvin
