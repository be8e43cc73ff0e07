#include "symmetry/partners/partner_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "symmetry/primitives/agreement.h"

namespace corvin {
namespace {

// Below this many atoms the scan is as fast as the grid.
constexpr int kMinIndexedAtoms = 48;
// Cell coordinates stay far inside int64.
constexpr double kMaxCellCoordinate = 1e15;
constexpr std::int64_t kEmpty = std::numeric_limits<std::int64_t>::min();
// Tolerance bounds are given for coordinates up to this magnitude (no overflow in their
// arithmetic), and only from the smallest value below, where products still round relatively.
constexpr double kLargestBounded = 1e300;
constexpr double kLeastBounded = 1e-290;

// floor(x) for |x| below 2^62 without a library call (the baseline instruction set has no rounding
// instruction); the same value as std::floor there.
double floorOf(double x) {
  const auto t = static_cast<double>(static_cast<std::int64_t>(x));
  return t - static_cast<double>(t > x);  // no branch: the sign of x is unpredictable
}

bool finite3(const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

std::uint64_t cellHash(std::int64_t x, std::int64_t y, std::int64_t z) {
  std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
  h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

thread_local int searchDepth = 0;
thread_local bool searchRefused = false;

}  // namespace

IndexMemoryScope::IndexMemoryScope() {
  if (searchDepth++ == 0) searchRefused = false;
}

IndexMemoryScope::~IndexMemoryScope() {
  if (--searchDepth == 0) searchRefused = false;
}

bool IndexMemoryScope::refused() { return searchRefused; }

void IndexMemoryScope::refuse() {
  if (searchDepth > 0) searchRefused = true;
}

int firstPartnerByScan(int n, const int* types, const double* xyz, const double* p, int type, double tol) {
  for (int a = 0; a < n; ++a) {
    if (types[a] == type && agreesUnder(p, xyz + 3 * a, tol)) return a;
  }
  return -1;
}

PartnerIndex::PartnerIndex(int n, const int* types, const double* xyz, double tol)
    : n_(n), types_(types), xyz_(xyz), tol_(tol), scale_(tol) {
  if (n_ <= 0 || IndexMemoryScope::refused()) return;  // no copy: every query scans the caller's arrays
  try {
    xyzCopy_.assign(xyz, xyz + 3 * static_cast<std::size_t>(n));
    typesCopy_.assign(types, types + n);
  } catch (const std::bad_alloc&) {
    xyzCopy_ = {};
    typesCopy_ = {};
    IndexMemoryScope::refuse();
    return;  // and the index is never reused
  }
  xyz_ = xyzCopy_.data();
  types_ = typesCopy_.data();
  if (n_ < kMinIndexedAtoms || !(tol_ >= 0.0) || !(tol_ < 1.0)) return;
  try {
    build();
  } catch (const std::bad_alloc&) {
    // No part of a grid is kept: the index scans.
    indexed_ = false;
    packed_ = {};
    irregular_ = {};
    start_ = {};
    cells_ = {};
    IndexMemoryScope::refuse();
  }
}

// The grid's cells and the tree do not depend on the tolerance; only the window does.
bool PartnerIndex::retune(double tol) {
  const bool gridded = tol_ >= 0.0 && tol_ < 1.0, willBe = tol >= 0.0 && tol < 1.0;
  if ((n_ >= kMinIndexedAtoms && gridded != willBe) || (n_ > 0 && xyzCopy_.empty())) return false;
  tol_ = tol;
  scale_ = AgreementScale(tol);
  return true;
}

bool PartnerIndex::holds(int n, const int* types, const double* xyz) const {
  if (n != n_) return false;
  if (n_ <= 0) return true;
  if (xyzCopy_.empty()) return false;
  return std::memcmp(xyz, xyz_, sizeof(double) * 3 * static_cast<std::size_t>(n)) == 0 &&
         std::memcmp(types, types_, sizeof(int) * static_cast<std::size_t>(n)) == 0;
}

double PartnerIndex::slack(const double* p, int atom) const {
  const double* y = xyz_ + 3 * atom;
  double least = std::numeric_limits<double>::infinity();
  for (int c = 0; c < 3; ++c) {
    least = std::min(least, agreementWindow(p[c], y[c], tol_) - std::fabs(p[c] - y[c]));
  }
  return least;
}

PartnerIndex::Packed PartnerIndex::pack(int atom) const {
  const double* v = xyz_ + 3 * atom;
  return Packed{{v[0], v[1], v[2]}, types_[atom], atom};
}

void PartnerIndex::build() {
  double largest = 0.0;
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  bool any = false, allFinite = true;
  for (int i = 0; i < n_; ++i) {
    const double* x = xyz_ + 3 * i;
    if (!finite3(x)) {
      allFinite = false;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      largest = std::max(largest, std::fabs(x[k]));
      low[k] = any ? std::min(low[k], x[k]) : x[k];
      high[k] = any ? std::max(high[k], x[k]) : x[k];
    }
    any = true;
  }
  // Cells about half the mean spacing of the atoms in their bounding box, so that a query with a
  // narrow window usually looks into a single cell holding at most an atom or two, and the dense
  // grid has about 8 n cells.
  double volume = 1.0;
  for (int k = 0; k < 3; ++k) volume *= std::max(high[k] - low[k], 1e-3 * (largest + 1.0));
  cell_ = 0.5 * std::cbrt(volume / static_cast<double>(n_));
  if (!(cell_ > 0.0) || !std::isfinite(cell_) || largest / cell_ > kMaxCellCoordinate) return;
  if (allFinite) largest_ = largest;
  // Atoms and queries are both binned by multiplying with the inverse: monotonic, so an atom inside
  // a query's window always lies in one of the cells the query visits.
  inverseCell_ = 1.0 / cell_;

  struct Entry {
    std::int64_t c[3];
    int atom;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(n_));
  std::int64_t hi[3] = {0, 0, 0};
  for (int i = 0; i < n_; ++i) {
    const double* v = xyz_ + 3 * i;
    if (!finite3(v)) {
      irregular_.push_back(i);
      continue;
    }
    Entry e{{0, 0, 0}, i};
    for (int k = 0; k < 3; ++k) {
      e.c[k] = static_cast<std::int64_t>(floorOf(v[k] * inverseCell_));
      if (entries.empty() || e.c[k] < lo_[k]) lo_[k] = e.c[k];
      if (entries.empty() || e.c[k] > hi[k]) hi[k] = e.c[k];
    }
    entries.push_back(e);
  }
  packed_.resize(entries.size());

  double cells = 1.0;
  for (int k = 0; k < 3; ++k) cells *= static_cast<double>(hi[k] - lo_[k] + 1);
  if (!entries.empty() && cells <= 16.0 * static_cast<double>(n_) + 1024.0) {
    for (int k = 0; k < 3; ++k) dims_[k] = hi[k] - lo_[k] + 1;
    start_.assign(static_cast<std::size_t>(cells) + 1, 0);
    const auto flat = [this](const Entry& e) {
      return static_cast<std::size_t>(((e.c[0] - lo_[0]) * dims_[1] + (e.c[1] - lo_[1])) * dims_[2] + (e.c[2] - lo_[2]));
    };
    for (const Entry& e : entries) ++start_[flat(e) + 1];
    for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (const Entry& e : entries) packed_[static_cast<std::size_t>(fill[flat(e)]++)] = pack(e.atom);
    indexed_ = true;
    return;
  }

  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    for (int k = 0; k < 3; ++k) {
      if (a.c[k] != b.c[k]) return a.c[k] < b.c[k];
    }
    return a.atom < b.atom;
  });
  std::size_t capacity = 16;
  while (capacity < 2 * entries.size()) capacity *= 2;
  cells_.assign(capacity, Cell{kEmpty, 0, 0, 0, 0});
  mask_ = capacity - 1;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    while (j < entries.size() && std::equal(entries[j].c, entries[j].c + 3, entries[i].c)) {
      packed_[j] = pack(entries[j].atom);
      ++j;
    }
    std::uint64_t slot = cellHash(entries[i].c[0], entries[i].c[1], entries[i].c[2]) & mask_;
    while (cells_[slot].x != kEmpty) slot = (slot + 1) & mask_;
    cells_[slot] = Cell{entries[i].c[0], entries[i].c[1], entries[i].c[2], static_cast<int>(i), static_cast<int>(j)};
    i = j;
  }
  indexed_ = true;
}

