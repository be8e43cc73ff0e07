#include "symmetry/lowest_partners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "symmetry/partner_tree.h"

namespace corvin {
namespace {

// Below this many atoms the index scans; so does the per-image path here.
constexpr int kMinAtoms = 48;
// Coordinates up to this magnitude keep every bound below far from overflow.
constexpr double kLargestCoordinate = 1e150;
// Below this tolerance no node is answered without testing its images.
constexpr double kInnerBoxTolerance = 1e-6;
// The margin of the agreement interval ends, relative to |y| + 1 (see AgreementBox).
constexpr double kEndMargin = 1e-11;
constexpr int kLeafImages = 4;
// Open images are counted in cells of kCountStep^3 places of the 1024^3 grid of the Z-order codes,
// for up to kCountedTypes types, and looked up for boxes reaching at most kCountedCellsPerClaim cells.
constexpr int kCountStep = 64;
constexpr std::size_t kCountCells = 1024 / kCountStep;
constexpr std::size_t kCountedTypes = 8;
constexpr int kCountedCellsPerClaim = 64;
// Atoms of one type claim images in blocks of this many, sharing the way down the tree.
constexpr int kBlockAtoms = 16;
// The pass costs about one claim per atom however few images it answers, while the index answers
// an image whose window spans few cells quickly: it pays when at least two thirds of the images
// have a window wider than the index's cells (the index would hand them to its tree).
constexpr int kWideShareNumerator = 2, kWideShareDenominator = 3;

// The images p agreeing with atom y, one coordinate at a time. With h = tol / 2 < 1/2 and
// f(p) = |p - y| - (|p| + 1 + |y|) h, f falls with slope 1 - h or 1 + h up to p = y and rises with
// slope 1 - h or 1 + h after it (its kinks are at y and 0), and f(y) < 0, so {f <= 0} is an
// interval [L, U] around y. Solving f = 0 on the linear pieces right of y gives three lines:
// A = y (1 + h) / (1 - h) + h / (1 - h) (for y >= 0), B = y + h / (1 - h) (for y < 0 < p) and
// C = y (1 - h) / (1 + h) + h / (1 + h) (for y < p <= 0). U is the largest of them: for y >= 0 it is
// A, which exceeds B and C there; for y < 0, A < B, and C - B = 2h / (1 + h) (-y - h / (1 - h)), so
// U = C exactly where C is a root (C <= 0, that is -y (1 - h) >= h) and U = B elsewhere. By symmetry
// L(y) = -U(-y). Both ends lie within 3 |y| + 1 of zero.
//
// Rounding, with u = 2^-53: the test evaluated in doubles (agreesUnder) passes whenever |p - y| <=
// (|p| + 1 + |y|) h (1 - 5u) and only if |p - y| <= (|p| + 1 + |y|) h (1 + 5u), so it passes where
// f(p) <= -5u (|p| + 1 + |y|) h and fails where f(p) > 5u (|p| + 1 + |y|) h. As f changes with slope
// at least 1/2 on either side of y, it is below -1e-14 (|y| + 1) on [L + m, U - m], and beyond
// [L - m, U + m] it is above 5u (|p| + 1 + |y|) h, for any m >= 1e-13 (|y| + 1) (there |p| <= 3 |y| +
// 1 + |p - U|, and (1 - h - 5u) |p - U| > 5u (4 |y| + 2) h). kEndMargin takes m a hundred times
// larger, which also covers the rounding of L, U and of the box ends, a few units in the last place
// of numbers below 4 (|y| + 1). Hence an image outside the outer box [L - m, U + m] in some
// coordinate does not agree with y, and one inside the inner box [L + m, U - m] in every coordinate
// agrees. For tol < 1e-6 the inner box is not used.
struct AgreementBox {
  double outerLo[3], outerHi[3];
  double innerLo[3], innerHi[3];
  bool inner;
};

class AgreementEnds {
 public:
  explicit AgreementEnds(double tol)
      : h_(0.5 * tol),
        up_((1.0 + h_) / (1.0 - h_)),
        upShift_(h_ / (1.0 - h_)),
        down_((1.0 - h_) / (1.0 + h_)),
        downShift_(h_ / (1.0 + h_)),
        inner_(tol >= kInnerBoxTolerance) {}

