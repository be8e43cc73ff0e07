// Partner queries whose agreement window is wide: a k-d tree per atom type whose nodes know their
// bounding box and their lowest atom number. A node outside the window's outer box holds no
// partner; a node inside its inner box holds only partners, so its lowest number answers at once;
// only the atoms of nodes on the window's edge are compared one by one. The lowest partner is
// looked for in the nodes by number, any partner from p outwards. Answers are exactly those of the
// scan.
#pragma once

#include <utility>
#include <vector>

#include "symmetry/primitives/agreement.h"

namespace corvin {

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
