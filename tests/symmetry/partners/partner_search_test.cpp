#include "symmetry/partners/partner_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "support/element_reference.h"
#include "support/symtol.h"
#include "symmetry/element_tests/element_tests.h"
#include "symmetry/partners/partner_checker.h"
#include "symmetry/partners/partner_tree.h"
#include "symmetry/primitives/rotation_axis.h"

namespace corvin {
namespace {

// The index must name the same atom as the scan over every atom, for every query, whatever the
// tolerance, the spread of the molecule or the oddities in it.
TEST(PartnerSearch, IndexAnswersExactlyAsTheScan) {
  std::mt19937 rng(2026);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tolerances[] = {0.0, 1e-12, 1e-4, 3e-3, 0.05, 0.4, 0.99, 1.0, 2.5};
  int indexedQueries = 0;
  for (int trial = 0; trial < 120; ++trial) {
    const double tol = tolerances[static_cast<std::size_t>(trial) % std::size(tolerances)];
    test::ScopedSymtol scoped(tol);
    const int n = 40 + static_cast<int>(rng() % 300);
    const double spread = std::pow(10.0, static_cast<int>(rng() % 7) - 3);
    std::uniform_real_distribution<double> coord(-spread, spread);
    std::vector<double> xyz(static_cast<std::size_t>(3 * n));
    std::vector<int> types(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      types[static_cast<std::size_t>(i)] = 1 + static_cast<int>(rng() % 3);
      for (int c = 0; c < 3; ++c) xyz[static_cast<std::size_t>(3 * i + c)] = coord(rng);
      if (i > 0 && rng() % 8 == 0) {  // a copy of an earlier atom, possibly nudged
        const int j = static_cast<int>(rng() % static_cast<unsigned>(i));
        for (int c = 0; c < 3; ++c) {
          xyz[static_cast<std::size_t>(3 * i + c)] = xyz[static_cast<std::size_t>(3 * j + c)] * (1 + tol * 0.3 * (c - 1));
        }
      }
    }
    if (trial % 5 == 0) xyz[3] = nan;
    if (trial % 7 == 0) xyz[7] = inf;
    if (trial % 11 == 0) xyz[11] = -inf;

    const PartnerIndex index(n, types.data(), xyz.data(), symtolRef());
    // An index built under another tolerance and retuned to this one must answer the same.
    std::optional<PartnerIndex> retuned;
    {
      test::ScopedSymtol other(tolerances[static_cast<std::size_t>(trial + 3) % std::size(tolerances)]);
      retuned.emplace(n, types.data(), xyz.data(), symtolRef());
    }
    const bool retunable = retuned->retune(tol);
    for (int q = 0; q < 400; ++q) {
      double p[3];
      const int from = static_cast<int>(rng() % static_cast<unsigned>(n));
      const double* x = xyz.data() + 3 * from;
      switch (q % 5) {
        case 0:  // an atom itself
          for (int c = 0; c < 3; ++c) p[c] = x[c];
          break;
        case 1:  // near an atom, around the edge of the agreement window
          for (int c = 0; c < 3; ++c) {
            const double edge = 0.5 * tol * (2 * std::fabs(x[c]) + 1);
            p[c] = x[c] + edge * std::uniform_real_distribution<double>(-1.05, 1.05)(rng);
          }
          break;
        case 2:  // an atom turned about z by a multiple of 60 degrees, or inverted
          {
            const double a = 1.0471975511965976 * static_cast<double>(rng() % 6);
            p[0] = std::cos(a) * x[0] - std::sin(a) * x[1];
            p[1] = std::sin(a) * x[0] + std::cos(a) * x[1];
            p[2] = rng() % 2 ? x[2] : -x[2];
          }
          break;
        case 3:  // anywhere, sometimes far outside
          for (double& c : p) c = coord(rng) * (rng() % 4 == 0 ? 50.0 : 1.0);
          break;
        default:  // non-finite
          p[0] = x[0];
          p[1] = (rng() % 2) ? nan : inf;
          p[2] = x[2];
          break;
      }
      const int type = 1 + static_cast<int>(rng() % 3);
      const int expected = firstPartnerByScan(n, types.data(), xyz.data(), p, type, symtolRef());
      ASSERT_EQ(index.firstPartner(p, type), expected) << "trial " << trial << " query " << q << " tol " << tol;
      // Any partner will do, but it must be one: of the type and agreeing.
      const int some = index.anyPartner(p, type);
      ASSERT_EQ(some >= 0, expected >= 0) << "trial " << trial << " query " << q << " tol " << tol;
      if (some >= 0) {
        ASSERT_EQ(types[static_cast<std::size_t>(some)], type);
        ASSERT_EQ(firstPartnerByScan(1, &type, xyz.data() + 3 * some, p, type, tol), 0) << "trial " << trial << " query " << q;
      }
      if (retunable) {
        ASSERT_EQ(retuned->firstPartner(p, type), expected) << "retuned, trial " << trial << " query " << q;
      }
      if (tol > 0 && tol < 1) ++indexedQueries;
    }
  }
  EXPECT_GT(indexedQueries, 10000);
}

// The interval of values agreeing with a coordinate: its inner ends agree, the outer ends reach the
// true ends within 1e-11 of the scale, and values just beyond them do not agree (the rest of the
// point agreeing exactly).
TEST(PartnerSearch, AgreementRangeHoldsExactlyTheAgreeingValues) {
  const double values[] = {0.0, 1e-3, 0.3, 1.0, 5.0, 1234.5, 2e6};
  const double tolerances[] = {1e-6, 1e-4, 0.05, 0.5, 0.9, 0.99};
  for (const double magnitude : values) {
    for (const double sign : {1.0, -1.0}) {
      const double a = sign * magnitude;
      for (const double tol : tolerances) {
        const AgreementRange r = agreementRange(a, tol);
        const auto agrees = [&](double y) {
          const double p[3] = {a, 1.0, 2.0}, q[3] = {y, 1.0, 2.0};
          return agreesUnder(p, q, tol);
        };
        const double scale = 1e-11 * (std::fabs(r.outerHi) + std::fabs(r.outerLo) + 1.0);
        EXPECT_TRUE(agrees(r.innerLo) && agrees(r.innerHi) && agrees(a)) << a << " " << tol;
        EXPECT_LE(r.innerHi - r.innerLo, r.outerHi - r.outerLo);
        EXPECT_FALSE(agrees(r.outerLo - scale) || agrees(r.outerHi + scale)) << a << " " << tol;
        EXPECT_TRUE(agrees(r.outerLo + scale) && agrees(r.outerHi - scale)) << a << " " << tol;
      }
    }
  }
}

// The least tolerance of a point: under any smaller one no atom of the type agrees with it, and a
// hair above it one does, whether the grid and tree or the scan (few atoms) answer.
TEST(PartnerSearch, LeastToleranceSeparatesNoPartnerFromSome) {
  std::mt19937 rng(77);
  for (int n : {20, 300}) {
    for (int trial = 0; trial < 12; ++trial) {
      const double spread = std::pow(10.0, static_cast<int>(rng() % 5) - 2);
      std::uniform_real_distribution<double> coord(-spread, spread);
      std::vector<double> xyz(static_cast<std::size_t>(3 * n));
      std::vector<int> types(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        types[static_cast<std::size_t>(i)] = 1 + static_cast<int>(rng() % 2);
        for (int c = 0; c < 3; ++c) xyz[static_cast<std::size_t>(3 * i + c)] = coord(rng);
      }
      test::ScopedSymtol built(trial % 2 == 0 ? 1e-4 : 0.3);  // the bound does not depend on it
      const PartnerIndex index(n, types.data(), xyz.data(), symtolRef());
      for (int q = 0; q < 200; ++q) {
        double p[3];
        for (double& c : p) c = coord(rng) * (q % 3 == 0 ? 3.0 : 1.0);
        if (q % 7 == 0) std::copy(xyz.begin() + 3 * (q % n), xyz.begin() + 3 * (q % n) + 3, p);
        const int type = 1 + static_cast<int>(rng() % 2);
        const double least = index.leastTolerance(p, type);
        ASSERT_GE(least, 0.0);
        ASSERT_TRUE(std::isfinite(least)) << "every type has atoms";
        if (least > 0.0) {
          test::ScopedSymtol below(std::nextafter(least, 0.0));
          ASSERT_EQ(firstPartnerByScan(n, types.data(), xyz.data(), p, type, symtolRef()), -1) << n << " " << trial << " " << q;
        }
        test::ScopedSymtol above(least * (1 + 1e-12) + 1e-300);
        ASSERT_GE(firstPartnerByScan(n, types.data(), xyz.data(), p, type, symtolRef()), 0) << n << " " << trial << " " << q;
      }
      const double p[3] = {0.1, 0.2, 0.3};
      EXPECT_EQ(index.leastTolerance(p, 9), std::numeric_limits<double>::infinity()) << "no atom of the type";
      const double far[3] = {1e301, 0.0, 0.0};
      EXPECT_EQ(index.leastTolerance(far, 1), 0.0) << "beyond the bounded range";
    }
  }
  // An atom that is not finite gives no bound, for the other atoms of its type only.
  std::vector<double> xyz{0.0, 0.0, 0.0, std::numeric_limits<double>::infinity(), 1.0, 1.0, 2.0, 2.0, 2.0};
  const std::vector<int> types{1, 1, 2};
  test::ScopedSymtol scoped(1e-4);
  const PartnerIndex index(3, types.data(), xyz.data(), symtolRef());
  const double p[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(index.leastTolerance(p, 1), 0.0);
  EXPECT_NEAR(index.leastTolerance(p, 2), 2.0 / 4.0, 1e-14);  // 2 |2 - 1| / (1 + 1 + 2)
}

// A cached index is rebuilt when the atoms or the tolerance change, never handed out stale.
TEST(PartnerSearch, CacheFollowsTheAtomsAndTheTolerance) {
  std::vector<double> xyz;
  std::vector<int> types;
  for (int i = 0; i < 100; ++i) {
    xyz.insert(xyz.end(), {1.5 * (i % 5), 1.5 * (i / 5 % 5), 1.5 * (i / 25)});
    types.push_back(6);
  }
  PartnerCache cache;
  test::ScopedSymtol scoped(1e-4);
  const double target[3] = {3.0, 4.5, 1.5};
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), symtolRef(), 0).firstPartner(target, 6), 42);
  xyz[3 * 42] = 3.2;  // atom 42 moves away
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), symtolRef(), 0).firstPartner(target, 6), -1);
  symtolRef() = 0.2;  // wide enough to reach it again
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), symtolRef(), 0).firstPartner(target, 6),
            firstPartnerByScan(100, types.data(), xyz.data(), target, 6, symtolRef()));
  types[42] = 8;
  symtolRef() = 1e-4;
  xyz[3 * 42] = 3.0;
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), symtolRef(), 0).firstPartner(target, 6), -1);
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), symtolRef(), 0).firstPartner(target, 8), 42);
}

