// Partner search of the symmetry routines: for an image point, the lowest-numbered atom of a given
// type whose three coordinates each agree with the point under fuzeq_ (the current symtol).
//
// PartnerIndex answers exactly as the scan over every atom does, in about constant time per query: a
// uniform grid of cells about half the mean spacing of the atoms wide. The agreement window
// (|a - b| <= symtol (|a| + |b| + 1) / 2 bounds |a - b| by symtol (2|a| + 1) / (2 - symtol)) of most
// queries spans at most three cells per axis; wider ones go to a k-d tree (PartnerTree). Atoms with
// a non-finite coordinate are checked one by one; queries outside the grid's reach, tolerances of 1
// or more and small molecules go to the scan.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "symmetry/partner_tree.h"

namespace corvin {

// The span of one symmetry search on this thread (an export call; for symsearch_ the whole ladder):
// once the memory of a partner index, tree or cache entry was refused, no other is tried before the
// search ends and every later query scans, since a retry would most likely be refused too, at every
// element test. Scopes nest, the outermost one ending the search; outside any scope nothing is kept.
class IndexMemoryScope {
 public:
  IndexMemoryScope();
  ~IndexMemoryScope();
  IndexMemoryScope(const IndexMemoryScope&) = delete;
  IndexMemoryScope& operator=(const IndexMemoryScope&) = delete;

  // Whether the current search was refused memory for an index.
  static bool refused();
  static void refuse();
};

// The lowest 0-based atom index of the given type agreeing with p, or -1.
int firstPartnerByScan(int n, const int* types, const double* xyz, const double* p, int type);

class PartnerIndex {
 public:
  // Indexes n atoms of xyz under the current symtol; symtol must not change while the index is used,
  // and neither may the arrays. Never throws: without memory for the grid (or once the search was
  // refused it) every query scans.
  PartnerIndex(int n, const int* types, const double* xyz);

  int firstPartner(const double* p, int type) const;
  // Whether any atom agrees (the element tests need no more): stops at the first one found.
  bool hasPartner(const double* p, int type) const;
  // Some agreeing atom (the first one met), or -1.
  int anyPartner(const double* p, int type) const { return find(p, type, true); }
  // By how much p could move in every coordinate and still agree with the atom under this
  // tolerance (negative when it does not agree), rounding aside.
  double slack(const double* p, int atom) const;
  // The largest coordinate magnitude of the atoms, or infinity when one is not finite or the index
  // keeps no grid; the element-test certificates need it.
  double largestCoordinate() const { return largest_; }
  double tolerance() const { return tol_; }
  // The width of the grid's cells, or 0 when the index keeps no grid (every query scans).
  double cellWidth() const { return indexed_ ? cell_ : 0.0; }
  // True when the index was built for these atoms under the current symtol (or, with
  // sameTolerance false, under any).
  bool builtFor(int n, const int* types, const double* xyz, bool sameTolerance = true) const;
  // True when it was built for n atoms under the current symtol (the atoms not compared).
  bool sameSetting(int n) const;
  // Takes the current symtol without a rebuild, when the grid does not depend on the change (both
  // tolerances in [0, 1), or too few atoms for a grid); false, unchanged, otherwise.
  bool retune();

 private:
  struct Cell {
    std::int64_t x, y, z;
    int begin, end;  // range in packed_
  };

  void build();
  // The lowest agreeing atom, or with anyWill the first one met; -1 when none agrees.
  int find(const double* p, int type, bool anyWill) const;
  // The atoms of one cell as a range of packed_ (empty when the cell holds none).
  std::pair<int, int> cellRange(std::int64_t x, std::int64_t y, std::int64_t z) const;
  bool agrees(const double* p, const double* y) const;
  double window(double c) const;

