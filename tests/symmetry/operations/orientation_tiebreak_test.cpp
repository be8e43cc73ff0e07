// The orientation tie-break: which axes it permutes or turns for small molecules, and that the
// operations follow so that in the caller's frame (R^T M R) nothing changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symmetry/operations/operation_list_fixture.h"

namespace corvin::test::oplist {
namespace {

constexpr double kTol = 1e-4;

struct Case {
  std::string what;
  std::vector<int> types;
  std::vector<double> xyz;
  std::vector<double> expected;  // coordinates after both passes
  Mat3 R;                        // expected R, starting from the identity
};

// Stored column-major. (x, y, z) -> (-z, y, x), (x, z, -y), (-x, -y, z) and a composite.
const Mat3 kOntoYZ = {0, 0, 1, 0, 1, 0, -1, 0, 0};
const Mat3 kOntoXZ = {1, 0, 0, 0, 0, -1, 0, 1, 0};
const Mat3 kHalfTurnZ = {-1, 0, 0, 0, -1, 0, 0, 0, 1};

std::vector<Case> cases() {
  return {
      // Formaldehyde in the xy plane, C=O along +x: planes x = 0 (1 heavy atom), y = 0 and z = 0
      // (2 each). z = 0 holds more than x = 0: the molecule goes to the yz plane, O on +z.
      {"planar in xy, C=O along x",
       {6, 8, 1, 1},
       {0, 0, 0, 1.2, 0, 0, -0.6, 0.9, 0, -0.6, -0.9, 0},
       {0, 0, 0, 0, 0, 1.2, 0, 0.9, -0.6, 0, -0.9, -0.6},
       kOntoYZ},
      {"oxygen and carbon on x", {8, 6}, {0.5, 0, 0, 1.7, 0, 0}, {0, 0, 0.5, 0, 0, 1.7}, kOntoYZ},
      // Only z = 0 holds two heavy atoms: it becomes y = 0, and the second pass turns the oxygen,
      // now on the +x side off the xy plane, to negative x.
      {"planar in xy, oxygen off the axes",
       {6, 8},
       {0, 0, 0, 1.2, 0.5, 0},
       {0, 0, 0, -1.2, 0, -0.5},
       gk::multiply(kHalfTurnZ, kOntoXZ)},
      // Counts already in order (x = 0: 1, y = 0: 2, z = 0: 1); the oxygen on +x is turned to -x.
      {"oxygen on +x", {6, 8}, {0, 0, 1, 1.1, 0, 0}, {0, 0, 1, -1.1, 0, 0}, kHalfTurnZ},
      {"equal weights on both sides",
       {6, 8, 8},
       {0, 0, 1, 1.1, 0, 0.5, -1.1, 0, 0.5},
       {0, 0, 1, 1.1, 0, 0.5, -1.1, 0, 0.5},
       gk::identity3()},
      // Hydrogens in the planes do not count; heavy atoms off every plane leave all as it is.
      {"heavy atoms off the planes",
       {6, 8, 1, 1},
       {0.3, 0.4, 0.5, -0.7, 0.2, 0.9, 1, 0, 0, 0, 0, 1},
       {0.3, 0.4, 0.5, -0.7, 0.2, 0.9, 1, 0, 0, 0, 0, 1},
       gk::identity3()},
  };
}

TEST(OrientationTieBreak, PermutesOrTurnsTheAxes) {
  // Operations about the axes the test can recognise afterwards: E, the half turn about x, the
  // quarter turn about z, sigma(xz).
  const std::vector<Mat3> ops = {gk::identity3(), gk::rotation({1, 0, 0}, kPi),
                                 transpose(gk::rotation({0, 0, 1}, kPi / 2)), gk::reflection({0, 1, 0})};
  for (const Case& c : cases()) {
    std::vector<double> xyz = c.xyz;
    Mat3 R = gk::identity3();
    std::vector<double> symops(9 * kMaxOps, -7.0);
    for (std::size_t k = 0; k < ops.size(); ++k)
      for (std::size_t i = 0; i < 9; ++i) symops[9 * k + i] = ops[k][i];
    const int natoms = static_cast<int>(c.types.size()), nops = static_cast<int>(ops.size());
    orient_(&natoms, &nops, c.types.data(), xyz.data(), R.data(), symops.data(), &kTol);

    for (std::size_t i = 0; i < xyz.size(); ++i)
      EXPECT_NEAR(xyz[i], c.expected[i], 1e-12) << c.what << " " << i;
    EXPECT_TRUE(same(R, c.R, 0)) << c.what;
    // R^T M R is the same operation as before, each at its place; the places after nops stay.
    for (std::size_t k = 0; k < ops.size(); ++k) {
      Mat3 m{};
      for (std::size_t i = 0; i < 9; ++i) m[i] = symops[9 * k + i];
      EXPECT_TRUE(same(gk::multiply(transpose(R), gk::multiply(m, R)), ops[k], 1e-15))
          << c.what << " operation " << k + 1;
    }
    for (std::size_t i = 9 * ops.size(); i < symops.size(); ++i) ASSERT_EQ(symops[i], -7.0);
  }
}

TEST(OrientationTieBreak, HalfTurnAboutXBecomesTheHalfTurnAboutZ) {
  // Formaldehyde turned from the xy plane into the yz plane: its half turn about the C=O axis
  // (x before) is the half turn about z afterwards.
  const Case c = cases()[0];
  std::vector<double> xyz = c.xyz;
  Mat3 R = gk::identity3();
  Mat3 halfTurn = gk::rotation({1, 0, 0}, kPi);
  const int natoms = 4, nops = 1;
  orient_(&natoms, &nops, c.types.data(), xyz.data(), R.data(), halfTurn.data(), &kTol);
  EXPECT_TRUE(same(halfTurn, gk::rotation({0, 0, 1}, kPi), 1e-15));
}

}  // namespace
}  // namespace corvin::test::oplist
