#include "symmetry/lowest_partners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/symtol.h"
#include "symmetry/partner_tree.h"

namespace corvin {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct Atoms {
  std::vector<double> xyz;
  std::vector<int> types;
  int size() const { return static_cast<int>(types.size()); }
  const double* at(int a) const { return xyz.data() + 3 * a; }
};

// The largest double p above y with |p - y| <= (|p| + 1 + |y|) tol / 2 as the library evaluates it,
// found by bisection on the doubles themselves, independently of any closed form.
double lastAgreeingAbove(double y, double tol) {
  const double a[3] = {y, 0, 0};
  auto agrees = [&](double p) {
    const double b[3] = {p, 0, 0};
    return agreesUnder(b, a, tol);
  };
  double lo = y, hi = y + 4.0 * (std::fabs(y) + 1.0);
  for (int k = 0; k < 2000 && std::nextafter(lo, kInf) < hi; ++k) {
    const double mid = lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) break;
    (agrees(mid) ? lo : hi) = mid;
  }
  return lo;
}

// Random molecules of several kinds: a cloud, a lattice with many exactly equal coordinates and
// many ties between partners, and copies of atoms nudged to either side of the edge of agreement.
Atoms molecule(std::mt19937& rng, int kind, int n, double spread, double tol) {
  Atoms m;
  std::uniform_real_distribution<double> coord(-spread, spread);
  const int types = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < n; ++i) {
    double p[3];
    if (kind == 1) {
      const int side = static_cast<int>(std::cbrt(n)) + 1;
      const double step = 2 * spread / side;
      p[0] = step * (i % side - side / 2);
      p[1] = step * (i / side % side - side / 2);
      p[2] = step * (i / side / side - side / 2);
    } else {
      for (double& c : p) c = coord(rng);
    }
    if (kind == 2 && i > 0 && rng() % 3 == 0) {
      const int j = static_cast<int>(rng() % static_cast<unsigned>(i));
      for (int c = 0; c < 3; ++c) {
        const double y = m.xyz[static_cast<std::size_t>(3 * j + c)];
        const double edge = rng() % 2 ? lastAgreeingAbove(y, tol) : -lastAgreeingAbove(-y, tol);
        const int ulps = static_cast<int>(rng() % 5) - 2;
        double v = edge;
        for (int u = 0; u < std::abs(ulps); ++u) v = std::nextafter(v, ulps > 0 ? kInf : -kInf);
        p[c] = rng() % 4 == 0 ? y : v;
      }
    }
    m.xyz.insert(m.xyz.end(), p, p + 3);
    m.types.push_back(1 + static_cast<int>(rng() % static_cast<unsigned>(types)));
  }
  return m;
}

// A map that carries a lattice onto itself (a signed permutation), or a turn about z by a
// multiple of 30 degrees, which does not.
std::vector<double> someMap(std::mt19937& rng) {
  std::vector<double> m(9, 0.0);
  if (rng() % 2 == 0) {
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int* p = perms[rng() % 6];
    for (int r = 0; r < 3; ++r) m[static_cast<std::size_t>(3 * r + p[r])] = rng() % 2 ? -1.0 : 1.0;
  } else {
    const double a = 0.5235987755982988 * static_cast<double>(rng() % 12);
    m = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, rng() % 2 ? 1.0 : -1.0};
  }
  return m;
}

// Images of the atoms under a map, with some replaced by copies of atoms nudged around the edge
// of agreement, by atoms themselves, or by points anywhere.
std::vector<double> imagesOf(std::mt19937& rng, const Atoms& m, const std::vector<double>& map, double tol) {
  std::vector<double> images(m.xyz.size());
  for (int i = 0; i < m.size(); ++i) {
    double* to = images.data() + 3 * i;
    imageUnder(map.data(), m.at(i), to);
    const double* y = m.at(static_cast<int>(rng() % static_cast<unsigned>(m.size())));
    switch (rng() % 8) {
      case 0:
        for (int c = 0; c < 3; ++c) to[c] = y[c];
        break;
      case 1:
        for (int c = 0; c < 3; ++c) {
          const double edge = rng() % 2 ? lastAgreeingAbove(y[c], tol) : -lastAgreeingAbove(-y[c], tol);
          to[c] = rng() % 2 ? edge : std::nextafter(edge, edge > y[c] ? kInf : -kInf);
        }
        break;
      case 2:
        for (int c = 0; c < 3; ++c) to[c] *= 1.0 + std::uniform_real_distribution<double>(-1, 1)(rng) * tol;
        break;
      default:
        break;
    }
  }
  return images;
}

