// Allocations refused one at a time: the call neither crashes nor leaks (the sanitizer build checks
// that), and it answers as without the failure or refuses as documented. The symmetry fast paths
// (partner index, k-d tree, kept verdicts and permutations) only ever save work, so a failure in
// any of them must leave the answer unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "clusters.h"
#include "corvin/pharm.h"
#include "corvin/symmetry.h"
#include "support/heap_hooks.h"
#include "support/capture.h"
#include "support/molecules.h"
#include "support/pharm_fixtures.h"
#include "support/symsearch_outputs.h"

namespace corvin {
namespace {

bench::Cluster turnedGenerally(const bench::Cluster& c) {
  test::Molecule m;
  m.xyz = c.xyz;
  m.types = c.types;
  bench::Cluster turned = c;
  turned.xyz = test::placedGenerally(m).xyz;
  return turned;
}

// A ring stack with one atom moved: its exact group is low and the ladder climbs to the stack's.
bench::Cluster noisyRingStack(int rings) {
  bench::Cluster c = bench::ringStack(rings);
  c.xyz[0] += 0.004;
  return c;
}

using Search = test::SymsearchOutputs;

void symsearch(const bench::Cluster& c, Search& s) { test::symsearchInto(c.atoms(), c.types.data(), c.xyz.data(), s); }

struct SweepCase {
  const char* name;
  bench::Cluster (*make)();
  long stride;  // every allocation, or every stride-th where a run is long
};

class SymmetrySearchSweep : public testing::TestWithParam<SweepCase> {};

// Refused in turn, each allocation leaves the answer of the unfailed run, or the documented refusal.
TEST_P(SymmetrySearchSweep, AnswersAsWithoutTheFailureOrRefuses) {
  const bench::Cluster c = GetParam().make();
  test::SilentOutput quiet;
  const auto prepare = [&] {
    Search s;
    s.xyzA.assign(c.xyz.size(), -7.0);
    return s;
  };
  Search clean = prepare();
  symsearch(c, clean);
  ASSERT_GE(clean.nops, 1);
  int refusals = 0;
  const long allocations = test::sweepAllocations(
      prepare, [&](Search& s) { symsearch(c, s); },
      [&](long k, const Search& s) {
        if (s == clean) return;
        // Scratch that cannot be had: the documented refusal.
        ++refusals;
        EXPECT_EQ(s.result, 0) << "allocation " << k;
        EXPECT_STREQ(s.grp, "C1 ") << "allocation " << k;
        EXPECT_EQ(s.nops, 1) << "allocation " << k;
        EXPECT_EQ(s.nuniq, c.atoms()) << "allocation " << k;
        EXPECT_EQ(s.ndof, 3 * c.atoms() - 6) << "allocation " << k;
      },
      GetParam().stride);
  EXPECT_GT(allocations, 200);  // a sweep with something to refuse: the caches of every step
  EXPECT_LE(refusals, 5);  // the five scratch blocks at most
}

// The rock-salt cube (Oh; 125 ions, on the grid index's path) straight and turned into a general
// frame, and a ring stack whose ladder climbs, so that the kept permutations serve later steps.
INSTANTIATE_TEST_SUITE_P(
    AllocationFailures, SymmetrySearchSweep,
    testing::Values(SweepCase{"RingStack", [] { return noisyRingStack(8); }, 1},
                    SweepCase{"RockSaltCube", [] { return bench::rockSaltCube(5); }, 211},
                    SweepCase{"RockSaltCubeTurned", [] { return turnedGenerally(bench::rockSaltCube(5)); }, 223}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

struct Exact {
  char grp[3] = {'?', '?', '?'};
  int norder = -1, nops = -1;
  std::vector<double> work, symops;
  std::vector<int> atmperm;
  std::array<double, 9> R{};

  bool operator==(const Exact& o) const {
    return std::memcmp(grp, o.grp, 3) == 0 && norder == o.norder && nops == o.nops && work == o.work &&
           symops == o.symops && atmperm == o.atmperm && R == o.R;
  }
};

// Outputs of symtry_ on c, sized and filled with placeholders.
Exact exactOutputs(const bench::Cluster& c) {
  Exact e;
  e.work.assign(c.xyz.size(), 0.0);
  e.symops.assign(9 * 48, 0.0);
  e.atmperm.assign(static_cast<std::size_t>(48 * c.atoms()), -1);
  return e;
}

// symtry_ on c with tolerance 1e-4, symmetrising and reporting.
void symtry(const bench::Cluster& c, Exact& e) {
  const int n = c.atoms(), on = 1;
  const double tol = 1e-4;
  symtry_(&n, c.types.data(), c.xyz.data(), e.grp, &e.norder, e.work.data(), e.R.data(), &e.nops,
          e.atmperm.data(), e.symops.data(), &tol, &on, &on, 3);
}

// symtry_ keeps no scratch of its own: every allocation is one of a fast path, so every refused
// run answers exactly as the unfailed one.
TEST(AllocationFailures, ExactSearchAnswersAsWithoutTheFailure) {
  for (const bench::Cluster& c : {bench::rockSaltCube(5), turnedGenerally(bench::rockSaltCube(5)), noisyRingStack(8)}) {
    test::SilentOutput quiet;
    const int n = c.atoms();
    const auto prepare = [&] { return exactOutputs(c); };
    const auto run = [&](Exact& e) { symtry(c, e); };
    Exact clean = prepare();
    run(clean);
    ASSERT_GE(clean.nops, 2);
    const long allocations = test::sweepAllocations(prepare, run, [&](long k, const Exact& e) {
      EXPECT_TRUE(e == clean) << n << " atoms, allocation " << k;
    });
    EXPECT_GT(allocations, 10);
  }
}

// Under memory pressure that refuses every index (its copy of the atoms and its grid are the large
// blocks), the search asks for one once and then scans: the same answers, and not a refusal at
// every element test.
TEST(AllocationFailures, ARefusedIndexIsNotAskedForAgainInTheSameSearch) {
  const bench::Cluster c = turnedGenerally(bench::rockSaltCube(7));  // 343 ions, 8 KB of coordinates
  const auto prepare = [&] { return exactOutputs(c); };
  const auto run = [&](Exact& e) { symtry(c, e); };
  test::SilentOutput quiet;
  Exact free = prepare();
  run(free);
  ASSERT_EQ(free.nops, 48);
  Exact pressed = prepare();
  long refused;
  {
    test::RefuseAllocationsAbove pressure(4096);
    run(pressed);
    refused = pressure.refused();
  }
  EXPECT_TRUE(pressed == free);
  EXPECT_GE(refused, 1);
  EXPECT_LE(refused, 2);  // the point-group search and the operation list are one search
}

struct Matching {
  test::PharmPtr pharm{nullptr, releasePharm};
  int code = 99, nMatches = -1;
  char errbuf[256] = "";
};

std::vector<test::KeptMatch> keptMatches(const Pharm* p, int count, int rows) {
  std::vector<test::KeptMatch> kept;
  for (int i = 0; i < count; ++i) kept.push_back(test::readMatch(p, i, rows));
  return kept;
}

// A chiral template with an acceptor's second part and excluded volumes against a moved copy with
// a bulk atom and a decoy: the setup, the enumeration, the fits with mirror images and the kept
// bins all allocate. A fresh template for every run, so that each one builds the setup.
TEST(AllocationFailures, MatchingAnswersAsWithoutTheFailureOrReportsTheException) {
  using namespace test::cfd;
  const std::vector<CfdCenter> rows = {
      test::centerRow(kHBA, 0, 0, 0, 0),          test::centerRow(kLonePair, 0, 0, 0, 1.2),
      test::centerRow(kHphobe, 1, 3, 0, 0),       test::centerRow(kHphobe, 2, 0, 4, 0),
      test::centerRow(kHphobe, 3, 1, 1, 5, 1, 1, kOkToMiss), test::centerRow(kExcl, 9, 6, 0, 0),
      test::centerRow(kExcl, 9, 0, 7, 0)};
  // The template's points turned a quarter about z and moved, x mirrored, with a bulk atom in the
  // first volume and a spare hydrophobe.
  const auto moved = [](double x, double y, double z) { return std::array<double, 3>{-(-y + 1.0), x + 2.0, z + 3.0}; };
  std::vector<CfdCenter> mol;
  const std::array<std::array<double, 4>, 6> pts = {{{0, 0, 0, 0}, {0, 0, 1.2, 0}, {3, 0, 0, 1}, {0, 4, 0, 2},
                                                     {1, 1, 5, 3}, {6.5, 0, 0, 4}}};
  const int codes[] = {kHBA, kLonePair, kHphobeGeneral, kHphobeGeneral, kHphobeGeneral, 17};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const auto p = moved(pts[i][0], pts[i][1], pts[i][2]);
    mol.push_back(test::centerRow(codes[i], static_cast<int>(pts[i][3]), p[0], p[1], p[2], 1, 1, 0));
  }
  const int nRows = static_cast<int>(rows.size());
  const auto prepare = [&] {
    Matching m;
    m.pharm = test::makePharm(rows);
    return m;
  };
  const auto run = [&](Matching& m) {
    m.code = getCfdMatches(m.pharm.get(), static_cast<int>(mol.size()), mol.data(), 0, 1, 1, &m.nMatches, m.errbuf);
  };
  test::SilentOutput quiet;
  Matching clean = prepare();
  ASSERT_TRUE(clean.pharm);
  run(clean);
  ASSERT_EQ(clean.code, 0) << clean.errbuf;
  ASSERT_GE(clean.nMatches, 2);
  const std::vector<test::KeptMatch> want = keptMatches(clean.pharm.get(), clean.nMatches, nRows);
  int failures = 0;
  const long allocations = test::sweepAllocations(prepare, run, [&](long k, Matching& m) {
    SCOPED_TRACE(k);
    if (m.code == 0) {
      EXPECT_EQ(m.nMatches, clean.nMatches);
      EXPECT_TRUE(keptMatches(m.pharm.get(), m.nMatches, nRows) == want);
      return;
    }
    // An exception caught inside, or a fit without its pattern store.
    ++failures;
    const std::string message = m.errbuf;
    EXPECT_TRUE((m.code == -1 && message == "Unexpected exception [A]") ||
                (m.code == 10 && message == "Internal error in alignCoords 3"))
        << m.code << " " << message;
    EXPECT_EQ(m.nMatches, 0);
    // The record stays usable: the next call answers in full.
    run(m);
    EXPECT_EQ(m.code, 0) << m.errbuf;
    EXPECT_TRUE(keptMatches(m.pharm.get(), m.nMatches, nRows) == want);
  });
  EXPECT_GT(allocations, 20);
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace corvin
