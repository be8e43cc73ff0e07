// Irreducible representations of the point groups the symmetry search produces, built by
// Mulliken's rules, and their characters and matrix elements evaluated from an operation matrix.
//
// Every axial group keeps its principal axis along z, so an operation matrix M (column-major,
// acting on positions by M^T) splits into a 2 x 2 block A on the xy plane and M(3,3) = +-1.
// Each representation is one of a few carrier kinds:
//   one-dimensional:  det(M)^e * det(A)^a * cos(m psi)      (m = 0: no cosine factor)
//   harmonic E_j:     M(3,3)^e * 2 cos(j psi) when det(A) = +1, else 0
// with psi = atan2(A(2,1), A(1,1)): the turning angle of a rotation block, twice the angle of the
// line of a reflection block. The linear group without inversion also has the diagonal elements
// of its E1 partners (M(1,1), M(2,2)); the tetrahedral group uses the trace of M.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace corvin::derive {

using Mat3 = std::array<double, 9>;  // column-major: element (i, j) at (i - 1) + 3 (j - 1)

inline double at(const Mat3& m, int i, int j) { return m[(i - 1) + 3 * (j - 1)]; }

inline double det3(const Mat3& m) {
  return at(m, 1, 1) * (at(m, 2, 2) * at(m, 3, 3) - at(m, 2, 3) * at(m, 3, 2)) -
         at(m, 1, 2) * (at(m, 2, 1) * at(m, 3, 3) - at(m, 2, 3) * at(m, 3, 1)) +
         at(m, 1, 3) * (at(m, 2, 1) * at(m, 3, 2) - at(m, 2, 2) * at(m, 3, 1));
}

inline Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 p{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 3; ++k) s += at(a, i, k) * at(b, k, j);
      p[(i - 1) + 3 * (j - 1)] = s;
    }
  return p;
}

inline Mat3 transpose(const Mat3& a) {
  Mat3 t{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t[(i - 1) + 3 * (j - 1)] = at(a, j, i);
  return t;
}

inline double trace(const Mat3& m) { return at(m, 1, 1) + at(m, 2, 2) + at(m, 3, 3); }

inline bool sameMatrix(const Mat3& a, const Mat3& b, double tol = 1e-6) {
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a[i] - b[i]) > tol) return false;
  return true;
}

enum class Carrier {
  OneDim,        // det(M)^e det(A)^a cos(m psi)
  Harmonic,      // M(3,3)^e 2 cos(j psi), 0 under reflection blocks
  AxisDiagonal,  // M(i,i), i = index
  CubicE,        // (tr(M)^2 + tr(M^2)) / 2 - 1 - tr(M): the E part of the symmetric square
  CubicT1,       // det(M) tr(M): an axial vector
  CubicT2,       // tr(M): the position vector
};

struct Irrep {
  std::string label;   // mixed case, at most three characters
  Carrier carrier = Carrier::OneDim;
  bool improperSign = false;  // e above
  bool planeSign = false;     // a above
  int index = 0;              // m, j or the axis of the carrier
  int dimension() const {
    switch (carrier) {
      case Carrier::OneDim:
      case Carrier::AxisDiagonal:
        return 1;
      case Carrier::Harmonic:
      case Carrier::CubicE:
        return 2;
      default:
        return 3;
    }
  }
};

inline double planeDeterminant(const Mat3& m) {
  return at(m, 1, 1) * at(m, 2, 2) - at(m, 1, 2) * at(m, 2, 1);
}

inline double planeAngle(const Mat3& m) { return std::atan2(at(m, 2, 1), at(m, 1, 1)); }

inline double character(const Irrep& r, const Mat3& m) {
  switch (r.carrier) {
    case Carrier::OneDim: {
      double v = 1.0;
      if (r.improperSign) v *= det3(m) < 0.0 ? -1.0 : 1.0;
      if (r.planeSign) v *= planeDeterminant(m) < 0.0 ? -1.0 : 1.0;
      if (r.index > 0) v *= std::cos(r.index * planeAngle(m));
      return v;
    }
    case Carrier::Harmonic: {
      if (planeDeterminant(m) < 0.0) return 0.0;
      const double v = 2.0 * std::cos(r.index * planeAngle(m));
      return r.improperSign ? v * at(m, 3, 3) : v;
    }
    case Carrier::AxisDiagonal:
      return at(m, r.index, r.index);
    case Carrier::CubicE: {
      const double t = trace(m);
      return (t * t + trace(product(m, m))) / 2.0 - 1.0 - t;
    }
    case Carrier::CubicT1:
      return (det3(m) < 0.0 ? -1.0 : 1.0) * trace(m);
    case Carrier::CubicT2:
      return trace(m);
  }
  return 0.0;
}