// Element tests asked within one search, whose checker remembers their answers, give the answers of
// the plain scan, also when the atoms change in place between two questions about the very same
// element.
TEST(PartnerSearch, RememberedAnswersFollowTheAtoms) {
  test::ScopedSymtol scoped(1e-4);
  const double z[3] = {0, 0, 1};
  const int two = 2;
  for (int n : {4, 200}) {  // below and above the size that gets a grid
    std::vector<double> xyz;
    std::vector<int> types(static_cast<std::size_t>(n), 6);
    for (int i = 0; i < n / 2; ++i) {
      const double x = 1.0 + 0.37 * i, y = 0.5 - 0.11 * i, h = 0.21 * i;
      xyz.insert(xyz.end(), {x, y, h, -x, -y, h});  // pairs related by the half turn about z
    }
    const SearchScope search;
    EXPECT_EQ(tstcn_(&two, z, &n, types.data(), xyz.data()), 1) << n;
    EXPECT_EQ(tstinv_(&n, types.data(), xyz.data()), test::tstinvByScan(n, types.data(), xyz.data())) << n;
    xyz[0] += 0.01;  // the first pair is no longer related
    EXPECT_EQ(tstcn_(&two, z, &n, types.data(), xyz.data()), 0) << n;
    xyz[0] -= 0.01;
    EXPECT_EQ(tstcn_(&two, z, &n, types.data(), xyz.data()), 1) << n;
    symtolRef() = 0.0;  // exact equality: the products of the turn no longer match to the last bit
    EXPECT_EQ(tstcn_(&two, z, &n, types.data(), xyz.data()), test::tstcnByScan(two, z, n, types.data(), xyz.data()))
        << n;
    symtolRef() = 1e-4;
  }
}

