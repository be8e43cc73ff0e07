#include "symmetry/partners/permutation_memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "symmetry/partners/partner_search.h"
#include "symmetry/partners/partner_tree.h"

namespace corvin {
namespace {

// The centred molecule and its standard orientation are the sets one ladder sees.
constexpr std::size_t kSets = 2;
// Operations remembered per set (a list holds at most 48; candidates that were dropped count too).
constexpr std::size_t kEntries = 64;

std::int64_t cellOf(double v, double inverse) { return static_cast<std::int64_t>(std::floor(v * inverse)); }

}  // namespace

std::size_t PermutationMemory::Set::KeyHash::operator()(const Key& k) const {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (std::uint64_t w : k) {
    h ^= w + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ULL;
  }
  return static_cast<std::size_t>(h ^ (h >> 31));
}

PermutationMemory::Set::Key PermutationMemory::Set::keyOf(const double* m) {
  Key k;
  std::memcpy(k.data(), m, sizeof k);
  return k;
}

const PermutationMemory::Set::Column* PermutationMemory::Set::recall(const double* m, double tol) const {
  if (!(separation_ > 0.0)) return nullptr;
  const auto it = entries_.find(keyOf(m));
  if (it == entries_.end() || !(it->second.tol <= tol)) return nullptr;
  return &it->second.column;
}

void PermutationMemory::Set::remember(const double* m, double tol, const int* column, int stride,
                                      double farthest) {
  if (!(separation_ > 0.0)) return;
  const Key key = keyOf(m);
  const auto it = entries_.find(key);
  if (it != entries_.end() && column == it->second.column.partners.data() && stride == 1) {
    it->second.tol = tol;  // the column itself, kept again
    it->second.column.farthest = farthest;
    return;
  }
  if (it == entries_.end() && entries_.size() >= kEntries) return;
  // The new column is built whole before it replaces or joins anything: a failed allocation leaves
  // the entries as they were.
  try {
    std::vector<int> partners(types_.size());
    for (std::size_t i = 0; i < partners.size(); ++i) partners[i] = column[static_cast<std::size_t>(stride) * i];
    Entry entry{tol, {std::move(partners), farthest}};
    if (it == entries_.end()) {
      entries_.emplace(key, std::move(entry));
    } else {
      it->second = std::move(entry);
    }
  } catch (const std::bad_alloc&) {
    // Without memory the next search simply queries again.
  }
}

// Another atom y' of the type lies at least separation_ from y in some coordinate, so at least
// separation_ - |p - y| from p there; it cannot agree when that exceeds the window's reach
// (agreementReach, symmetry/agreement.h), which bounds |p_c - y'_c| for every agreeing y'.
// The reach grows with |p_c|, which is at most the row sum of |m| times the largest coordinate.
double PermutationMemory::Set::proofDistance(const double* m, double tol) const {
  if (!(separation_ > 0.0) || !(tol >= 0.0 && tol < 1.0)) return 0.0;
  double image = 0.0;
  for (int row = 0; row < 3; ++row) {
    image = std::max(image, (std::fabs(m[3 * row]) + std::fabs(m[3 * row + 1]) + std::fabs(m[3 * row + 2])) * largest_);
  }
  image *= 1.0 + 1e-12;
  const double reach = agreementReach(image, tol);
  return separation_ - reach * (1.0 + 1e-12) - 1e-12 * (1.0 + image);
}

// The least largest-coordinate distance of two atoms of a type, or the cell width when no two lie
// in neighbouring cells (a lower bound either way); 0 when an atom is not finite or two coincide.
void PermutationMemory::Set::measureSeparation() {
  separation_ = 0.0;
  const std::size_t n = types_.size();
  double low[3], high[3];
  for (int c = 0; c < 3; ++c) {
    low[c] = std::numeric_limits<double>::infinity();
    high[c] = -low[c];
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      const double v = xyz_[3 * i + static_cast<std::size_t>(c)];
      if (!std::isfinite(v) || std::fabs(v) > 1e12) return;
      low[c] = std::min(low[c], v);
      high[c] = std::max(high[c], v);
    }
  }
  double volume = 1.0, largest = 1.0;
  for (int c = 0; c < 3; ++c) largest = std::max({largest, std::fabs(low[c]), std::fabs(high[c])});
  largest_ = largest;
  for (int c = 0; c < 3; ++c) volume *= std::max(high[c] - low[c], 1e-3 * largest);
  // Cells twice the mean spacing: a query sees about 27 x 8 atoms.
  const double cell = 2.0 * std::cbrt(volume / static_cast<double>(n));
  // A cell so narrow beside the coordinates that binning could misplace an atom proves nothing.
  if (!(cell > 1e-9 * largest) || !std::isfinite(cell)) return;
  const double inverse = 1.0 / cell;
  struct Entry {
    std::int64_t x, y, z;
    int atom;
    bool operator<(const Entry& o) const {
      if (x != o.x) return x < o.x;
      if (y != o.y) return y < o.y;
      return z < o.z;
    }
  };
  std::vector<Entry> cells(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double* v = xyz_.data() + 3 * i;
    cells[i] = Entry{cellOf(v[0], inverse), cellOf(v[1], inverse), cellOf(v[2], inverse), static_cast<int>(i)};
  }
  std::sort(cells.begin(), cells.end());
  double least = cell;
  for (const Entry& e : cells) {
    const double* y = xyz_.data() + 3 * static_cast<std::size_t>(e.atom);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const Entry probe{e.x + dx, e.y + dy, e.z + dz, 0};
          for (auto it = std::lower_bound(cells.begin(), cells.end(), probe);
               it != cells.end() && !(probe < *it) && !(*it < probe); ++it) {
            if (it->atom == e.atom || types_[static_cast<std::size_t>(it->atom)] != types_[static_cast<std::size_t>(e.atom)]) continue;
            const double* z = xyz_.data() + 3 * static_cast<std::size_t>(it->atom);
            least = std::min(least, std::max({std::fabs(y[0] - z[0]), std::fabs(y[1] - z[1]), std::fabs(y[2] - z[2])}));
          }
        }
      }
    }
  }
  // Rounding of the differences aside: a hair below what was measured.
  separation_ = least * (1.0 - 1e-12);
}

PermutationMemory::Set* PermutationMemory::setFor(int n, const int* types, const double* xyz) {
  if (n < 1) return nullptr;
  const auto count = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    const Set& s = sets_[i];
    if (s.types_.size() == count && std::memcmp(s.xyz_.data(), xyz, sizeof(double) * 3 * count) == 0 &&
        std::memcmp(s.types_.data(), types, sizeof(int) * count) == 0) {
      std::rotate(sets_.begin() + static_cast<std::ptrdiff_t>(i), sets_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  sets_.end());
      return &sets_.back();
    }
  }
  if (IndexMemoryScope::refused()) return nullptr;
  try {
    Set s;
    s.xyz_.assign(xyz, xyz + 3 * count);
    s.types_.assign(types, types + count);
    s.measureSeparation();
    if (sets_.size() == kSets) sets_.erase(sets_.begin());
    sets_.push_back(std::move(s));
    return &sets_.back();
  } catch (const std::bad_alloc&) {
    IndexMemoryScope::refuse();
    return nullptr;
  }
}

}  // namespace corvin