// The elements (1,1) and (2,1) of a two-dimensional representation for the partner directions
// a and b in the xy plane: s a^T A a and s a^T A b, s = M(3,3) for the carriers that change sign
// with z, 1 otherwise.
struct Partners {
  double a[2];
  double b[2];
};

inline std::array<double, 2> matrixElements(const Irrep& r, const Partners& p, const Mat3& m) {
  double e11 = 0.0, e21 = 0.0;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      e11 += p.a[i - 1] * at(m, i, j) * p.a[j - 1];
      e21 += p.a[i - 1] * at(m, i, j) * p.b[j - 1];
    }
  const double s = r.improperSign ? at(m, 3, 3) : 1.0;
  return {s * e11, s * e21};
}

namespace detail {

inline Irrep oneDim(std::string label, bool e, bool a, int m) {
  Irrep r;
  r.label = std::move(label);
  r.improperSign = e;
  r.planeSign = a;
  r.index = m;
  return r;
}

inline Irrep harmonic(std::string label, bool e, int j) {
  Irrep r;
  r.label = std::move(label);
  r.carrier = Carrier::Harmonic;
  r.improperSign = e;
  r.index = j;
  return r;
}

inline std::string eLabel(int j, int count) { return count == 1 ? "E" : "E" + std::to_string(j); }

// Groups with an inversion centre at sigma_h R(pi): det(M) = -1, A = R(pi). A one-dimensional
// carrier with cosine index m has the character (-1)^(e + m) there, a harmonic j (-1)^(e + j):
// e is chosen to make g even and u odd.
inline bool parityExponent(int index, bool ungerade) { return ((index % 2) == 1) != ungerade; }

// The rotations, the vertical elements and the two-dimensional harmonics of an axial group of
// order n, without the horizontal-plane suffixes: CN (vertical = false) or CNV/DN (true).
struct AxialPart {
  std::string base;   // label without suffix
  bool planeSign;
  int index;          // m of a B, j of an E, 0 for A
  bool twoDim;
};

inline std::vector<AxialPart> axialParts(int n, bool vertical) {
  std::vector<AxialPart> parts;
  if (vertical) {
    parts.push_back({"A1", false, 0, false});
    parts.push_back({"A2", true, 0, false});
    if (n % 2 == 0) {
      parts.push_back({"B1", false, n / 2, false});
      parts.push_back({"B2", true, n / 2, false});
    }
  } else {
    parts.push_back({"A", false, 0, false});
    if (n % 2 == 0) parts.push_back({"B", false, n / 2, false});
  }
  const int count = (n - 1) / 2;
  for (int j = 1; j <= count; ++j) parts.push_back({eLabel(j, count), false, j, true});
  return parts;
}

}  // namespace detail

