// Tie-break of the standard orientation: puts the coordinate plane holding the most heavy atoms at
// y = 0 and the one holding the fewest at z = 0, or else turns the heavier side of the xz plane to
// negative x. Atoms, R and the operations turn together, so the operations in the caller's frame
// (R^T M R) do not change.
#include "symmetry/operations/orientation_tiebreak.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "symmetry/operations/operation_matrices.h"
#include "symmetry/operations/operations.h"

namespace corvin {
namespace {

using namespace opmat;

// Stored column-major; B x is the ordinary product.
constexpr Mat3 kSwapXY = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // x' = y,  y' = -x, z' = z
constexpr Mat3 kSwapYZ = {1, 0, 0, 0, 0, -1, 0, 1, 0};  // x' = x,  y' = z,  z' = -y
constexpr Mat3 kSwapZX = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // x' = -z, y' = y,  z' = x
constexpr Mat3 kHalfTurnZ = diagonal(-1, -1, 1);

// The change of frame one pass decides, or nothing.
bool choosePass(int natoms, const int* types, const double* xyz, double tol, Mat3& b) {
  int nx = 0, ny = 0, nz = 0;
  // Sums of squared types: exact in a double for any realistic types, and no overflow for the
  // caller's largest ints (three squares of 2^31 leave the int64 range).
  double positive = 0.0, negative = 0.0;
  for (int i = 0; i < natoms; ++i) {
    const std::int64_t type = types[i];
    if (type <= 1) continue;  // hydrogen, dummies and negative types do not count
    const double x = xyz[3 * i], y = xyz[3 * i + 1], z = xyz[3 * i + 2];
    const bool inX = std::fabs(x) < tol, inY = std::fabs(y) < tol, inZ = std::fabs(z) < tol;
    nx += inX;
    ny += inY;
    nz += inZ;
    if (inY && std::fabs(x) > tol) {
      const double weight = inZ ? static_cast<double>(type) : static_cast<double>(type * type);
      if (x > 0)
        positive += weight;
      else if (x < 0)
        negative += weight;
    }
  }

  b = kIdentity;
  bool permuted = false;
  if (nx > ny) {
    b = product(kSwapXY, b);
    std::swap(nx, ny);
    permuted = true;
  }
  if (nz > ny) {
    b = product(kSwapYZ, b);
    nz = ny;
    permuted = true;
  }
  if (nz > nx) {
    b = product(kSwapZX, b);
    permuted = true;
  }
  if (permuted) return true;
  if (positive > negative) {
    b = kHalfTurnZ;
    return true;
  }
  return false;
}

void applyFrame(const Mat3& b, int natoms, int nops, double* xyz, double* R, double* symops) {
  for (int i = 0; i < natoms; ++i) {
    double* x = xyz + 3 * i;
    const double old[3] = {x[0], x[1], x[2]};
    for (int r = 0; r < 3; ++r) x[r] = b[r] * old[0] + b[r + 3] * old[1] + b[r + 6] * old[2];
  }
  Mat3 r{};
  std::copy(R, R + 9, r.begin());
  r = product(b, r);
  std::copy(r.begin(), r.end(), R);

  const Mat3 bt = transposed(b);
  for (int k = 0; k < nops; ++k) {
    double* place = symops + 9 * k;
    Mat3 m{};
    std::copy(place, place + 9, m.begin());
    m = product(b, m, bt);
    std::copy(m.begin(), m.end(), place);
  }
}

}  // namespace

void orient_(const int* natoms, const int* nops, const int* types, double* xyz, double* R, double* symops,
             const double* tol) {
  const int atoms = std::max(*natoms, 0);
  const int ops = std::clamp(*nops, 0, kMaxOps);
  for (int pass = 0; pass < 2; ++pass) {
    Mat3 b{};
    if (choosePass(atoms, types, xyz, *tol, b)) applyFrame(b, atoms, ops, xyz, R, symops);
  }
}

}  // namespace corvin