  AgreementBox box(const double* y) const {
    AgreementBox b{{}, {}, {}, {}, inner_};
    for (int c = 0; c < 3; ++c) {
      const double v = y[c];
      const double hi = std::max(std::max(v * up_ + upShift_, v + upShift_), v * down_ + downShift_);
      const double lo = std::min(std::min(v * up_ - upShift_, v - upShift_), v * down_ - downShift_);
      const double m = kEndMargin * (std::fabs(v) + 1.0);
      b.outerLo[c] = lo - m;
      b.outerHi[c] = hi + m;
      b.innerLo[c] = lo + m;
      b.innerHi[c] = hi - m;
    }
    return b;
  }

 private:
  double h_, up_, upShift_, down_, downShift_;
  bool inner_;
};

bool regular(const double* v) {
  return std::fabs(v[0]) <= kLargestCoordinate && std::fabs(v[1]) <= kLargestCoordinate &&
         std::fabs(v[2]) <= kLargestCoordinate;
}

// Spreads the low 10 bits of v three places apart.
std::uint64_t spreadBits(std::uint64_t v) {
  v &= 0x3FF;
  v = (v | (v << 16)) & 0x30000FF;
  v = (v | (v << 8)) & 0x300F00F;
  v = (v | (v << 4)) & 0x30C30C3;
  v = (v | (v << 2)) & 0x9249249;
  return v;
}

// Sorts (key, value) pairs by key, byte by byte from the lowest, skipping bytes all keys share.
void radixSort(std::vector<std::uint64_t>& keys, std::vector<int>& values, std::vector<std::uint64_t>& keysTo,
               std::vector<int>& valuesTo) {
  keysTo.resize(keys.size());
  valuesTo.resize(values.size());
  for (int shift = 0; shift < 64; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (std::uint64_t k : keys) ++start[((k >> shift) & 0xFF) + 1];
    if (std::find(start.begin(), start.end(), keys.size()) != start.end()) continue;  // one byte value
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::size_t to = start[(keys[i] >> shift) & 0xFF]++;
      keysTo[to] = keys[i];
      valuesTo[to] = values[i];
    }
    keys.swap(keysTo);
    values.swap(valuesTo);
  }
}

// A tree over the images of each type, whose nodes count the images still unanswered and bound
// them with a box that shrinks as they are answered. The images are ordered along a Z-order curve
// within each type, and nodes split where the highest bit in which the codes of their images
// differ changes: cells of an octree, built without a comparison sort.
class ImageTree {
 public:
  using Item = LowestPartnerScratch::Item;
  using Node = LowestPartnerScratch::Node;

