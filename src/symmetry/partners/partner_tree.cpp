/*
 * Sorts the atoms by type, splits each type's run into its own k-d tree, and answers partner
 * queries by walking that tree. Construction permutes one shared atom array in place, so a node is
 * just an index range plus a box, and children are indices into one node vector. A query picks the
 * root by type, then descends with pruning on boxes and atom numbers, leaving the exact agreement
 * test to the leaves. After construction nothing is modified.
 */
#include "symmetry/partners/partner_tree.h"

#include <algorithm>
#include <limits>

namespace corvin {
namespace {

// A range of 9 atoms still splits, into leaves of 4 and 5.
constexpr int kLeafAtoms = 8;

}  // namespace

// One query's constants, shared by the whole descent. `below` is an exclusive limit on atom
// numbers; `inner` says whether the inner box may be used to accept a node untested.
struct PartnerTree::Query {
  const double* p;
  int below;
  double tol;
  double outerLo[3], outerHi[3];
  double innerLo[3], innerHi[3];
  bool inner;
};

PartnerTree::PartnerTree(std::vector<Atom> atoms) : atoms_(std::move(atoms)) {
  // Sorting by type makes each type one contiguous run and leaves roots_ ascending, which the
  // binary searches over it rely on.
  std::sort(atoms_.begin(), atoms_.end(), [](const Atom& a, const Atom& b) {
    return a.type != b.type ? a.type < b.type : a.atom < b.atom;
  });
  nodes_.reserve(2 * atoms_.size() / kLeafAtoms + 2);
  for (std::size_t i = 0; i < atoms_.size();) {
    std::size_t j = i;
    while (j < atoms_.size() && atoms_[j].type == atoms_[i].type) ++j;
    roots_.emplace_back(atoms_[i].type, build(static_cast<int>(i), static_cast<int>(j)));
    i = j;
  }
}

// The range must not be empty, since its first atom seeds the box and the lowest number. The node
// is stored before its children, so its index is fixed while they are appended.
int PartnerTree::build(int begin, int end) {
  Node node{{0, 0, 0}, {0, 0, 0}, atoms_[static_cast<std::size_t>(begin)].atom, begin, end, -1, -1, 0, 0.0};
  for (int c = 0; c < 3; ++c) node.lo[c] = node.hi[c] = atoms_[static_cast<std::size_t>(begin)].xyz[c];
  for (int k = begin; k < end; ++k) {
    const Atom& a = atoms_[static_cast<std::size_t>(k)];
    // Scanned rather than read from the first atom, because partitioning in the ancestors has
    // broken the order by number.
    node.lowest = std::min(node.lowest, a.atom);
    for (int c = 0; c < 3; ++c) {
      node.lo[c] = std::min(node.lo[c], a.xyz[c]);
      node.hi[c] = std::max(node.hi[c], a.xyz[c]);
    }
  }
  const int index = static_cast<int>(nodes_.size());
  nodes_.push_back(node);
  if (end - begin <= kLeafAtoms) {
    // Restores ascending numbers after the ancestors' partitioning; the leaf loops stop early on
    // the strength of it.
    std::sort(atoms_.begin() + begin, atoms_.begin() + end,
              [](const Atom& a, const Atom& b) { return a.atom < b.atom; });
    return index;
  }
  int axis = 0;
  for (int c = 1; c < 3; ++c) {
    if (node.hi[c] - node.lo[c] > node.hi[axis] - node.lo[axis]) axis = c;
  }
  // With more than kLeafAtoms atoms both halves are non-empty, so recursion ends even when all
  // coordinates coincide. Atoms equal to the split value may land on either side.
  const int middle = begin + (end - begin) / 2;
  std::nth_element(atoms_.begin() + begin, atoms_.begin() + middle, atoms_.begin() + end,
                   [axis](const Atom& a, const Atom& b) { return a.xyz[axis] < b.xyz[axis]; });
  const int left = build(begin, middle);
  const int right = build(middle, end);
  // Looked up only now: the recursive calls append to nodes_ and may reallocate it, which would
  // invalidate an earlier reference.
  Node& built = nodes_[static_cast<std::size_t>(index)];
  built.left = left;
  built.right = right;
  built.axis = axis;
  built.split = atoms_[static_cast<std::size_t>(middle)].xyz[axis];
  return index;
}

int PartnerTree::find(const double* p, int type, bool anyWill, double tol, const AgreementRange* range,
                      int below) const {
  // Node indices are never negative, so (type, -1) sorts just before that type's entry.
  const auto root = std::lower_bound(roots_.begin(), roots_.end(), std::make_pair(type, -1));
  if (root == roots_.end() || root->first != type) return -1;
  Query q{p, below, tol, {}, {}, {}, {}, true};
  for (int c = 0; c < 3; ++c) {
    q.outerLo[c] = range[c].outerLo;
    q.outerHi[c] = range[c].outerHi;
    q.innerLo[c] = range[c].innerLo;
    q.innerHi[c] = range[c].innerHi;
    // Written as a negation so that a NaN end also counts as an empty inner range; nodes are then
    // never accepted whole.
    if (!(range[c].innerLo <= range[c].innerHi)) q.inner = false;
  }
  if (anyWill) return visitAny(root->second, q);
  // `below` doubles as the "nothing found" value: best only ever decreases, so equality at the end
  // means no partner.
  int best = below;
  // The leaf where p itself would lie first: an image usually lands on or next to its partner, and
  // an early answer prunes the rest.
  int node = root->second;
  while (nodes_[static_cast<std::size_t>(node)].left >= 0) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    node = p[n.axis] < n.split ? n.left : n.right;
  }
  const Node& leaf = nodes_[static_cast<std::size_t>(node)];
  for (int k = leaf.begin; k < leaf.end; ++k) {
    const Atom& a = atoms_[static_cast<std::size_t>(k)];
    if (a.atom >= best) break;
    if (agreesUnder(p, a.xyz, tol)) {
      best = a.atom;
      break;
    }
  }
  // The leaf's answer is only an upper limit. A lower-numbered partner may sit in another node, so
  // the search restarts at the root, skipping nodes that cannot beat it.
  visit(root->second, q, best);
  return best == below ? -1 : best;
}