inline std::pair<int, int> PartnerIndex::cellRange(std::int64_t x, std::int64_t y, std::int64_t z) const {
  if (!start_.empty()) {
    x -= lo_[0];
    y -= lo_[1];
    z -= lo_[2];
    if (x < 0 || y < 0 || z < 0 || x >= dims_[0] || y >= dims_[1] || z >= dims_[2]) return {0, 0};
    const auto flat = static_cast<std::size_t>((x * dims_[1] + y) * dims_[2] + z);
    return {start_[flat], start_[flat + 1]};
  }
  for (std::uint64_t slot = cellHash(x, y, z) & mask_;; slot = (slot + 1) & mask_) {
    const Cell& c = cells_[slot];
    if (c.x == kEmpty) return {0, 0};
    if (c.x == x && c.y == y && c.z == z) return {c.begin, c.end};
  }
}

// fuzeq_ on the three components, with the tolerance the index was built for (the same
// expression, so the same answers).
inline bool PartnerIndex::agrees(const double* p, const double* y) const { return agreesUnder(p, y, tol_); }

int PartnerIndex::firstPartner(const double* p, int type) const { return find(p, type, false); }

const PartnerTree* PartnerIndex::tree() const {
  if (!treeTried_) {
    treeTried_ = true;
    if (!IndexMemoryScope::refused()) {
      try {
        tree_.emplace(packed_);
      } catch (const std::bad_alloc&) {
        tree_.reset();
        IndexMemoryScope::refuse();
      }
    }
  }
  return tree_ ? &*tree_ : nullptr;
}

