// The point-group search symaxs_ with its heap allocations refused: molecules whose elements pass
// through no atom, found only through the midpoints of pairs of equivalent atoms, must be named and
// oriented bit for bit as with memory, whether every allocation is refused or one at a time.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "support/capture.h"
#include "support/group_kit.h"
#include "support/heap_hooks.h"

namespace corvin {
namespace {

namespace gk = test::groupkit;
using gk::kPi;
using gk::Mat3;

struct Found {
  char code[3] = {'?', '?', '?'};
  int n = -7;
  double tol = 1e-4;
  std::vector<double> work;
  std::array<double, 9> R{};

  bool operator==(const Found& o) const {
    return std::memcmp(code, o.code, 3) == 0 && n == o.n && std::memcmp(&tol, &o.tol, sizeof tol) == 0 &&
           std::memcmp(work.data(), o.work.data(), work.size() * sizeof(double)) == 0 &&
           std::memcmp(R.data(), o.R.data(), sizeof R) == 0;
  }
};

// A general frame: turned about an axis of no symmetry and moved off the origin.
gk::Molecule turnedGenerally(gk::Molecule m) {
  const Mat3 turn = gk::rotation({0.31, -0.52, 0.79}, 1.137);
  for (std::size_t i = 0; i + 2 < m.xyz.size(); i += 3) {
    const gk::Vec3 p = gk::apply(turn, {m.xyz[i], m.xyz[i + 1], m.xyz[i + 2]});
    m.xyz[i] = p[0] + 1.3;
    m.xyz[i + 1] = p[1] - 0.7;
    m.xyz[i + 2] = p[2] + 2.1;
  }
  return m;
}

struct Case {
  const char* name;
  std::vector<Mat3> generators;
  std::vector<gk::Atom> seeds;
  const char* code;
  int n;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Seeds off every element: the atom directions find no two-fold axis or mirror, the midpoints do.
// Sets of up to 32 equivalent atoms give every pair; the 48 and 120 atoms of the general orbits of
// Oh and Ih give the pairs of a few anchor atoms. Ih is held by Th, the largest group the search
// lists of its subgroups.
std::vector<Case> cases() {
  const double phi = (1 + std::sqrt(5.0)) / 2;
  const gk::Atom general{6, {1.9, 0.7, 0.3}}, other{1, {2.3, -0.4, 1.1}};
  return {
      {"D3dTwelveAtoms", {gk::rotation(gk::kZ, 2 * kPi / 3), gk::rotation(gk::kX, kPi), gk::inversion()},
       {{6, {1.3, 0.4, 0.9}}}, "DND", 3},
      {"D6hGeneralOrbits", {gk::rotation(gk::kZ, kPi / 3), gk::rotation(gk::kX, kPi), gk::reflection(gk::kZ)},
       {general, other}, "DNH", 6},
      {"ThAboutACentre", {gk::rotation(gk::kZ, kPi), gk::rotation({1, 1, 1}, 2 * kPi / 3), gk::inversion()},
       {{26, {0, 0, 0}}, {9, {1.9, 0.7, 0.3}}}, "TH ", 2},
      {"OhGeneralOrbits", {gk::rotation(gk::kZ, kPi / 2), gk::rotation({1, 1, 1}, 2 * kPi / 3), gk::inversion()},
       {general, other}, "OH ", 4},
      {"IhGeneralOrbit",
       {gk::rotation({0, 1, phi}, 2 * kPi / 5), gk::rotation(gk::kZ, kPi), gk::rotation({1, 1, 1}, 2 * kPi / 3),
        gk::inversion()},
       {general}, "TH ", 2},
  };
}

class SearchWithoutMemory : public testing::TestWithParam<Case> {};

TEST_P(SearchWithoutMemory, AnswersBitForBitAsWithMemory) {
  const Case& c = GetParam();
  const gk::Molecule m = turnedGenerally(gk::orbitMolecule(gk::closure(c.generators), c.seeds));
  const int count = m.size();
  const int use1 = -1, use2 = 0;
  const auto prepare = [&] {
    Found f;
    f.work.assign(m.xyz.size(), -99.0);
    f.R.fill(-99.0);
    return f;
  };
  const auto run = [&](Found& f) {
    symaxs_(&count, m.types.data(), m.xyz.data(), f.work.data(), f.R.data(), f.code, &f.n, &f.tol, &use1,
            &use2, 3);
  };
  test::SilentOutput quiet;
  Found clean = prepare();
  run(clean);
  ASSERT_EQ(std::string(clean.code, 3), c.code);
  ASSERT_EQ(clean.n, c.n);

  Found bare = prepare();
  {
    test::RefuseAllocationsAbove none(0);
    run(bare);
    EXPECT_GE(none.refused(), 1);
  }
  EXPECT_TRUE(bare == clean) << "every allocation refused: " << std::string(bare.code, 3) << " " << bare.n;

  const long allocations = test::sweepAllocations(prepare, run, [&](long k, const Found& f) {
    EXPECT_TRUE(f == clean) << "allocation " << k << " refused: " << std::string(f.code, 3) << " " << f.n;
  });
  EXPECT_GE(allocations, 1);
}

INSTANTIATE_TEST_SUITE_P(PointGroup, SearchWithoutMemory, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvin
