// The d-shell transformation against the functions themselves: function c evaluated at M x must
// equal the combination of the functions at x that the matrix gives, for turns and improper
// operations in general directions, in both the Cartesian and the spherical normalisation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "support/colmajor.h"
#include "symmetry/tables/shell_transforms.h"

namespace {

namespace cm = corvin::test::colmajor;

std::vector<double> cartesianFunctions(const cm::Vec3& p) {
  const double x = p[0], y = p[1], z = p[2], r3 = std::sqrt(3.0);
  return {x * x, y * y, z * z, r3 * x * y, r3 * x * z, r3 * y * z};
}

std::vector<double> sphericalFunctions(const cm::Vec3& p) {
  const double x = p[0], y = p[1], z = p[2], r3 = std::sqrt(3.0);
  return {(3 * z * z - (x * x + y * y + z * z)) / 2, r3 / 2 * (x * x - y * y), r3 * x * y, r3 * x * z, r3 * y * z};
}

TEST(ShellTransforms, DFunctionsAtTheImagePoint) {
  const std::array<cm::Mat3, 4> operations = {
      cm::rodrigues(1.1, cm::normalized({0.2, 0.5, -0.7})),
      cm::rodrigues(2.0 * std::acos(-1.0) / 3.0, cm::normalized({1, 1, 1})),
      cm::reflection(cm::normalized({0.4, -0.1, 0.9})),
      cm::scaled(cm::rodrigues(0.7, cm::normalized({-0.3, 0.8, 0.2})), -1.0),  // an improper turn
  };
  const std::array<cm::Vec3, 3> points = {cm::Vec3{0.3, -1.2, 0.8}, cm::Vec3{1, 0, 0}, cm::Vec3{-0.5, 0.25, 2}};
  for (bool spherical : {false, true}) {
    const int n = spherical ? corvin::kSphericalD : corvin::kCartesianD;
    auto functions = spherical ? sphericalFunctions : cartesianFunctions;
    for (const cm::Mat3& m : operations) {
      std::array<double, 36> d{};
      corvin::dShellTransform(m.data(), spherical, d.data());
      for (const cm::Vec3& x : points) {
        const std::vector<double> image = functions(cm::apply(m, x)), here = functions(x);
        for (int c = 0; c < n; ++c) {
          double combined = 0;
          for (int j = 0; j < n; ++j) combined += d[c + 6 * j] * here[j];
          EXPECT_NEAR(image[c], combined, 1e-12) << (spherical ? "spherical" : "Cartesian") << " function " << c;
        }
      }
      if (spherical)
        for (int i = 0; i < 6; ++i) {
          EXPECT_EQ(d[5 + 6 * i], 0.0);
          EXPECT_EQ(d[i + 6 * 5], 0.0);
        }
    }
  }
}

}  // namespace