double PartnerTree::leastBound(const double* p, int type) const {
  const auto root = std::lower_bound(roots_.begin(), roots_.end(), std::make_pair(type, -1));
  double best = std::numeric_limits<double>::infinity();
  if (root == roots_.end() || root->first != type) return best;
  closest(root->second, p, best);
  return best;
}

// agreementBound of p and the point of the box nearest to p per coordinate, with the box's largest
// magnitude in the denominator: no atom in the node has a smaller bound.
double PartnerTree::boxBound(const Node& node, const double* p) const {
  double least = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double gap = p[c] < node.lo[c] ? node.lo[c] - p[c] : (p[c] > node.hi[c] ? p[c] - node.hi[c] : 0.0);
    const double top = std::fmax(std::fabs(node.lo[c]), std::fabs(node.hi[c]));
    // For example, with p at 0 and a box from 2 to 3 on one axis, the gap is 2 and the largest
    // magnitude 3, giving 2 * 2 / (0 + 1 + 3) = 1. Taking the largest magnitude keeps the quotient
    // low, as pruning requires.
    least = std::fmax(least, 2.0 * gap / (std::fabs(p[c]) + 1.0 + top));
  }
  return least;
}

// Branch and bound, the child nearer in bound first.
void PartnerTree::closest(int index, const double* p, double& best) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  if (node.left < 0) {
    for (int k = node.begin; k < node.end; ++k) {
      best = std::fmin(best, agreementBound(p, atoms_[static_cast<std::size_t>(k)].xyz));
    }
    return;
  }
  const Node& l = nodes_[static_cast<std::size_t>(node.left)];
  const Node& r = nodes_[static_cast<std::size_t>(node.right)];
  const double lb = boxBound(l, p), rb = boxBound(r, p);
  const bool leftFirst = lb <= rb;
  if ((leftFirst ? lb : rb) < best) closest(leftFirst ? node.left : node.right, p, best);
  // best may have dropped during the first descent, so this test often prunes the second child.
  if ((leftFirst ? rb : lb) < best) closest(leftFirst ? node.right : node.left, p, best);
}

// An image usually lands near a partner: the child on p's side of the split is tried first, so a
// wide window stops at the first agreeing atom near p instead of visiting the nodes by number.
int PartnerTree::visitAny(int index, const Query& q) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  if (node.lowest >= q.below) return -1;
  bool inside = q.inner;
  for (int c = 0; c < 3; ++c) {
    if (node.hi[c] < q.outerLo[c] || node.lo[c] > q.outerHi[c]) return -1;
    inside = inside && node.lo[c] >= q.innerLo[c] && node.hi[c] <= q.innerHi[c];
  }
  // The lowest number is already known to be under q.below, so it is a valid answer without
  // testing any atom.
  if (inside) return node.lowest;
  if (node.left < 0) {
    for (int k = node.begin; k < node.end; ++k) {
      const Atom& a = atoms_[static_cast<std::size_t>(k)];
      if (a.atom >= q.below) break;
      if (agreesUnder(q.p, a.xyz, q.tol)) return a.atom;
    }
    return -1;
  }
  const bool leftFirst = q.p[node.axis] < node.split;
  const int found = visitAny(leftFirst ? node.left : node.right, q);
  // The split only orders the search; the far child must still be tried, since the window can
  // reach across it.
  return found >= 0 ? found : visitAny(leftFirst ? node.right : node.left, q);
}

void PartnerTree::visit(int index, const Query& q, int& best) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  // Every number here is at least node.lowest, so nothing in the node could improve best.
  if (node.lowest >= best) return;
  bool inside = q.inner;
  for (int c = 0; c < 3; ++c) {
    if (node.hi[c] < q.outerLo[c] || node.lo[c] > q.outerHi[c]) return;
    inside = inside && node.lo[c] >= q.innerLo[c] && node.hi[c] <= q.innerHi[c];
  }
  if (inside) {
    best = node.lowest;
    return;
  }
  if (node.left < 0) {
    for (int k = node.begin; k < node.end; ++k) {
      const Atom& a = atoms_[static_cast<std::size_t>(k)];
      if (a.atom >= best) return;
      if (agreesUnder(q.p, a.xyz, q.tol)) {
        // Numbers ascend within a leaf, so the first agreeing atom is its lowest.
        best = a.atom;
        return;
      }
    }
    return;
  }
  const Node& l = nodes_[static_cast<std::size_t>(node.left)];
  const Node& r = nodes_[static_cast<std::size_t>(node.right)];
  // Going to the child with the lower number first tends to reduce best early, and the other child
  // is then often rejected on entry. If the children's lowest numbers are 3 and 7 and the first
  // yields 5, the second is skipped.
  const bool leftFirst = l.lowest <= r.lowest;
  visit(leftFirst ? node.left : node.right, q, best);
  visit(leftFirst ? node.right : node.left, q, best);
}

}  // namespace corvin