  int n_;
  const int* types_;
  const double* xyz_;
  double tol_;
  double cell_ = 0.0;
  double inverseCell_ = 0.0;
  double windowScale_ = 0.0;  // tol / (2 - tol) with the rounding margin
  bool indexed_ = false;
  double largest_ = std::numeric_limits<double>::infinity();
  // An atom as the cells hold it: its coordinates and type beside its number, for locality.
  using Packed = PartnerTree::Atom;
  Packed pack(int atom) const;
  // Queries too wide for three cells per axis go to the tree, built at the first such query.
  int treeFind(const double* p, int type, bool anyWill, int best) const;
  int wideFind(const double* p, int type, bool anyWill, int best) const;
  mutable std::optional<PartnerTree> tree_;
  mutable bool treeTried_ = false;
  std::vector<Packed> packed_;  // regular atoms, grouped by cell, ascending within a cell
  std::vector<int> irregular_;  // atoms with a non-finite coordinate, ascending
  // Cells of a compact molecule: a dense block of start offsets into packed_ (counting sort).
  std::int64_t lo_[3] = {0, 0, 0};
  std::int64_t dims_[3] = {0, 0, 0};
  std::vector<int> start_;
  // Cells of a sparse one: an open-addressing table keyed by the cell coordinates.
  std::vector<Cell> cells_;
  std::uint64_t mask_ = 0;
  std::vector<double> xyzCopy_;  // what the index was built from, to tell when it is stale
  std::vector<int> typesCopy_;
};

// The last index built, handed out again while the atoms and symtol are unchanged (compared with
// the copy the index keeps), so a run of element tests on the same coordinates builds it once. It
// also remembers, for the last few sets of atoms it indexed, the element tests that passed on them
// and their certificates. A pass holds at every larger tolerance too (the agreement window only
// widens with the tolerance), so a cache kept across searches at growing tolerances, as the
// approximate-symmetry ladder runs them, answers most passing tests of the later searches at once.
class PartnerCache {
 public:
  PartnerCache() = default;
  // A cache whose owner calls atomsChanged() whenever it writes the atoms: while it has not, the same
  // arrays under the same symtol are trusted without comparing them with the copy.
  struct OwnerReportsChanges {};
  explicit PartnerCache(OwnerReportsChanges) : ownerReportsChanges_(true) {}
  void atomsChanged() { unchangedSinceCheck_ = false; }

  // An element test: its kind, its order and its axis or normal (zero for the inversion).
  struct Element {
    int kind;
    int order;
    std::uint64_t direction[3];
    bool operator==(const Element& o) const {
      return kind == o.kind && order == o.order && direction[0] == o.direction[0] &&
             direction[1] == o.direction[1] && direction[2] == o.direction[2];
    }
  };
  static Element element(int kind, int order, const double* direction);

  // The index for these atoms under the current symtol.
  const PartnerIndex& indexFor(int n, const int* types, const double* xyz);
  // The answer for the element on the atoms and tolerance of the last indexFor, if one is known.
  std::optional<int> recall(const Element& e) const;
  void remember(const Element& e, int answer);

  // Certificates of passed element tests on the atoms of the last indexFor: the linear map the test
  // applied to the atoms (column-major) and the least slack of the partners it found. Another test
  // whose map differs so little that no image can move by that slack passes too: a proof, not a
  // guess, so the answers stay exactly those of the full test.
  using Map = std::array<double, 9>;
  bool certified(const Map& map) const;
  void certify(const Map& map, double slack);

 private:
  struct ElementHash {
    std::size_t operator()(const Element& e) const;
  };
  // The passes remembered for one set of atoms, each from the least tolerance it was found at: an
  // open-addressing table, small and flat, since most lookups are for tests that failed.
  class Passes {
   public:
    // The least tolerance the element passed at, or infinity.
    double passedFrom(const Element& e) const;
    void record(const Element& e, double tol);  // may throw std::bad_alloc

   private:
    struct Slot {
      Element key;
      double tol;
      bool used;
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };
  struct Certificate {
    Map map;
    double slack;
    double tol;  // valid from this tolerance up
  };
  // What is known about one set of atoms, with their index (which holds the copy they are
  // recognised by, and is retuned rather than rebuilt when only the tolerance changes).
  struct Memory {
    std::optional<PartnerIndex> index;
    Passes passes;
    std::vector<Certificate> certificates;
  };
  Memory* memoryFor(int n, const int* types, const double* xyz);

  PartnerIndex* index_ = nullptr;               // the index of the last indexFor
  std::optional<PartnerIndex> own_;             // the index when no memory could be had
  std::vector<std::unique_ptr<Memory>> memories_;  // the most recently indexed last
  Memory* current_ = nullptr;                   // the memory of the atoms of index_, if any
  bool ownerReportsChanges_ = false;
  bool unchangedSinceCheck_ = false;
  const double* checkedXyz_ = nullptr;
  const int* checkedTypes_ = nullptr;
};

}  // namespace corvin