// A passed test certifies the tests whose maps lie within its least slack: tests along axes and
// normals tilted from true elements by amounts around that reach must still answer as the full scan.
TEST(PartnerSearch, CertifiedAnswersAreThoseOfTheFullTests) {
  std::mt19937 rng(11);
  for (const double tol : {1e-4, 0.05}) {
    test::ScopedSymtol scoped(tol);
    std::vector<double> xyz;
    std::vector<int> types;
    for (int i = 0; i < 125; ++i) {
      const double p[3] = {2.0 * (i % 5 - 2), 2.0 * (i / 5 % 5 - 2), 2.0 * (i / 25 - 2)};
      for (double c : p) {  // moved by up to 30% of the window, so some partners barely agree
        xyz.push_back(c + std::uniform_real_distribution<double>(-0.15, 0.15)(rng) * tol * (2 * std::fabs(c) + 1));
      }
      types.push_back(i % 2 == 0 ? 11 : 17);
    }
    const int n = 125;
    const SearchScope search;
    int passed = 0;
    for (int trial = 0; trial < 400; ++trial) {
      // A true axis or normal of the cube, tilted by 10^-16 .. 10^-1.5.
      const double base[4][3] = {{0, 0, 1}, {1, 0, 0}, {0.7071067811865476, 0.7071067811865476, 0}, {0.5773502691896258, 0.5773502691896258, 0.5773502691896258}};
      const double* b = base[trial % 4];
      const double tilt = std::pow(10.0, -16.0 + 14.5 * std::uniform_real_distribution<double>(0, 1)(rng));
      double u[3];
      for (int c = 0; c < 3; ++c) u[c] = b[c] + tilt * std::uniform_real_distribution<double>(-1, 1)(rng);
      const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      for (double& c : u) c /= length;
      const int order = trial % 4 == 3 ? 3 : (trial % 8 < 4 ? 4 : 2);
      const int half = 2;
      int cached = 0, full = 0;
      switch (trial % 3) {
        case 0:
          cached = tstcn_(&order, u, &n, types.data(), xyz.data());
          full = test::tstcnByScan(order, u, n, types.data(), xyz.data());
          break;
        case 1:
          cached = tstsig_(u, &n, types.data(), xyz.data());
          full = test::tstsigByScan(u, n, types.data(), xyz.data());
          break;
        default:
          cached = tstsn_(&half, u, &n, types.data(), xyz.data());
          full = test::tstsnByScan(half, u, n, types.data(), xyz.data());
          break;
      }
      ASSERT_EQ(cached, full) << "tol " << tol << " trial " << trial << " tilt " << tilt;
      passed += full != 0;
    }
    EXPECT_GT(passed, 40) << tol;  // enough passes to have made and used certificates
  }
}