  // source(k, p) writes image k (k < count) to p; typeOf(k) is its type; its answer goes to out[k].
  template <typename Source, typename TypeOf>
  ImageTree(int count, Source source, TypeOf typeOf, int* out, double tol, LowestPartnerScratch& scratch)
      : items_(scratch.items), nodes_(scratch.nodes), counts_(scratch.counts), out_(out), tol_(tol), ends_(tol) {
    items_.clear();
    nodes_.clear();
    counts_.clear();
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int k = 0; k < count; ++k) {
      double p[3];
      source(k, p);
      for (int c = 0; c < 3; ++c) {
        lo[c] = k == 0 ? p[c] : std::min(lo[c], p[c]);
        hi[c] = k == 0 ? p[c] : std::max(hi[c], p[c]);
      }
    }
    for (int c = 0; c < 3; ++c) {
      lo_[c] = lo[c];
      const double scale = 1023.0 / (hi[c] - lo[c]);  // infinite for equal (or all but equal) bounds
      scale_[c] = std::isfinite(scale) ? scale : 0.0;
    }
    std::vector<std::uint64_t>& codes = scratch.codes;
    std::vector<int>& order = scratch.order;
    codes.resize(static_cast<std::size_t>(count));
    order.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      double p[3];
      source(k, p);
      std::uint64_t code = 0;
      for (int c = 0; c < 3; ++c) code |= spreadBits(static_cast<std::uint64_t>(quantize(p[c], c))) << c;
      const auto type = static_cast<std::uint32_t>(typeOf(k)) ^ 0x80000000u;  // ascending as int
      codes[static_cast<std::size_t>(k)] = static_cast<std::uint64_t>(type) << 30 | code;
      order[static_cast<std::size_t>(k)] = k;
    }
    radixSort(codes, order, scratch.codesTo, scratch.orderTo);
    items_.reserve(static_cast<std::size_t>(count));
    for (int k : order) {
      double p[3];
      source(k, p);
      items_.push_back(Item{{p[0], p[1], p[2]}, k, true});
    }
    nodes_.reserve(items_.size() + 1);
    for (std::size_t i = 0; i < items_.size();) {
      std::size_t j = i;
      while (j < items_.size() && codes[j] >> 30 == codes[i] >> 30) ++j;
      roots_.emplace_back(typeOf(items_[i].image), build(static_cast<int>(i), static_cast<int>(j), codes));
      i = j;
    }
    if (roots_.size() <= kCountedTypes) {
      counts_.assign(roots_.size() * kCountCells * kCountCells * kCountCells, 0);
      for (std::size_t r = 0; r < roots_.size(); ++r) {
        const Node& root = nodes_[static_cast<std::size_t>(roots_[r].second)];
        for (int k = root.begin; k < root.end; ++k) ++counts_[countCell(static_cast<int>(r), items_[static_cast<std::size_t>(k)].xyz)];
      }
    }
  }

  // The number of types (their images under roots 0 .. types - 1, ascending by type).
  int types() const { return static_cast<int>(roots_.size()); }
  // The place of the type among the roots, or -1 when no image has it.
  int rootOf(int type) const {
    const auto it = std::lower_bound(roots_.begin(), roots_.end(), std::make_pair(type, -1));
    return it != roots_.end() && it->first == type ? static_cast<int>(it - roots_.begin()) : -1;
  }
  bool anyOpen(int root) const {
    return nodes_[static_cast<std::size_t>(roots_[static_cast<std::size_t>(root)].second)].remaining > 0;
  }

  // Answers every open image below the root that agrees with one of the first atoms (ascending, at
  // most kBlockAtoms of them) with the first of them it agrees with; returns how many atoms it took.
  int claim(int root, const int* atoms, int count, const double* xyz) {
    std::uint8_t active[kBlockAtoms];
    const int taken = std::min(count, kBlockAtoms);
    int m = 0;
    root_ = root;
    for (int k = 0; k < taken; ++k) {
      atoms_[k] = atoms[k];
      y_[k] = xyz + 3 * atoms[k];
      boxes_[k] = ends_.box(y_[k]);
      if (mayHoldOpen(boxes_[k])) active[m++] = static_cast<std::uint8_t>(k);
    }
    if (m > 0) visit(roots_[static_cast<std::size_t>(root)].second, active, m);
    return taken;
  }

 private:
  // The place of p_c on a scale of 1024 steps over the images' bounds: monotonic in p_c, so an image
  // inside a box lies between the places of the box's ends.
  int quantize(double v, int c) const {
    return static_cast<int>(std::min(std::max((v - lo_[c]) * scale_[c], 0.0), 1023.0));
  }
  // The counting cell of an image of the root's type.
  std::size_t countCell(int root, const double* p) const {
    std::size_t cell = static_cast<std::size_t>(root);
    for (int c = 0; c < 3; ++c) cell = cell * kCountCells + static_cast<std::size_t>(quantize(p[c], c) / kCountStep);
    return cell;
  }
  // False when no open image of the claim's type lies in a counting cell the outer box reaches,
  // so the atom claims nothing; true when it may, or the box reaches too many cells to count.
  bool mayHoldOpen(const AgreementBox& b) const {
    if (counts_.empty()) return true;
    int from[3], to[3], cells = 1;
    for (int c = 0; c < 3; ++c) {
      from[c] = quantize(b.outerLo[c], c) / kCountStep;
      to[c] = quantize(b.outerHi[c], c) / kCountStep;
      cells *= to[c] - from[c] + 1;
    }
    if (cells > kCountedCellsPerClaim) return true;
    const std::size_t base = static_cast<std::size_t>(root_) * kCountCells * kCountCells * kCountCells;
    for (int x = from[0]; x <= to[0]; ++x) {
      for (int y = from[1]; y <= to[1]; ++y) {
        const std::size_t row = base + (static_cast<std::size_t>(x) * kCountCells + static_cast<std::size_t>(y)) * kCountCells;
        for (int z = from[2]; z <= to[2]; ++z) {
          if (counts_[row + static_cast<std::size_t>(z)] > 0) return true;
        }
      }
    }
    return false;
  }
  void answer(Item& it, int atom) {
    it.open = false;
    out_[it.image] = atom;
    if (!counts_.empty()) --counts_[countCell(root_, it.xyz)];
  }

  // A node over items_[begin, end), split where the highest bit in which their codes differ
  // changes (halving when the codes are all equal).
  int build(int begin, int end, const std::vector<std::uint64_t>& codes) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{{0, 0, 0}, {0, 0, 0}, end - begin, begin, end, -1, -1});
    if (end - begin <= kLeafImages) {
      bound(nodes_.back());
      return index;
    }
    const std::uint64_t differ = codes[static_cast<std::size_t>(begin)] ^ codes[static_cast<std::size_t>(end - 1)];
    int middle = begin + (end - begin) / 2;
    if (differ != 0) {
      std::uint64_t top = differ;
      while ((top & (top - 1)) != 0) top &= top - 1;
      middle = static_cast<int>(std::partition_point(codes.begin() + begin, codes.begin() + end,
                                                     [top](std::uint64_t c) { return (c & top) == 0; }) -
                                codes.begin());
    }
    const int left = build(begin, middle, codes);
    const int right = build(middle, end, codes);
    Node& node = nodes_[static_cast<std::size_t>(index)];
    node.left = left;
    node.right = right;
    join(node);
    return index;
  }

  // The bounds of the open images of a leaf.
  void bound(Node& node) const {
    bool any = false;
    for (int k = node.begin; k < node.end; ++k) {
      const Item& it = items_[static_cast<std::size_t>(k)];
      if (!it.open) continue;
      for (int c = 0; c < 3; ++c) {
        node.lo[c] = any ? std::min(node.lo[c], it.xyz[c]) : it.xyz[c];
        node.hi[c] = any ? std::max(node.hi[c], it.xyz[c]) : it.xyz[c];
      }
      any = true;
    }
  }

  // The bounds of an inner node from those of its children that hold open images.
  void join(Node& node) const {
    const Node& l = nodes_[static_cast<std::size_t>(node.left)];
    const Node& r = nodes_[static_cast<std::size_t>(node.right)];
    const Node& first = l.remaining > 0 ? l : r;
    const Node& second = r.remaining > 0 ? r : l;
    for (int c = 0; c < 3; ++c) {
      node.lo[c] = std::min(first.lo[c], second.lo[c]);
      node.hi[c] = std::max(first.hi[c], second.hi[c]);
    }
  }

  // Answers every open image below the node with the atom; returns how many.
  int answerAll(int index, int atom) {
    Node& node = nodes_[static_cast<std::size_t>(index)];
    if (node.remaining == 0) return 0;
    int answered = 0;
    if (node.left < 0) {
      for (int k = node.begin; k < node.end; ++k) {
        Item& it = items_[static_cast<std::size_t>(k)];
        if (it.open) {
          answer(it, atom);
          ++answered;
        }
      }
    } else {
      answered = answerAll(node.left, atom) + answerAll(node.right, atom);
    }
    node.remaining = 0;
    return answered;
  }

  // Answers the open images below the node that agree with one of the active atoms of the claim
  // (ascending) with the first of them; returns how many.
  int visit(int index, const std::uint8_t* active, int count) {
    Node& node = nodes_[static_cast<std::size_t>(index)];
    std::uint8_t near[kBlockAtoms];
    int m = 0;
    for (int k = 0; k < count; ++k) {
      const AgreementBox& b = boxes_[active[k]];
      bool apart = false;
      for (int c = 0; c < 3; ++c) apart = apart || node.hi[c] < b.outerLo[c] || node.lo[c] > b.outerHi[c];
      if (!apart) near[m++] = active[k];
    }
    if (m == 0) return 0;
    // Atoms before near[0] agree with no image here, so when near[0] agrees with them all it
    // answers them all.
    const AgreementBox& first = boxes_[near[0]];
    bool inside = first.inner;
    for (int c = 0; c < 3; ++c) inside = inside && node.lo[c] >= first.innerLo[c] && node.hi[c] <= first.innerHi[c];
    if (inside) return answerAll(index, atoms_[near[0]]);
    int answered = 0;
    if (node.left < 0) {
      for (int k = node.begin; k < node.end; ++k) {
        Item& it = items_[static_cast<std::size_t>(k)];
        if (!it.open) continue;
        for (int j = 0; j < m; ++j) {
          if (agreesUnder(it.xyz, y_[near[j]], tol_)) {
            answer(it, atoms_[near[j]]);
            ++answered;
            break;
          }
        }
      }
      if (answered == 0) return 0;
      node.remaining -= answered;
      if (node.remaining > 0) bound(node);
      return answered;
    }
    if (nodes_[static_cast<std::size_t>(node.left)].remaining > 0) answered += visit(node.left, near, m);
    if (nodes_[static_cast<std::size_t>(node.right)].remaining > 0) answered += visit(node.right, near, m);
    if (answered == 0) return 0;
    node.remaining -= answered;
    if (node.remaining > 0) join(node);
    return answered;
  }

  std::vector<Item>& items_;
  std::vector<Node>& nodes_;
  // Open images per type in a coarse grid over the images' bounds, to pass over atoms whose box
  // holds none without going down the tree (empty with many types).
  std::vector<int>& counts_;
  std::vector<std::pair<int, int>> roots_;  // (type, root node), ascending by type
  int* out_;
  double tol_;
  AgreementEnds ends_;
  double lo_[3] = {0, 0, 0}, scale_[3] = {0, 0, 0};
  int root_ = 0;
  // The claim under way: its atoms, their coordinates and agreement boxes.
  int atoms_[kBlockAtoms] = {};
  const double* y_[kBlockAtoms] = {};
  AgreementBox boxes_[kBlockAtoms] = {};
};