int PartnerIndex::treeFind(const double* p, int type, bool anyWill, int best) const {
  const PartnerTree* t = tree();
  AgreementRange range[3];
  for (int c = 0; c < 3; ++c) range[c] = agreementRange(p[c], scale_);
  const bool finite = std::isfinite(range[0].outerLo) && std::isfinite(range[0].outerHi) &&
                      std::isfinite(range[1].outerLo) && std::isfinite(range[1].outerHi) &&
                      std::isfinite(range[2].outerLo) && std::isfinite(range[2].outerHi);
  if (t == nullptr || !finite) return firstPartnerByScan(n_, types_, xyz_, p, type, tol_);
  const int found = t->find(p, type, anyWill, tol_, range, best >= 0 ? best : n_);
  return found >= 0 ? found : best;
}

double PartnerIndex::leastTolerance(const double* p, int type) const {
  const auto tame = [](const double* v) {
    return std::fabs(v[0]) <= kLargestBounded && std::fabs(v[1]) <= kLargestBounded &&
           std::fabs(v[2]) <= kLargestBounded;
  };
  if (!tame(p)) return 0.0;
  double least = std::numeric_limits<double>::infinity();
  const PartnerTree* t = indexed_ && largest_ <= kLargestBounded ? tree() : nullptr;
  if (t != nullptr) {
    least = t->leastBound(p, type);
  } else {
    for (int a = 0; a < n_; ++a) {
      if (types_[a] != type) continue;
      if (!tame(xyz_ + 3 * a)) return 0.0;
      least = std::fmin(least, agreementBound(p, xyz_ + 3 * a));
    }
  }
  const double bound = least * (1.0 - 1e-15);
  return bound >= kLeastBounded ? bound : 0.0;  // tiny tolerances round with absolute errors
}

// A window wider than three cells per axis. Any agreeing atom will do for the element tests, and an
// image mostly lands on its partner: the cell of p itself is looked into before the tree.
int PartnerIndex::wideFind(const double* p, int type, bool anyWill, int best) const {
  const auto reachable = [&] {
    for (int k = 0; k < 3; ++k) {
      if (!(std::fabs(p[k] * inverseCell_) <= kMaxCellCoordinate)) return false;
    }
    return true;
  };
  if (anyWill && reachable()) {
    std::int64_t c[3];
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::int64_t>(floorOf(p[k] * inverseCell_));
    const auto [begin, end] = cellRange(c[0], c[1], c[2]);
    for (int k = begin; k < end; ++k) {
      const Packed& e = packed_[static_cast<std::size_t>(k)];
      if (e.type == type && agrees(p, e.xyz)) return e.atom;
    }
  }
  return treeFind(p, type, anyWill, best);
}

int PartnerIndex::find(const double* p, int type, bool anyWill) const {
  if (!indexed_ || !finite3(p)) return firstPartnerByScan(n_, types_, xyz_, p, type, tol_);
  int best = -1;
  for (int a : irregular_) {
    if (types_[a] == type && agrees(p, xyz_ + 3 * a)) {
      if (anyWill) return a;
      best = a;
      break;
    }
  }
  std::int64_t lo[3], span[3];
  for (int c = 0; c < 3; ++c) {
    const AgreementRange r = agreementRange(p[c], scale_);
    const double from = r.outerLo * inverseCell_, to = r.outerHi * inverseCell_;
    if (!(std::fabs(from) <= kMaxCellCoordinate && std::fabs(to) <= kMaxCellCoordinate)) {
      return treeFind(p, type, anyWill, best);
    }
    const double a = floorOf(from), b = floorOf(to);
    if (!(b - a <= 2.0)) return wideFind(p, type, anyWill, best);
    lo[c] = static_cast<std::int64_t>(a);
    span[c] = static_cast<std::int64_t>(b - a);
  }
  for (std::int64_t x = lo[0]; x <= lo[0] + span[0]; ++x) {
    for (std::int64_t y = lo[1]; y <= lo[1] + span[1]; ++y) {
      for (std::int64_t z = lo[2]; z <= lo[2] + span[2]; ++z) {
        const auto [begin, end] = cellRange(x, y, z);
        for (int k = begin; k < end; ++k) {
          const Packed& e = packed_[static_cast<std::size_t>(k)];
          if (best >= 0 && e.atom >= best) break;
          if (e.type == type && agrees(p, e.xyz)) {
            if (anyWill) return e.atom;
            best = e.atom;
            break;
          }
        }
      }
    }
  }
  return best;
}

}  // namespace corvin