// A certificate reaches exactly as far as its slack allows: 48 atoms on the corners of a cube of
// half side L, so every partner has the same least slack s, and two more on the corners whose images
// move farthest under the identity plus d in each entry of the first row (by 3 d L). Moved by more
// than s that image leaves its partner's window, and the certificate of the identity must not claim
// the map; moved by a little less it stays, and the certificate covers it.
TEST(PartnerSearch, CertificatesReachNoFartherThanTheSlack) {
  const double L = 2.0, tol = 1e-3;
  std::vector<double> xyz;
  std::vector<int> types;
  for (int type = 1; type <= 8; ++type) {
    for (int corner = 0; corner < 8; ++corner) {
      const double c[3] = {corner & 1 ? L : -L, corner & 2 ? L : -L, corner & 4 ? L : -L};
      if (c[0] == c[1] && c[1] == c[2]) continue;  // the two extreme corners come last
      xyz.insert(xyz.end(), c, c + 3);
      types.push_back(type);
    }
  }
  xyz.insert(xyz.end(), {L, L, L, -L, -L, -L});
  types.insert(types.end(), {1, 1});
  const int n = static_cast<int>(types.size());
  PartnerCache cache;
  const PartnerIndex& index = cache.indexFor(n, types.data(), xyz.data(), tol, 0);
  double slack = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) slack = std::min(slack, index.slack(xyz.data() + 3 * i, i));
  const Mat3 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  cache.certify(identity, slack);
  for (const double reach : {0.8 / (1.0 + tol), 1.2}) {  // 3 d L as a multiple of the slack
    const double d = reach * slack / (3.0 * L);
    Mat3 map = identity;
    for (int col = 0; col < 3; ++col) map[static_cast<std::size_t>(3 * col)] += d;
    bool every = true;  // the truth, by the scan
    for (int i = 0; i < n && every; ++i) {
      const double* x = xyz.data() + 3 * i;
      double image[3];
      for (int r = 0; r < 3; ++r) image[r] = map[r] * x[0] + map[r + 3] * x[1] + map[r + 6] * x[2];
      every = firstPartnerByScan(n, types.data(), xyz.data(), image, types[static_cast<std::size_t>(i)], tol) >= 0;
    }
    EXPECT_EQ(every, reach < 1.0) << reach;  // the fixture: the move decides
    EXPECT_EQ(cache.certified(map), every) << reach;
  }
}