// Every image gets the lowest agreeing atom of its type, exactly as the scan over all atoms finds
// it, whatever the tolerance, the spread, the ties or the closeness to the edge of agreement.
TEST(LowestPartners, OnePassAnswersExactlyAsTheScan) {
  std::mt19937 rng(4913);
  const double tolerances[] = {0.0, 1e-12, 1e-4, 0.05, 0.2, 0.5, 0.9, 0.99};
  const double spreads[] = {1e-3, 1e-1, 1.0, 10.0, 1e3};
  int answered = 0, unanswered = 0;
  for (int trial = 0; trial < 160; ++trial) {
    const double tol = tolerances[static_cast<std::size_t>(trial) % std::size(tolerances)];
    const double spread = spreads[static_cast<std::size_t>(trial / 8) % std::size(spreads)];
    test::ScopedSymtol scoped(tol);
    const int n = 48 + static_cast<int>(rng() % 300);
    const Atoms m = molecule(rng, trial % 3, n, spread, tol);
    const std::vector<double> images = imagesOf(rng, m, someMap(rng), tol);
    std::vector<int> found(static_cast<std::size_t>(n), -7);
    ASSERT_TRUE(lowestPartnersInOnePass(n, m.types.data(), m.xyz.data(), n, m.types.data(), images.data(), tol,
                                        found.data()));
    for (int i = 0; i < n; ++i) {
      const int expected = firstPartnerByScan(n, m.types.data(), m.xyz.data(), images.data() + 3 * i, m.types[i]);
      ASSERT_EQ(found[static_cast<std::size_t>(i)], expected)
          << "trial " << trial << " tol " << tol << " spread " << spread << " image " << i;
      (expected >= 0 ? answered : unanswered) += 1;
    }
  }
  EXPECT_GT(answered, 5000);
  EXPECT_GT(unanswered, 1000);
}

// Images of types no atom has, and atoms of types no image has, are simply not partners.
TEST(LowestPartners, TypesWithoutPartnersStayUnanswered) {
  test::ScopedSymtol scoped(0.5);
  std::vector<double> xyz;
  std::vector<int> types;
  for (int i = 0; i < 60; ++i) {
    xyz.insert(xyz.end(), {0.5 * i, 0.0, 0.0});
    types.push_back(i < 30 ? 6 : -3);
  }
  const std::vector<int> imageTypes = {6, 8, -3, 0};
  const std::vector<double> images = {10.0, 0, 0, 10.0, 0, 0, 10.0, 0, 0, 10.0, 0, 0};
  std::vector<int> found(4, -7);
  ASSERT_TRUE(lowestPartnersInOnePass(60, types.data(), xyz.data(), 4, imageTypes.data(), images.data(), 0.5,
                                      found.data()));
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(found[static_cast<std::size_t>(j)],
              firstPartnerByScan(60, types.data(), xyz.data(), images.data() + 3 * j, imageTypes[static_cast<std::size_t>(j)]))
        << j;
  }
  EXPECT_EQ(found[1], -1);
  EXPECT_EQ(found[3], -1);
}

// Images spread over no more than a few subnormal steps (or not at all) still sort and answer as
// the scan does.
TEST(LowestPartners, ImagesOfNoExtent) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  for (const double tol : {0.0, 0.5}) {
    test::ScopedSymtol scoped(tol);
    for (const double step : {0.0, tiny}) {
      std::vector<double> xyz;
      std::vector<int> types;
      for (int i = 0; i < 60; ++i) {
        xyz.insert(xyz.end(), {step * (i % 3), -step * (i % 2), 0.0});
        types.push_back(1 + i % 2);
      }
      std::vector<int> found(60, -7);
      ASSERT_TRUE(lowestPartnersInOnePass(60, types.data(), xyz.data(), 60, types.data(), xyz.data(), tol, found.data()));
      for (int j = 0; j < 60; ++j) {
        EXPECT_EQ(found[static_cast<std::size_t>(j)],
                  firstPartnerByScan(60, types.data(), xyz.data(), xyz.data() + 3 * j, types[static_cast<std::size_t>(j)]))
            << "tol " << tol << " step " << step << " image " << j;
      }
    }
  }
}

