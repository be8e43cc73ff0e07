// The ladder gives up on a step before the last once its list cannot be a group; every answer of
// symsearch_ (result, groups, counts, coordinates, deviations, messages, the tolerance it leaves)
// must be what computing every step in full gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/molecules.h"
#include "symmetry/conventions.h"
#include "symmetry/drivers.h"

namespace corvin {
namespace {

struct Answers {
  int result = -1;
  char grp[4] = "???", grpA[4] = "???";
  int nops = -1, nuniq = -1, ndof = -1, nopsA = -1, nuniqA = -1, ndofA = -1;
  double rms = -1, dev = -1;
  std::vector<double> xyzA;
  std::string messages;
  double tolerance = -1;  // symtol as the search leaves it
};

Answers search(bool fullSteps, const std::vector<double>& xyz, const std::vector<int>& types) {
  Answers a;
  const int n = static_cast<int>(types.size());
  a.xyzA.assign(xyz.size(), -7.0);
  test::CaptureOutput capture;
  symtolRef() = 0.5;
  a.result = searchSymmetry(fullSteps, n, types.data(), xyz.data(), a.grp, &a.nops, &a.nuniq, &a.ndof,
                            a.xyzA.data(), a.grpA, &a.nopsA, &a.nuniqA, &a.ndofA, &a.rms, &a.dev);
  a.tolerance = symtolRef();
  a.messages = capture.text();
  return a;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameAnswers(const std::vector<double>& xyz, const std::vector<int>& types, const std::string& name) {
  const Answers full = search(true, xyz, types);
  const Answers quick = search(false, xyz, types);
  EXPECT_EQ(quick.result, full.result) << name;
  EXPECT_STREQ(quick.grp, full.grp) << name;
  EXPECT_EQ(std::string(quick.grpA, 3), std::string(full.grpA, 3)) << name;
  EXPECT_EQ(quick.nops, full.nops) << name;
  EXPECT_EQ(quick.nuniq, full.nuniq) << name;
  EXPECT_EQ(quick.ndof, full.ndof) << name;
  EXPECT_EQ(quick.nopsA, full.nopsA) << name;
  EXPECT_EQ(quick.nuniqA, full.nuniqA) << name;
  EXPECT_EQ(quick.ndofA, full.ndofA) << name;
  EXPECT_TRUE(sameBits(quick.rms, full.rms)) << name;
  EXPECT_TRUE(sameBits(quick.dev, full.dev)) << name;
  EXPECT_TRUE(sameBits(quick.tolerance, full.tolerance)) << name;
  EXPECT_EQ(quick.messages, full.messages) << name;
  ASSERT_EQ(quick.xyzA.size(), full.xyzA.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < full.xyzA.size(); ++i) differing += sameBits(quick.xyzA[i], full.xyzA[i]) ? 0 : 1;
  EXPECT_EQ(differing, 0u) << name;
}

TEST(LadderShortcuts, FixturesPlainAndNoisy) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
  for (const test::Molecule& ideal : test::allMolecules()) {
    test::Molecule m = test::placedGenerally(ideal);
    expectSameAnswers(m.xyz, m.types, m.name);
    for (double& x : m.xyz) x += noise(rng);
    expectSameAnswers(m.xyz, m.types, m.name + " with noise");
  }
}

// Molecules whose late steps send atoms together: a rock-salt cube (Oh; its last steps find "DNH"
// beyond 48 operations, so the counts handed back are those of an earlier step), stacked hexagonal
// rings (D6h) and a random cloud (C1).
TEST(LadderShortcuts, LaddersThatRunToTheLimit) {
  std::vector<double> cube;
  std::vector<int> cubeTypes;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      for (int k = 0; k < 5; ++k) {
        cube.insert(cube.end(), {2.82 * (i - 2), 2.82 * (j - 2), 2.82 * (k - 2)});
        cubeTypes.push_back((i + j + k) % 2 == 0 ? 11 : 17);
      }
    }
  }
  expectSameAnswers(cube, cubeTypes, "rock-salt cube");

  std::vector<double> rings;
  for (int r = 0; r < 16; ++r) {
    const double z = (r % 2 == 0 ? 1.0 : -1.0) * 1.7 * (r / 2 + 1), radius = 1.4 + 0.37 * (r / 2);
    for (int k = 0; k < 6; ++k) {
      const double a = 2 * 3.14159265358979323846 * k / 6;
      rings.insert(rings.end(), {radius * std::cos(a), radius * std::sin(a), z});
    }
  }
  expectSameAnswers(rings, std::vector<int>(rings.size() / 3, 6), "ring stack");

  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  std::vector<double> cloud;
  std::vector<int> cloudTypes;
  for (int i = 0; i < 200; ++i) {
    cloud.insert(cloud.end(), {coord(rng), coord(rng), coord(rng)});
    cloudTypes.push_back(6 + i % 3);
  }
  expectSameAnswers(cloud, cloudTypes, "random cloud");
}

}  // namespace
}  // namespace corvin