// A cache kept across tolerances, as the ladder keeps it, answers every test as the full test does:
// a pass found at one tolerance may serve only larger ones, a failure only smaller ones, and each
// set of atoms only itself, also when two sets take turns in the same array.
TEST(PartnerSearch, VerdictsKeptAcrossTolerancesAreThoseOfTheFullTests) {
  std::mt19937 rng(5);
  std::vector<double> cube, turned;
  std::vector<int> types;
  // Eight atoms close to the centre on the z axis first: a slightly tilted axis keeps their images
  // on them, so a test gets past them and a certificate may be consulted; the cube around them then
  // decides.
  for (int k = 0; k < 8; ++k) {
    const double z = 0.005 * (2 * (k / 2) + 1) * (k % 2 == 0 ? 1 : -1);
    cube.insert(cube.end(), {0.0, 0.0, z});
    turned.insert(turned.end(), {0.0, 0.0, z});
    types.push_back(6);
  }
  for (int i = 0; i < 64; ++i) {
    const double p[3] = {1.7 * (i % 4 - 1.5), 1.7 * (i / 4 % 4 - 1.5), 1.7 * (i / 16 - 1.5)};
    for (double c : p) cube.push_back(c + std::normal_distribution<double>(0.0, 0.00003)(rng));
    turned.insert(turned.end(), {-cube[cube.size() - 2], cube[cube.size() - 3], cube.back()});
    types.push_back((i % 4 + i / 4 % 4 + i / 16) % 2 == 0 ? 11 : 17);
  }
  const int n = 72;
  const double axes[][3] = {{0, 0, 1}, {1, 0, 0}, {0.7071067811865476, 0.7071067811865476, 0},
                            {0.5773502691896258, 0.5773502691896258, 0.5773502691896258}, {0.6, 0.0, 0.8},
                            {0.0, 0.7071067811865475, 0.7071067811865476}, {0.26726124, 0.53452248, 0.80178373}};
  std::vector<double> tolerances;
  for (double t = 1e-4; t < 0.95; t *= 1.6) tolerances.push_back(t);
  const auto down = tolerances;
  tolerances.insert(tolerances.end(), down.rbegin(), down.rend());  // up the ladder, then down again
  SearchScope search;
  std::vector<double> work(cube);
  search.checker().attach(n, types.data(), work.data());
  for (std::size_t step = 0; step < tolerances.size(); ++step) {
    test::ScopedSymtol scoped(tolerances[step]);
    for (int set = 0; set < 2; ++set) {
      const std::vector<double>& atoms = set == 0 ? cube : turned;
      std::copy(atoms.begin(), atoms.end(), search.checker().write());  // written in place
      for (const auto& axis : axes) {
        for (int order : {2, 3, 4}) {
          ASSERT_EQ(tstcn_(&order, axis, &n, types.data(), work.data()),
                    test::tstcnByScan(order, axis, n, types.data(), work.data()))
              << "tol " << tolerances[step] << " set " << set << " order " << order;
        }
        ASSERT_EQ(tstsig_(axis, &n, types.data(), work.data()), test::tstsigByScan(axis, n, types.data(), work.data()))
            << "tol " << tolerances[step] << " set " << set;
        // A fresh tilt, asked nowhere before: no remembered pass can answer it.
        const double tilt = std::pow(10.0, std::uniform_real_distribution<double>(-3.5, -2.0)(rng));
        const double tilted[3] = {axis[0] + tilt, axis[1] - 0.5 * tilt, axis[2]};
        const int four = 4;
        ASSERT_EQ(tstcn_(&four, tilted, &n, types.data(), work.data()),
                  test::tstcnByScan(four, tilted, n, types.data(), work.data()))
            << "tol " << tolerances[step] << " set " << set << " tilt " << tilt;
      }
      ASSERT_EQ(tstinv_(&n, types.data(), work.data()), test::tstinvByScan(n, types.data(), work.data()));
    }
  }
}

