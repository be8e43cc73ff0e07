// Partner search of the symmetry routines: for an image point, the lowest-numbered atom of a given
// type whose three coordinates each agree with the point under fuzeq_'s test with a given tolerance.
//
// PartnerIndex answers exactly as the scan over every atom does, in about constant time per query: a
// uniform grid of cells about half the mean spacing of the atoms wide. The values agreeing with each
// coordinate of a query form an interval (agreementRange, symmetry/agreement.h); those of most
// queries span at most three cells per axis, and wider ones go to a k-d tree (PartnerTree). Atoms
// with a non-finite coordinate are checked one by one; queries outside the grid's reach, tolerances
// of 1 or more and small molecules go to the scan.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "symmetry/partners/element_table.h"
#include "symmetry/partners/partner_tree.h"
#include "vec3.h"

namespace corvin {

// The span of one symmetry search on this thread (an export call; for symsearch_ the whole ladder):
// once the memory of a partner index, tree or cache entry was refused, no other is tried before the
// search ends and every later query scans, since a retry would most likely be refused too, at every
// element test. Scopes nest, the outermost one ending the search; outside any scope nothing is kept.
// Each SearchScope (partner_checker.h) holds one.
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

// The lowest 0-based atom index of the given type agreeing with p under tol, or -1.
int firstPartnerByScan(int n, const int* types, const double* xyz, const double* p, int type, double tol);

class PartnerIndex {
 public:
  // Indexes n atoms of xyz under tolerance tol; it keeps a copy of the atoms. Never throws: without
  // memory for the grid (or once the search was refused it) every query scans, and without memory
  // for the copy the caller's arrays, which must then not change while the index is used.
  PartnerIndex(int n, const int* types, const double* xyz, double tol);

  int firstPartner(const double* p, int type) const;
  // Some agreeing atom (the first one met), or -1: whether any atom agrees is all the element
  // tests need.
  int anyPartner(const double* p, int type) const { return find(p, type, true); }
  // By how much p could move in every coordinate and still agree with the atom under this
  // tolerance (negative when it does not agree), rounding aside.
  double slack(const double* p, int atom) const;
  // A tolerance below which no atom of the type agrees with p, as tight as rounding allows (at
  // about this tolerance some atom does agree; infinity when no atom has the type). 0 when no bound
  // can be given: p or an atom not finite or beyond 1e300.
  double leastTolerance(const double* p, int type) const;
  // The largest coordinate magnitude of the atoms, or infinity when one is not finite or the index
  // keeps no grid; the element-test certificates need it.
  double largestCoordinate() const { return largest_; }
  double tolerance() const { return tol_; }
  // True when the index holds these atoms (under any tolerance).
  bool holds(int n, const int* types, const double* xyz) const;
  // True when it holds them under tolerance tol.
  bool builtFor(int n, const int* types, const double* xyz, double tol) const {
    return tol == tol_ && holds(n, types, xyz);
  }
  // True when it was built for n atoms under tol (the atoms not compared).
  bool sameSetting(int n, double tol) const { return n == n_ && tol == tol_; }
  // Takes tolerance tol without a rebuild, when the grid does not depend on the change (both
  // tolerances in [0, 1), or too few atoms for a grid); false, unchanged, otherwise.
  bool retune(double tol);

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

  int n_;
  const int* types_;
  const double* xyz_;
  double tol_;
  AgreementScale scale_;  // of tol_
  double cell_ = 0.0;
  double inverseCell_ = 0.0;
  bool indexed_ = false;
  double largest_ = std::numeric_limits<double>::infinity();
  // An atom as the cells hold it: its coordinates and type beside its number, for locality.
  using Packed = PartnerTree::Atom;
  Packed pack(int atom) const;
  // Queries too wide for three cells per axis go to the tree, built at the first such query (or
  // the first tolerance bound asked for); nullptr when it could not be built.
  const PartnerTree* tree() const;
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

// The last index built, handed out again while the atoms and the tolerance are unchanged (compared
// with the copy the index keeps), so a run of element tests on the same coordinates builds it once. It
// also remembers, for the last few sets of atoms it indexed, what the element tests on them found:
// the passes with their certificates, and the failures that got past the first atoms. The agreement
// window only widens with the tolerance, so a pass holds at every larger tolerance, and a test that
// failed at an atom fails below the least tolerance at which that atom's image finds a partner; at
// any tolerance its answer is that of the atoms from there on, since every earlier atom has a
// partner wherever that one has. A cache kept across the searches at growing tolerances that the
// approximate-symmetry ladder runs answers most tests of the later searches at once, or runs them
// from where they failed before.
class PartnerCache {
 public:
  PartnerCache() = default;