// The representations of a group code with its order, in the order of their labels; empty when
// the library carries no table for it.
inline std::vector<Irrep> irrepsOf(const std::string& code, int n) {
  using detail::harmonic;
  using detail::oneDim;
  std::vector<Irrep> out;
  const bool even = n % 2 == 0;
  if (code == "CS ") return {oneDim("A'", false, false, 0), oneDim("A\"", true, false, 0)};
  if (code == "CI ") return {oneDim("Ag", false, false, 0), oneDim("Au", true, false, 0)};
  if (code == "TD ") {
    out = {oneDim("A1", false, false, 0), oneDim("A2", true, false, 0)};
    for (auto [label, carrier] : {std::pair{"E", Carrier::CubicE}, std::pair{"T1", Carrier::CubicT1},
                                  std::pair{"T2", Carrier::CubicT2}}) {
      Irrep r;
      r.label = label;
      r.carrier = carrier;
      out.push_back(r);
    }
    return out;
  }
  if (code == "DIH") {
    return {oneDim("Sg+", false, false, 0), oneDim("Sg-", false, true, 0), harmonic("Pig", true, 1),
            harmonic("Dg", false, 2),       oneDim("Su+", true, true, 0),  oneDim("Su-", true, false, 0),
            harmonic("Piu", false, 1),      harmonic("Du", true, 2)};
  }
  if (code == "CIV") {
    out = {oneDim("A1", false, false, 0), oneDim("A2", false, true, 0), harmonic("E1", false, 1)};
    for (auto [label, axis] : {std::pair{"E1y", 2}, std::pair{"E1x", 1}}) {
      Irrep r;
      r.label = label;
      r.carrier = Carrier::AxisDiagonal;
      r.index = axis;
      out.push_back(r);
    }
    return out;
  }
  if (n < 2 || n > 6) return out;

  // The two-fold groups name their three half turns (or their planes) by axis: B1, B2 and B3 are
  // +1 under the half turn about z, y and x; in C2v B1 is +1 under sigma(yz), the first plane.
  if (code == "DN " && n == 2)
    return {oneDim("A", false, false, 0), oneDim("B1", false, true, 0), oneDim("B2", false, true, 1),
            oneDim("B3", false, false, 1)};
  if (code == "DNH" && n == 2) {
    for (bool u : {false, true}) {
      const char* s = u ? "u" : "g";
      out.push_back(oneDim(std::string("A") + s, u, false, 0));
      out.push_back(oneDim(std::string("B1") + s, detail::parityExponent(0, u), true, 0));
      out.push_back(oneDim(std::string("B2") + s, detail::parityExponent(1, u), true, 1));
      out.push_back(oneDim(std::string("B3") + s, detail::parityExponent(1, u), false, 1));
    }
    return out;
  }
  if (code == "CNV" && n == 2)
    return {oneDim("A1", false, false, 0), oneDim("A2", false, true, 0), oneDim("B1", false, true, 1),
            oneDim("B2", false, false, 1)};

  if (code == "CN " || code == "DN " || code == "CNV") {
    for (const auto& p : detail::axialParts(n, code != "CN "))
      out.push_back(p.twoDim ? harmonic(p.base, false, p.index) : oneDim(p.base, false, p.planeSign, p.index));
    return out;
  }
  if (code == "CNH" || code == "DNH") {
    // Odd n: primes tell sigma_h (+1 ', -1 "). Even n: g and u tell the inversion.
    for (bool second : {false, true}) {
      for (const auto& p : detail::axialParts(n, code == "DNH")) {
        std::string label = p.base;
        bool e = second;
        if (even) {
          label += second ? "u" : "g";
          e = detail::parityExponent(p.index, second);
        } else {
          label += second ? "\"" : "'";
        }
        out.push_back(p.twoDim ? harmonic(label, e, p.index) : oneDim(label, e, p.planeSign, p.index));
      }
    }
    return out;
  }
  if (code == "DND" || code == "S2N") {
    if (code == "S2N" && n > 4) return out;
    const bool vertical = code == "DND";
    if (even) {
      // No inversion: the improper rotations act on the harmonics like rotations by their angle,
      // so E_j runs to j = n - 1; B is +1 under the rotations about z, -1 under the improper ones.
      if (vertical) {
        out = {oneDim("A1", false, false, 0), oneDim("A2", false, true, 0), oneDim("B1", true, false, 0),
               oneDim("B2", true, true, 0)};
      } else {
        out = {oneDim("A", false, false, 0), oneDim("B", true, false, 0)};
      }
      for (int j = 1; j <= n - 1; ++j) out.push_back(harmonic(detail::eLabel(j, n - 1), false, j));
      return out;
    }
    for (bool u : {false, true}) {
      const char* s = u ? "u" : "g";
      if (vertical) {
        out.push_back(oneDim(std::string("A1") + s, u, false, 0));
        out.push_back(oneDim(std::string("A2") + s, u, true, 0));
      } else {
        out.push_back(oneDim(std::string("A") + s, u, false, 0));
      }
      const int count = (n - 1) / 2;
      for (int j = 1; j <= count; ++j)
        out.push_back(harmonic(detail::eLabel(j, count) + s, detail::parityExponent(j, u), j));
    }
    return out;
  }
  return out;
}

}  // namespace corvin::derive
