/*
 * Finds the atom an image point falls on, either by comparing the atoms in turn or through a hash
 * table of grid cells. The constructor takes symtol and sorts the atoms into cells sized from the
 * agreement window, so that a grid query looks at no more than three cells per axis. The cells
 * only narrow the candidates; the scan's own comparison still decides. Where the grid cannot be
 * built or does not suit a query, the scan answers.
 */
#include "symmetry/partner_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "symmetry/conventions.h"

namespace corvin {
namespace {

// Below this many atoms the scan is as fast as the grid.
constexpr int kMinIndexedAtoms = 48;
// Cell coordinates stay far inside int64.
constexpr double kMaxCellCoordinate = 1e15;
// Marks a free slot through Cell::x; a real cell coordinate, bounded by kMaxCellCoordinate, cannot
// equal it.
constexpr std::int64_t kEmpty = std::numeric_limits<std::int64_t>::min();

bool agrees(const double* p, const double* y) {
  return fuzeq_(&p[0], &y[0]) && fuzeq_(&p[1], &y[1]) && fuzeq_(&p[2], &y[2]);
}

bool finite3(const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Negative coordinates wrap as unsigned values. The last shift folds high bits into the low ones,
// which are all the mask keeps.
std::uint64_t cellHash(std::int64_t x, std::int64_t y, std::int64_t z) {
  std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
  h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

}  // namespace

int firstPartnerByScan(int n, const int* types, const double* xyz, const double* p, int type) {
  for (int a = 0; a < n; ++a) {
    if (types[a] == type && agrees(p, xyz + 3 * a)) return a;
  }
  return -1;
}

PartnerIndex::PartnerIndex(int n, const int* types, const double* xyz)
    : n_(n), types_(types), xyz_(xyz), tol_(symtol) {
  // The negated comparisons also turn away a NaN tolerance.
  if (n_ < kMinIndexedAtoms || !(tol_ >= 0.0) || !(tol_ < 1.0)) return;
  try {
    build();
  } catch (const std::bad_alloc&) {
    // Queries test this flag first, so tables left half filled are not read.
    indexed_ = false;
  }
}

double PartnerIndex::window(double c) const {
  const double a = std::fabs(c);
  // The bound with a relative margin for rounding and an absolute one for the last bits of c.
  return tol_ * (2.0 * a + 1.0) / (2.0 - tol_) * (1.0 + 1e-9) + (a + 1.0) * 1e-14;
}

void PartnerIndex::build() {
  double largest = 0.0;
  for (int i = 0; i < n_; ++i) {
    const double* x = xyz_ + 3 * i;
    if (!finite3(x)) continue;
    largest = std::max({largest, std::fabs(x[0]), std::fabs(x[1]), std::fabs(x[2])});
  }
  // Images of the atoms under orthogonal operations stay within sqrt(3) of the largest coordinate.
  cell_ = window(1.7320508075688772 * largest);
  // Returning here leaves indexed_ false, so every query scans.
  if (!(cell_ > 0.0) || !std::isfinite(cell_) || largest / cell_ > kMaxCellCoordinate) return;

  struct Entry {
    std::int64_t x, y, z;
    int atom;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(n_));
  for (int i = 0; i < n_; ++i) {
    const double* v = xyz_ + 3 * i;
    // The floor of such a value has no int64 equivalent, so these atoms stay out of the grid.
    if (!finite3(v)) {
      irregular_.push_back(i);
      continue;
    }
    entries.push_back({static_cast<std::int64_t>(std::floor(v[0] / cell_)),
                       static_cast<std::int64_t>(std::floor(v[1] / cell_)),
                       static_cast<std::int64_t>(std::floor(v[2] / cell_)), i});
  }
  // Groups each cell's atoms into one run, with ascending numbers that let a query stop early.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
    return a.atom < b.atom;
  });

  // A power of two lets mask_ replace a modulo, and a table at most half full always has a free
  // slot to end a probe. 100 cells' worth of entries give 256 slots.
  std::size_t capacity = 16;
  while (capacity < 2 * entries.size()) capacity *= 2;
  cells_.assign(capacity, Cell{kEmpty, 0, 0, 0, 0});
  mask_ = capacity - 1;
  atoms_.resize(entries.size());
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    while (j < entries.size() && entries[j].x == entries[i].x && entries[j].y == entries[i].y &&
           entries[j].z == entries[i].z) {
      atoms_[j] = entries[j].atom;
      ++j;
    }
    std::uint64_t slot = cellHash(entries[i].x, entries[i].y, entries[i].z) & mask_;
    while (cells_[slot].x != kEmpty) slot = (slot + 1) & mask_;
    cells_[slot] = Cell{entries[i].x, entries[i].y, entries[i].z, static_cast<int>(i), static_cast<int>(j)};
    i = j;
  }
  indexed_ = true;
}

const PartnerIndex::Cell* PartnerIndex::findCell(std::int64_t x, std::int64_t y, std::int64_t z) const {
  // Must probe in the same order as the insertion in build().
  for (std::uint64_t slot = cellHash(x, y, z) & mask_;; slot = (slot + 1) & mask_) {
    const Cell& c = cells_[slot];
    if (c.x == kEmpty) return nullptr;
    if (c.x == x && c.y == y && c.z == z) return &c;
  }
}

int PartnerIndex::firstPartner(const double* p, int type) const {
  if (!indexed_ || !finite3(p)) return firstPartnerByScan(n_, types_, xyz_, p, type);
  std::int64_t lo[3], hi[3];
  for (int c = 0; c < 3; ++c) {
    const double w = window(p[c]);
    const double a = std::floor((p[c] - w) / cell_), b = std::floor((p[c] + w) / cell_);
    // A window of half-width up to cell_ spans at most three cells: with cell_ 1, p 0.5 and w 1,
    // the floors are -1 and 1.
    if (!(b - a <= 2.0) || std::fabs(a) > kMaxCellCoordinate || std::fabs(b) > kMaxCellCoordinate) {
      return firstPartnerByScan(n_, types_, xyz_, p, type);
    }
    lo[c] = static_cast<std::int64_t>(a);
    hi[c] = static_cast<std::int64_t>(b);
  }
  int best = -1;
  // An infinite coordinate can still agree, as both sides of the comparison become infinite.
  for (int a : irregular_) {
    if (types_[a] == type && agrees(p, xyz_ + 3 * a)) {
      best = a;
      break;
    }
  }
  for (std::int64_t x = lo[0]; x <= hi[0]; ++x) {
    for (std::int64_t y = lo[1]; y <= hi[1]; ++y) {
      for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
        const Cell* cell = findCell(x, y, z);
        if (cell == nullptr) continue;
        for (int k = cell->begin; k < cell->end; ++k) {
          const int a = atoms_[static_cast<std::size_t>(k)];
          // Later atoms in this cell have higher numbers and cannot improve on best.
          if (best >= 0 && a >= best) break;
          if (types_[a] == type && agrees(p, xyz_ + 3 * a)) {
            best = a;
            break;
          }
        }
      }
    }
  }
  return best;
}

}  // namespace corvin