// What the one pass cannot answer it refuses, so the caller asks image by image.
TEST(LowestPartners, RefusesWhatItCannotAnswer) {
  struct Case {
    const char* what;
    double atom, image, tol;
  };
  const Case cases[] = {
      {"NaN atom", kNan, 1.0, 0.2},       {"infinite atom", kInf, 1.0, 0.2}, {"NaN image", 1.0, kNan, 0.2},
      {"infinite image", 1.0, -kInf, 0.2}, {"huge atom", 1e200, 1.0, 0.2},   {"tolerance 1", 1.0, 1.0, 1.0},
      {"negative tolerance", 1.0, 1.0, -1e-3}, {"NaN tolerance", 1.0, 1.0, kNan},
  };
  for (const Case& c : cases) {
    std::vector<double> xyz = {0, 0, 0, c.atom, 0, 0};
    const std::vector<int> types = {1, 1};
    const std::vector<double> images = {c.image, 0, 0};
    int found = -7;
    EXPECT_FALSE(lowestPartnersInOnePass(2, types.data(), xyz.data(), 1, types.data(), images.data(), c.tol, &found))
        << c.what;
  }
}

// Registration through an index: wide and narrow windows in one molecule, partners already known
// for some images, and molecules the one pass must leave to the index (non-finite atoms or
// images), all answered as the scan answers.
TEST(LowestPartners, UnderAMapAnswersAsTheScan) {
  std::mt19937 rng(17);
  const double tolerances[] = {1e-4, 0.05, 0.2, 0.6, 0.96};
  LowestPartnerScratch kept;  // kept from one molecule to the next, as a list keeps it
  for (int trial = 0; trial < 40; ++trial) {
    const double tol = tolerances[static_cast<std::size_t>(trial) % std::size(tolerances)];
    test::ScopedSymtol scoped(tol);
    const int n = 48 + static_cast<int>(rng() % 500);
    Atoms m = molecule(rng, trial % 2, n, 10.0, tol);
    if (trial % 10 == 7) m.xyz[5] = kNan;
    if (trial % 10 == 9) m.xyz[4] = kInf;
    std::vector<double> map = someMap(rng);
    if (trial % 10 == 3) map[0] = kNan;  // every image of an atom with x != 0 is NaN
    std::vector<int> expected(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      double to[3];
      imageUnder(map.data(), m.at(i), to);
      expected[static_cast<std::size_t>(i)] =
          firstPartnerByScan(n, m.types.data(), m.xyz.data(), to, m.types[static_cast<std::size_t>(i)]);
    }
    const PartnerIndex index(n, m.types.data(), m.xyz.data());
    const auto provenEveryFifth = [&](int i, const double*) { return i % 5 == 0 ? expected[static_cast<std::size_t>(i)] : -1; };
    LowestPartnerScratch fresh;
    const int stride = 3;
    std::vector<int> out(static_cast<std::size_t>(stride * n), -7);
    lowestPartnersUnder([&]() -> const PartnerIndex& { return index; }, provenEveryFifth, n, m.types.data(),
                        m.xyz.data(), map.data(), out.data(), stride, trial % 4 == 0 ? &fresh : &kept);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(out[static_cast<std::size_t>(stride * i)], expected[static_cast<std::size_t>(i)] + 1)
          << "trial " << trial << " tol " << tol << " atom " << i;
      ASSERT_EQ(out[static_cast<std::size_t>(stride * i + 1)], -7) << "only every stride-th entry is written";
    }
  }
}

// When every partner is known the index is never asked for (building it is the costly part).
TEST(LowestPartners, KnownPartnersNeedNoIndex) {
  test::ScopedSymtol scoped(0.5);
  std::vector<double> xyz;
  std::vector<int> types;
  for (int i = 0; i < 100; ++i) {
    xyz.insert(xyz.end(), {1.0 * (i % 5), 1.0 * (i / 5 % 5), 1.0 * (i / 25)});
    types.push_back(6);
  }
  const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<int> known(100);
  for (int i = 0; i < 100; ++i) known[static_cast<std::size_t>(i)] = i;  // each atom its own image
  int asked = 0;
  const PartnerIndex index(100, types.data(), xyz.data());
  std::vector<int> out(100, -7);
  LowestPartnerScratch scratch;
  lowestPartnersUnder(
      [&]() -> const PartnerIndex& {
        ++asked;
        return index;
      },
      [&](int i, const double*) { return known[static_cast<std::size_t>(i)]; }, 100, types.data(), xyz.data(), identity.data(), out.data(), 1, &scratch);
  EXPECT_EQ(asked, 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i + 1);
}

}  // namespace
}  // namespace corvin