// The one pass over the atoms: each type's atoms in ascending number, a block at a time, claim
// the open images of their type until none is left. An image is open when an atom claims it only
// if no lower atom agrees with it, so the atom that answers it is its lowest partner.
template <typename Source, typename TypeOf>
void claimAll(int n, const int* types, const double* xyz, int count, Source source, TypeOf typeOf, double tol,
              int* out, LowestPartnerScratch& scratch) {
  for (int k = 0; k < count; ++k) out[k] = -1;
  ImageTree tree(count, source, typeOf, out, tol, scratch);
  // The atoms grouped by the root of their type (counting sort), ascending within a group.
  std::vector<int> start(static_cast<std::size_t>(tree.types()) + 1, 0);
  const auto eachRoot = [&](auto&& f) {
    int lastType = 0, lastRoot = -1;
    for (int a = 0; a < n; ++a) {
      if (a == 0 || types[a] != lastType) lastRoot = tree.rootOf(lastType = types[a]);
      if (lastRoot >= 0) f(a, lastRoot);
    }
  };
  eachRoot([&](int, int root) { ++start[static_cast<std::size_t>(root) + 1]; });
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  std::vector<int>& atoms = scratch.atoms;
  atoms.resize(static_cast<std::size_t>(start.back()));
  std::vector<int> fill(start.begin(), start.end() - 1);
  eachRoot([&](int a, int root) { atoms[static_cast<std::size_t>(fill[static_cast<std::size_t>(root)]++)] = a; });
  for (int root = 0; root < tree.types(); ++root) {
    const int end = start[static_cast<std::size_t>(root) + 1];
    for (int k = start[static_cast<std::size_t>(root)]; k < end && tree.anyOpen(root);) {
      k += tree.claim(root, atoms.data() + k, end - k, xyz);
    }
  }
}

}  // namespace