  using Element = ElementKey;
  static Element element(int kind, int order, const double* direction);

  // The index for these atoms under tolerance tol. version, when not 0, is the version of the atoms
  // as their owner counts its writes to them: the same arrays at the version of the last full
  // comparison are trusted without comparing them again.
  const PartnerIndex& indexFor(int n, const int* types, const double* xyz, double tol, std::uint64_t version);

  // What is known about the element's test on the atoms and under the tolerance of the last
  // indexFor: its answer, or else the atom from which the test still has to run.
  struct Recalled {
    std::optional<int> answer;
    int from = 0;
  };
  Recalled recall(const Element& e) const;
  // The order in which the tests on the atoms of the last indexFor check them, which the atoms
  // named by recall and rememberFailure count in: nearest the origin first, since their windows are
  // the narrowest and their images the likeliest to miss. nullptr for the atoms' own order.
  const int* checkOrder() const { return current_ != nullptr ? current_->order.data() : nullptr; }
  void rememberPass(const Element& e);
  // The test failed at atom `atom`, whose image finds no partner under any tolerance below `bound`.
  void rememberFailure(const Element& e, int atom, double bound);
  // Places in checkOrder of the atoms at which the latest tests on the atoms of the last indexFor
  // failed past their first atoms (0 where none, a place no test fails at), the latest first; a new
  // test checks them early,
  // since one atom often fails many elements.
  static constexpr std::size_t kRecentFailures = 4;
  using RecentFailures = std::array<int, kRecentFailures>;
  const RecentFailures& recentFailures() const { return current_ != nullptr ? current_->recent : kNoRecentFailures; }
  void noteFailureAt(int place);

  // Certificates of passed element tests on the atoms of the last indexFor: the linear map the test
  // applied to the atoms (column-major) and the least slack of the partners it found. Another test
  // whose map differs so little that no image can move by that slack passes too: a proof, not a
  // guess, so the answers stay exactly those of the full test.
  bool certified(const Mat3& map) const;
  void certify(const Mat3& map, double slack);

 private:
  // Bounds on what one set remembers; beyond them new tests are simply run in full.
  static constexpr std::size_t kPassSlots = std::size_t{1} << 15;
  static constexpr std::size_t kFailureSlots = std::size_t{1} << 17;
  struct Failure {
    int atom;
    float bound;  // rounded down
  };
  struct Certificate {
    Mat3 map;
    double slack;
    double tol;  // valid from this tolerance up
  };
  // What is known about one set of atoms, with their index (which holds the copy they are
  // recognised by, and is retuned rather than rebuilt when only the tolerance changes).
  struct Memory {
    std::optional<PartnerIndex> index;
    ElementTable<double> passes{kPassSlots};  // the least tolerance each element passed at
    ElementTable<Failure> failures{kFailureSlots};
    std::vector<Certificate> certificates;
    std::vector<int> order;  // see checkOrder
    RecentFailures recent{};
  };
  static constexpr RecentFailures kNoRecentFailures{};
  Memory* memoryFor(int n, const int* types, const double* xyz, double tol);

  PartnerIndex* index_ = nullptr;               // the index of the last indexFor
  std::optional<PartnerIndex> own_;             // the index when no memory could be had
  std::vector<std::unique_ptr<Memory>> memories_;  // the most recently indexed last
  Memory* current_ = nullptr;                   // the memory of the atoms of index_, if any
  std::uint64_t checkedVersion_ = 0;  // the version the atoms were last compared at, 0 for none
  const double* checkedXyz_ = nullptr;
  const int* checkedTypes_ = nullptr;
};

}  // namespace corvin
