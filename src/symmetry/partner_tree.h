// Partner queries whose agreement window is wide: a k-d tree per atom type whose nodes know their
// bounding box and their lowest atom number. A node outside the window's outer box holds no
// partner; a node inside its inner box holds only partners, so its lowest number answers at once;
// only the atoms of nodes on the window's edge are compared one by one. The lowest partner is
// looked for in the nodes by number, any partner from p outwards. Answers are exactly those of the
// scan.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace corvin {

// fuzeq_ on the three components under tolerance tol: the very expression fuzeq_ evaluates.
inline bool agreesUnder(const double* p, const double* y, double tol) {
  for (int c = 0; c < 3; ++c) {
    if (!(std::fabs(p[c] - y[c]) <= (std::fabs(p[c]) + 1.0 + std::fabs(y[c])) * tol * 0.5)) return false;
  }
  return true;
}

// The values y that agree with a value a under a tolerance in [0, 1) form one interval. With
// h = tol / 2 and a >= 0: up to (a (1 + h) + h) / (1 - h), where y - a = h (a + y + 1); down to
// (a (1 - h) - h) / (1 + h), where a - y = h (a + y + 1), while that is not negative, else to
// a - h / (1 - h), where a - y = h (a - y + 1); the two lower ends meet at 0. For a < 0 the interval
// is that of -a turned over. The rounding of agreesUnder and of these ends moves them by a few 1e-16
// of |y| + 1 at most: `outer` is the interval widened by 1e-12 of that, holding every agreeing
// value, and `inner` narrowed by as much, holding only agreeing values (empty below tolerance 1e-6,
// where the margin would not be negligible).
struct AgreementRange {
  double outerLo, outerHi, innerLo, innerHi;
};

// The factors of those ends under one tolerance, computed once (their rounding is far inside the
// margin).
struct AgreementScale {
  double up = 1.0, upAdd = 0.0, down = 1.0, downSub = 0.0;  // (1+h)/(1-h), h/(1-h), (1-h)/(1+h), h/(1+h)
  bool inner = false;
  AgreementScale() = default;
  explicit AgreementScale(double tol)
      : up((1.0 + 0.5 * tol) / (1.0 - 0.5 * tol)),
        upAdd(0.5 * tol / (1.0 - 0.5 * tol)),
        down((1.0 - 0.5 * tol) / (1.0 + 0.5 * tol)),
        downSub(0.5 * tol / (1.0 + 0.5 * tol)),
        inner(tol >= 1e-6) {}
};

inline AgreementRange agreementRange(double a, const AgreementScale& f) {
  const double m = std::fabs(a);
  const double hi = m * f.up + f.upAdd;
  const double near = m * f.down - f.downSub;
  const double lo = near >= 0.0 ? near : m - f.upAdd;
  const double pad = 1e-12 * (hi + 1.0);
  AgreementRange r{lo - pad, hi + pad, lo + pad, hi - pad};
  if (!f.inner) {
    r.innerLo = 1.0;
    r.innerHi = -1.0;
  }
  if (a < 0.0) r = AgreementRange{-r.outerHi, -r.outerLo, -r.innerHi, -r.innerLo};
  return r;
}

inline AgreementRange agreementRange(double a, double tol) { return agreementRange(a, AgreementScale(tol)); }

// The least tolerance at which agreesUnder(p, y, tol) holds, up to rounding: the largest over the
// components of 2 |p - y| / (|p| + 1 + |y|), computed as agreesUnder rounds. Every step is
// monotonic, so the value for the nearest and smallest corner of a box bounds that of every point
// in it. For coordinates below 1e300 no tolerance below (1 - 1e-15) times the value agrees: the
// factor covers the rounding of the division here and of the product in agreesUnder.
inline double agreementBound(const double* p, const double* y) {
  double least = 0.0;
  for (int c = 0; c < 3; ++c) {
    least = std::fmax(least, 2.0 * std::fabs(p[c] - y[c]) / (std::fabs(p[c]) + 1.0 + std::fabs(y[c])));
  }
  return least;
}

class PartnerTree {
 public:
  // An atom with finite coordinates, as the tree holds it.
  struct Atom {
    double xyz[3];
    int type;
    int atom;
  };

  // Builds over the given atoms (may throw std::bad_alloc).
  explicit PartnerTree(std::vector<Atom> atoms);

  // The lowest agreeing atom of the type below `below` (or, with anyWill, any agreeing one), else
  // -1. range holds agreementRange of each coordinate of p under tol, the tolerance of the test.
  int find(const double* p, int type, bool anyWill, double tol, const AgreementRange* range, int below) const;
  // The least agreementBound of p and an atom of the type (infinity when the type has none).
  double leastBound(const double* p, int type) const;

 private:
  struct Node {
    double lo[3], hi[3];
    int lowest;      // lowest atom number in the node
    int begin, end;  // range in atoms_; a leaf's atoms ascend
    int left, right; // children, -1 for a leaf
    int axis;        // the split: atoms_ of left lie at or below split along axis, of right at or above
    double split;
  };
  struct Query;

  int build(int begin, int end);
  void visit(int node, const Query& q, int& best) const;
  // Some agreeing atom below q.below; -1 when none.
  int visitAny(int node, const Query& q) const;
  double boxBound(const Node& node, const double* p) const;
  void closest(int node, const double* p, double& best) const;

  std::vector<Atom> atoms_;
  std::vector<Node> nodes_;
  std::vector<std::pair<int, int>> roots_;  // (type, root node), ascending by type
};

}  // namespace corvin