bool lowestPartnersInOnePass(int n, const int* types, const double* xyz, int count, const int* imageTypes,
                             const double* images, double tol, int* out) {
  if (!(tol >= 0.0) || !(tol < 1.0) || n < 0 || count < 0) return false;
  for (int a = 0; a < n; ++a) {
    if (!regular(xyz + 3 * a)) return false;
  }
  for (int k = 0; k < count; ++k) {
    if (!regular(images + 3 * k)) return false;
  }
  try {
    LowestPartnerScratch scratch;
    claimAll(
        n, types, xyz, count, [images](int k, double* p) { std::copy(images + 3 * k, images + 3 * k + 3, p); },
        [imageTypes](int k) { return imageTypes[k]; }, tol, out, scratch);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

namespace lowest_partners {

std::vector<int>* listFor(const PartnerIndex& index, const double* m, int n, LowestPartnerScratch& scratch) {
  const double tol = index.tolerance(), cell = index.cellWidth(), largest = index.largestCoordinate();
  // The widest window any image can have: |image| <= the largest row sum of |m| times |x|.
  double rowSum = 0.0;
  for (int j = 0; j < 3; ++j) {
    rowSum = std::max(rowSum, std::fabs(m[3 * j]) + std::fabs(m[3 * j + 1]) + std::fabs(m[3 * j + 2]));
  }
  const double scale = tol / (2.0 - tol);
  // Atoms all finite and within bounds (largest is infinite otherwise), and windows that may be
  // wider than the index's cells.
  const bool mayPay = n >= kMinAtoms && tol >= 0.0 && tol < 1.0 && cell > 0.0 && largest <= kLargestCoordinate &&
                      !((2.0 * rowSum * largest + 1.0) * scale <= cell);
  if (!mayPay) return nullptr;
  try {
    scratch.wide.clear();
    scratch.wide.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  scratch.windowScale = scale;
  scratch.cell = cell;
  return &scratch.wide;
}

bool isWide(const LowestPartnerScratch& scratch, const double* to) {
  const double a = std::max({std::fabs(to[0]), std::fabs(to[1]), std::fabs(to[2])});
  return regular(to) && (2.0 * a + 1.0) * scratch.windowScale > scratch.cell;
}

void answerListed(const PartnerIndex& index, int n, const int* types, const double* xyz, const double* m,
                  LowestPartnerScratch& scratch, int* out, int stride) {
  const std::vector<int>& wide = scratch.wide;
  const int count = static_cast<int>(wide.size());
  const auto oneByOne = [&] {
    for (int i : wide) {
      double to[3];
      imageUnder(m, xyz + 3 * i, to);
      out[stride * i] = index.firstPartner(to, types[i]) + 1;
    }
  };
  if (static_cast<long long>(count) * kWideShareDenominator < static_cast<long long>(n) * kWideShareNumerator) {
    oneByOne();
    return;
  }
  try {
    std::vector<int>& found = scratch.found;
    found.resize(static_cast<std::size_t>(count));
    claimAll(
        n, types, xyz, count, [&](int k, double* p) { imageUnder(m, xyz + 3 * wide[static_cast<std::size_t>(k)], p); },
        [&](int k) { return types[wide[static_cast<std::size_t>(k)]]; }, index.tolerance(), found.data(), scratch);
    for (int k = 0; k < count; ++k) out[stride * wide[static_cast<std::size_t>(k)]] = found[static_cast<std::size_t>(k)] + 1;
  } catch (const std::bad_alloc&) {
    oneByOne();
  }
}

}  // namespace lowest_partners

}  // namespace corvin