// Failures kept across tolerances answer as the full tests: a noisy rock-salt cube whose atoms each
// need their own tolerance to find their images' partners, so the elements of the cube fail at one
// atom after another up the ladder before they pass, and wrong elements fail late once the windows
// are wide. Up and down a fine ladder, with the cube and a turned copy taking turns in one array, and
// as a cube too small for a grid.
TEST(PartnerSearch, FailuresKeptAcrossTolerancesAreThoseOfTheFullTests) {
  for (const int side : {5, 3}) {
    std::mt19937 rng(static_cast<unsigned>(31 + side));
    std::vector<double> cube, turned;
    std::vector<int> types;
    const double half = (side - 1) / 2.0;
    for (int i = 0; i < side * side * side; ++i) {
      const double p[3] = {1.7 * (i % side - half), 1.7 * (i / side % side - half), 1.7 * (i / side / side - half)};
      // Moved by a tenth to a thousandth of the window of tolerance 1, at random over the atoms.
      const double scale = std::pow(10.0, std::uniform_real_distribution<double>(-3.0, -1.0)(rng));
      for (double c : p) {
        cube.push_back(c + scale * (std::fabs(c) + 0.5) * std::uniform_real_distribution<double>(-1, 1)(rng));
      }
      types.push_back((i % side + i / side % side + i / side / side) % 2 == 0 ? 11 : 17);
    }
    const int n = side * side * side;
    // The copy turned by 0.4 rad about (1, 2, 3) / |(1, 2, 3)|, no symmetry of the cube.
    const double axis[3] = {0.2672612419124244, 0.5345224838248488, 0.8017837257372732};
    const double angle = 0.4;
    double r[9];
    grotmat_(r, &angle, axis);
    for (int i = 0; i < n; ++i) {
      const double* x = cube.data() + 3 * i;
      for (int a = 0; a < 3; ++a) turned.push_back(r[a] * x[0] + r[a + 3] * x[1] + r[a + 6] * x[2]);
    }

    // The axes and normals of the cube, then the directions of some atoms, as the point-group search
    // tries them.
    std::vector<std::array<double, 3>> directions{
        {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.7071067811865476, 0.7071067811865476, 0},
        {0, 0.7071067811865476, -0.7071067811865476}, {0.5773502691896258, 0.5773502691896258, 0.5773502691896258},
        {-0.5773502691896258, 0.5773502691896258, 0.5773502691896258}};
    for (int i = 0; i < 14; ++i) {
      const double* x = cube.data() + 3 * static_cast<std::size_t>(rng() % static_cast<unsigned>(n));
      const double length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      if (length > 0.1) directions.push_back({x[0] / length, x[1] / length, x[2] / length});
    }

    std::vector<double> tolerances;
    for (double t = 1e-4; t < 0.9; t *= 1.08) tolerances.push_back(t);
    const auto up = tolerances;
    tolerances.insert(tolerances.end(), up.rbegin(), up.rend());
    SearchScope search;
    std::vector<double> work(cube);
    search.checker().attach(n, types.data(), work.data());
    std::vector<int> last;  // the full answers of the step before, to count the tests that turned
    int turnedToPass = 0;
    for (std::size_t step = 0; step < tolerances.size(); ++step) {
      test::ScopedSymtol scoped(tolerances[step]);
      std::vector<int> answers;
      for (int set = 0; set < 2; ++set) {
        const std::vector<double>& atoms = set == 0 ? cube : turned;
        std::copy(atoms.begin(), atoms.end(), search.checker().write());  // written in place
        const auto check = [&](int cached, int full, const char* what) {
          ASSERT_EQ(cached, full) << what << " side " << side << " tol " << tolerances[step] << " set " << set
                                  << " direction " << answers.size();
          answers.push_back(full);
        };
        for (const auto& d : directions) {
          for (int order : {2, 3, 4, 5}) {
            check(tstcn_(&order, d.data(), &n, types.data(), work.data()),
                  test::tstcnByScan(order, d.data(), n, types.data(), work.data()), "axis");
          }
          check(tstsig_(d.data(), &n, types.data(), work.data()),
                test::tstsigByScan(d.data(), n, types.data(), work.data()), "mirror");
          const int two = 2;
          check(tstsn_(&two, d.data(), &n, types.data(), work.data()),
                test::tstsnByScan(two, d.data(), n, types.data(), work.data()), "S4");
        }
        check(tstinv_(&n, types.data(), work.data()), test::tstinvByScan(n, types.data(), work.data()), "inversion");
      }
      if (step > 0 && step < up.size()) {
        for (std::size_t k = 0; k < answers.size(); ++k) turnedToPass += answers[k] > last[k];
      }
      last = answers;
    }
    // The fixture does what it is for: many tests pass only from some step of the ladder on.
    EXPECT_GT(turnedToPass, side == 5 ? 40 : 20) << side;
  }
}

