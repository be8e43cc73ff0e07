#include "support/standard_elements.h"

#include <cmath>

namespace corvin::test {
namespace {

using groupkit::Mat3;
using groupkit::Vec3;
using groupkit::improper;
using groupkit::inversion;
using groupkit::reflection;
using groupkit::rotation;

constexpr double kPi = 3.141592653589793;

Vec3 tilted(double polar, double azimuth) {
  return {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
}

}  // namespace

bool mapsOntoItself(const Mat3& a, const std::vector<double>& xyz, const std::vector<int>& types,
                    double dist) {
  const std::size_t n = types.size();
  std::vector<bool> used(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 y = groupkit::apply(a, {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    bool found = false;
    for (std::size_t j = 0; j < n && !found; ++j) {
      if (used[j] || types[j] != types[i]) continue;
      const double dx = y[0] - xyz[3 * j], dy = y[1] - xyz[3 * j + 1], dz = y[2] - xyz[3 * j + 2];
      if (dx * dx + dy * dy + dz * dz <= dist * dist) used[j] = found = true;
    }
    if (!found) return false;
  }
  return true;
}

std::vector<std::vector<Mat3>> standardGenerators(const std::string& code, int n) {
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const Mat3 cn = rotation(z, 2 * kPi / n);
  const Mat3 c2x = rotation(x, kPi);
  // Angle between a three-fold and a four-fold axis of the cube; between neighbouring five-fold
  // axes of the icosahedron.
  const double cubeTilt = std::acos(1.0 / std::sqrt(3.0));
  const double icoTilt = std::atan(2.0);
  if (code == "C1 ") return {{}};
  if (code == "CS ") return {{reflection(x)}, {reflection(y)}, {reflection(z)}};
  if (code == "CI ") return {{inversion()}};
  if (code == "CN ") return {{cn}};
  if (code == "CNV") return {{cn, reflection(y)}};
  if (code == "CNH") return {{cn, reflection(z)}};
  if (code == "S2N") return {{improper(z, kPi / n)}};
  if (code == "DN ") return {{cn, c2x}};
  if (code == "DNH") return {{cn, c2x, reflection(z)}};
  if (code == "DND") {
    // The diagonal mirrors bisect neighbouring two-fold axes; the first lies at pi/(2n) from x.
    const double a = kPi / (2 * n);
    return {{cn, c2x, reflection({-std::sin(a), std::cos(a), 0})}};
  }
  // Linear: every turn about z (one radian stands for all) and every plane through z.
  if (code == "CIV") return {{rotation(z, 1.0), reflection(x)}};
  if (code == "DIH") return {{rotation(z, 1.0), reflection(x), inversion()}};
  if (code == "TD ") {
    // C3 along z and the mirror through z and x, which holds one S4 axis on one side of z.
    std::vector<std::vector<Mat3>> alt;
    for (const double side : {0.0, kPi}) {
      alt.push_back({rotation(z, 2 * kPi / 3), reflection(y), improper(tilted(cubeTilt, side), kPi / 2)});
    }
    return alt;
  }
  if (code == "O  ") return {{rotation(z, kPi / 2), rotation(x, kPi / 2)}};
  if (code == "OH ") return {{rotation(z, kPi / 2), rotation(x, kPi / 2), inversion()}};
  if (code == "IH ") {
    // C5 along z, C2 along x, the inversion, and a neighbouring five-fold axis at atan(2) from z,
    // at azimuth pi/10 or 3 pi/10 (the two placements the two-fold axis along x allows).
    std::vector<std::vector<Mat3>> alt;
    for (const double azimuth : {kPi / 10, 3 * kPi / 10}) {
      alt.push_back({rotation(z, 2 * kPi / 5), c2x, inversion(), rotation(tilted(icoTilt, azimuth), 2 * kPi / 5)});
    }
    return alt;
  }
  // "TH ": the main axis found (three- or two-fold) along z with the inversion; the search ties no
  // other axis of the group to x.
  if (code == "TH ") return {{cn, inversion()}};
  return {};
}

bool hasStandardElements(const std::string& code, int n, const std::vector<double>& xyz,
                         const std::vector<int>& types, double dist) {
  for (const auto& alternative : standardGenerators(code, n)) {
    bool all = true;
    for (const Mat3& g : alternative) all = all && mapsOntoItself(g, xyz, types, dist);
    if (all) return true;
  }
  return false;
}

}  // namespace corvin::test
