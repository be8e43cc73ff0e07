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
#include "symmetry/primitives/conventions.h"
#include "symmetry/drivers/drivers.h"
#include "symmetry/search/point_group.h"
#include "corvin/symmetry.h"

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

struct Cluster {
  std::string name;
  std::vector<double> xyz;
  std::vector<int> types;
};

// Molecules whose late steps send atoms together: a rock-salt cube (Oh; its last steps find "DNH"
// beyond 48 operations, so the counts handed back are those of an earlier step), stacked hexagonal
// rings (D6h) and a random cloud (C1).
std::vector<Cluster> laddersToTheLimit() {
  std::vector<Cluster> out(3);
  out[0].name = "rock-salt cube";
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      for (int k = 0; k < 5; ++k) {
        out[0].xyz.insert(out[0].xyz.end(), {2.82 * (i - 2), 2.82 * (j - 2), 2.82 * (k - 2)});
        out[0].types.push_back((i + j + k) % 2 == 0 ? 11 : 17);
      }
    }
  }
  out[1].name = "ring stack";
  for (int r = 0; r < 16; ++r) {
    const double z = (r % 2 == 0 ? 1.0 : -1.0) * 1.7 * (r / 2 + 1), radius = 1.4 + 0.37 * (r / 2);
    for (int k = 0; k < 6; ++k) {
      const double a = 2 * 3.14159265358979323846 * k / 6;
      out[1].xyz.insert(out[1].xyz.end(), {radius * std::cos(a), radius * std::sin(a), z});
      out[1].types.push_back(6);
    }
  }
  out[2].name = "random cloud";
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  for (int i = 0; i < 200; ++i) {
    out[2].xyz.insert(out[2].xyz.end(), {coord(rng), coord(rng), coord(rng)});
    out[2].types.push_back(6 + i % 3);
  }
  return out;
}

TEST(LadderShortcuts, LaddersThatRunToTheLimit) {
  for (const Cluster& c : laddersToTheLimit()) expectSameAnswers(c.xyz, c.types, c.name);
}

// The group search that stops once it knows the group is "DNH" with n 20 (a list beyond 48 places)
// stops only where the full search names exactly that, and elsewhere answers as the full search
// does, to the bit. The ladder's tolerances on its molecules reach both: "DNH" 20 and, without the
// mirror perpendicular to the main axis, "DN " or "DND" 20.
TEST(LadderShortcuts, StopOnUnbuildableGroupOnlyWhereTheGroupIsDnh20) {
  int stopped = 0, otherOrder20 = 0;
  for (const Cluster& c : laddersToTheLimit()) {
    const int n = static_cast<int>(c.types.size()), on = 1;
    for (double x = 1e-4 * kLadderFactor; x <= kLadderLimit; x *= kLadderFactor) {
      std::vector<double> work(c.xyz.size()), quickWork(c.xyz.size());
      double R[9], quickR[9], tol = x, quickTol = x;
      char grp[3], quickGrp[3];
      int order = 0, quickOrder = 0;
      symaxs_(&n, c.types.data(), c.xyz.data(), work.data(), R, grp, &order, &tol, &on, &on, 3);
      SearchShortcuts shortcuts;
      shortcuts.stopUnbuildable = true;
      findPointGroup(&n, c.types.data(), c.xyz.data(), quickWork.data(), quickR, quickGrp, &quickOrder, &quickTol,
                     &on, &on, &shortcuts);
      const bool unbuildable = shortcuts.stoppedUnbuildable;
      const std::string what = c.name + " at " + std::to_string(x), code(grp, 3);
      if (unbuildable) {
        ++stopped;
        EXPECT_EQ(code, "DNH") << what;
        EXPECT_EQ(order, 20) << what;
        continue;
      }
      if (order == 20 && code != "DNH") ++otherOrder20;
      EXPECT_EQ(std::string(quickGrp, 3), code) << what;
      EXPECT_EQ(quickOrder, order) << what;
      EXPECT_TRUE(sameBits(quickTol, tol)) << what;
      EXPECT_EQ(0, std::memcmp(quickR, R, sizeof R)) << what;
      EXPECT_EQ(0, std::memcmp(quickWork.data(), work.data(), sizeof(double) * work.size())) << what;
    }
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(otherOrder20, 0);
}

// The best perpendicular axis looked for from the last atom back, once one of the highest order a
// candidate can have is found, is the one the scan in order finds: every answer of the group search
// is the same to the bit, on the fixtures (plain and noisy) at a few tolerances and on the
// molecules above at every tolerance of the ladder.
TEST(LadderShortcuts, BestFromTheEndAnswersAsTheScanInOrder) {
  struct Case {
    std::string name;
    std::vector<double> xyz;
    std::vector<int> types;
    std::vector<double> tolerances;
  };
  std::vector<Case> cases;
  std::vector<double> ladder;
  for (double x = 1e-4 * kLadderFactor; x <= kLadderLimit; x *= kLadderFactor) ladder.push_back(x);
  for (Cluster& c : laddersToTheLimit()) cases.push_back({c.name, c.xyz, c.types, ladder});
  // A larger cloud at the wide tolerances, where it is a spherical top with candidates of every order.
  {
    std::mt19937 cloudRng(2024);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    Case cloud{"random cloud of 1000", {}, {}, {}};
    for (int i = 0; i < 1000; ++i) {
      cloud.xyz.insert(cloud.xyz.end(), {coord(cloudRng), coord(cloudRng), coord(cloudRng)});
      cloud.types.push_back(6 + i % 3);
    }
    for (const double x : ladder) {
      if (x > 0.6) cloud.tolerances.push_back(x);
    }
    cases.push_back(cloud);
  }
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
  for (const test::Molecule& ideal : test::allMolecules()) {
    test::Molecule m = test::placedGenerally(ideal);
    const std::vector<double> some = {1e-4, 0.01, 0.1, 0.3, 0.6, 0.9};
    cases.push_back({m.name, m.xyz, m.types, some});
    for (double& x : m.xyz) x += noise(rng);
    cases.push_back({m.name + " with noise", m.xyz, m.types, some});
  }
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.types.size()), on = 1;
    for (const double x : c.tolerances) {
      std::vector<double> work[2] = {std::vector<double>(c.xyz.size()), std::vector<double>(c.xyz.size())};
      double R[2][9], tol[2] = {x, x};
      char grp[2][3];
      int order[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        SearchShortcuts shortcuts;
        shortcuts.bestFromTheEnd = k == 0;
        findPointGroup(&n, c.types.data(), c.xyz.data(), work[k].data(), R[k], grp[k], &order[k], &tol[k], &on, &on,
                       &shortcuts);
      }
      const std::string what = c.name + " at " + std::to_string(x);
      EXPECT_EQ(std::string(grp[0], 3), std::string(grp[1], 3)) << what;
      EXPECT_EQ(order[0], order[1]) << what;
      EXPECT_TRUE(sameBits(tol[0], tol[1])) << what;
      EXPECT_EQ(0, std::memcmp(R[0], R[1], sizeof R[0])) << what;
      EXPECT_EQ(0, std::memcmp(work[0].data(), work[1].data(), sizeof(double) * work[0].size())) << what;
    }
  }
}

}  // namespace
}  // namespace corvin