// A cache told the version of the atoms trusts the same arrays at the same version and compares them
// again at a new one; a new tolerance and other arrays are noticed at any version.
TEST(PartnerSearch, VersionedAtomsAreComparedAgainAfterEachWrite) {
  std::vector<double> xyz;
  std::vector<int> types(100, 6);
  for (int i = 0; i < 100; ++i) xyz.insert(xyz.end(), {1.5 * (i % 5), 1.5 * (i / 5 % 5), 1.5 * (i / 25)});
  PartnerCache cache;
  const double target[3] = {3.0, 4.5, 1.5};
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), 1e-4, 7).firstPartner(target, 6), 42);
  xyz[3 * 42] = 3.2;
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), 1e-4, 8).firstPartner(target, 6), -1);
  EXPECT_EQ(cache.indexFor(100, types.data(), xyz.data(), 0.2, 8).firstPartner(target, 6),
            firstPartnerByScan(100, types.data(), xyz.data(), target, 6, 0.2));
  const std::vector<double> other = xyz;  // other arrays are compared, not trusted
  EXPECT_TRUE(cache.indexFor(100, types.data(), other.data(), 0.2, 8).builtFor(100, types.data(), other.data(), 0.2));
}

// The working atoms of a checker are written only through it: each write is noticed, so an element
// test after a write answers for the atoms now there.
TEST(PartnerSearch, WritesThroughTheCheckerAreNoticed) {
  test::ScopedSymtol scoped(1e-4);
  const double z[3] = {0, 0, 1};
  const int two = 2;
  for (int n : {4, 200}) {  // below and above the size that gets a grid
    std::vector<int> types(static_cast<std::size_t>(n), 6);
    std::vector<double> pairs;
    for (int i = 0; i < n / 2; ++i) {
      const double x = 1.0 + 0.37 * i, y = 0.5 - 0.11 * i, h = 0.21 * i;
      pairs.insert(pairs.end(), {x, y, h, -x, -y, h});  // related by the half turn about z
    }
    std::vector<double> work = pairs;
    SearchScope search;
    search.checker().attach(n, types.data(), work.data());
    EXPECT_EQ(tstcn_(&two, z, &n, types.data(), work.data()), 1) << n;
    search.checker().write()[0] += 0.01;  // the first pair is no longer related
    EXPECT_EQ(tstcn_(&two, z, &n, types.data(), work.data()), 0) << n;
    search.checker().write()[0] -= 0.01;
    EXPECT_EQ(tstcn_(&two, z, &n, types.data(), work.data()), 1) << n;
    search.checker().detach();
  }
}

}  // namespace
}  // namespace corvin
