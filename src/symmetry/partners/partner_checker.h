// Family map, symmetry/partners: partner_checker.h: the checker and the search scope, the one seam the
// element tests and the operation builder ask; partner_search.h: the grid index and the cache of
// verdicts and certificates (partner_cache.cpp); partner_tree.h: the k-d tree of wide windows;
// permutation_memory.h: the permutations kept across the ladder; element_table.h: verdict tables.
//
// The partner checker of a symmetry search: it owns the partner machinery (the partner cache with
// its indexes, verdicts and certificates, and the kept permutations) and the working atoms of the
// group search, and answers the two questions the algorithm asks, each under the tolerance it is
// given: does every image under an element have a partner, and which are the lowest partners of the
// images under an operation.
//
// A SearchScope spans one search on this thread (an export call; for symsearch_ the whole ladder)
// and holds the search's checker. Scopes nest: the outermost one owns the checker and every inner
// one (an element test, an operation list, the group search inside a driver) uses it, so what one
// step of the ladder found serves the next. Every answer is a proof, never a guess: the same as the
// plain scan over every atom.
//
// The working atoms are written only through write(), which bumps a version: the verdicts the
// checker keeps on them are trusted without comparing the atoms only while the version is the one
// they were checked at. Any other atoms are compared with the copy their index keeps at each
// question.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "symmetry/primitives/conventions.h"
#include "symmetry/partners/partner_search.h"
#include "symmetry/partners/permutation_memory.h"
#include "vec3.h"

namespace corvin {

class PartnerChecker {
 public:
  PartnerChecker() = default;
  PartnerChecker(const PartnerChecker&) = delete;
  PartnerChecker& operator=(const PartnerChecker&) = delete;

  // Makes the n atoms of types at xyz the working atoms, until detach.
  void attach(int n, const int* types, double* xyz) {
    n_ = n;
    types_ = types;
    xyz_ = xyz;
    ++version_;
  }
  void detach() {
    xyz_ = nullptr;
    types_ = nullptr;
    ++version_;
  }
  // Write access to the working coordinates; every call counts as a write.
  double* write() {
    ++version_;
    return xyz_;
  }

  // Whether the image of every atom under an element has a partner (an atom of its type agreeing in
  // each coordinate) under tol: 1 or 0, a molecule with n <= 0 passing. map is the element's linear
  // map (column-major), image(x) the image of the atom at x.
  template <class Image>
  int everyImageHasPartner(int n, const int* types, const double* xyz, const ElementKey& element, const Mat3& map,
                           double tol, Image image);

  // The same question about images that no later test repeats: nothing is remembered but the index.
  template <class Image>
  bool everyImageHasPartner(int n, const int* types, const double* xyz, double tol, Image image) {
    const PartnerIndex& index = partners_.indexFor(n, types, xyz, tol, versionOf(n, types, xyz));
    for (int i = 0; i < n; ++i) {
      const Vec3 x = image(xyz + 3 * i);
      if (index.anyPartner(x.data(), types[i]) < 0) return false;
    }
    return true;
  }

  // The lowest partners of the images of the atoms under operations on one set of atoms, which must
  // not change while it lives.
  class Registrar {
   public:
    Registrar(PartnerChecker& checker, int n, const int* types, const double* xyz, double tol);
    // column[stride i] := 1 + the lowest atom agreeing with the image m^T x_i of atom i under tol,
    // 0 when none does. With marks (n ints of scratch), for a list that stops at its first column
    // sending two atoms to one: returns whether the column gives every atom a partner and two atoms
    // the same one; once two share one, the later atoms are only checked for some partner, and
    // when all have one the column is left unfinished (the list stops and nothing reads it).
    bool lowestPartners(const double* m, int* column, int stride, int* marks = nullptr) const;
    // Every entry of the column is an atom, and two are the same.
    static bool sendsTwoAtomsToOne(int n, const int* column, int stride, int* marks);

   private:
    PartnerChecker& checker_;
    int n_;
    const int* types_;
    const double* xyz_;
    double tol_;
    void rememberColumn(const double* m, const int* column, int stride) const;
    // The kept permutations of these atoms, looked up at the first operation.
    mutable std::optional<PermutationMemory::Set*> remembered_;
  };

  // Whether the operation lists of this search keep their permutations for later searches of the
  // same molecule (the ladder's do).
  void keepPermutations() { keepPermutations_ = true; }
  // The kept permutations themselves, for a look into what the lists found.
  PermutationMemory& keptPermutations() { return permutations_; }

 private:
  // The version of the working atoms when these are they, else 0 (compare them).
  std::uint64_t versionOf(int n, const int* types, const double* xyz) const {
    return xyz != nullptr && xyz == xyz_ && types == types_ && n == n_ ? version_ : 0;
  }

  PartnerCache partners_;
  PermutationMemory permutations_;
  bool keepPermutations_ = false;
  int n_ = 0;
  const int* types_ = nullptr;
  double* xyz_ = nullptr;
  std::uint64_t version_ = 1;
};

// The span of one symmetry search on this thread, with its checker.
class SearchScope {
 public:
  SearchScope();
  ~SearchScope();
  SearchScope(const SearchScope&) = delete;
  SearchScope& operator=(const SearchScope&) = delete;

  PartnerChecker& checker() { return *checker_; }
  // The checker of the search running on this thread, null outside any.
  static PartnerChecker* current();

 private:
  IndexMemoryScope memory_;
  std::optional<PartnerChecker> own_;
  PartnerChecker* checker_;
};

namespace checking {

// Atoms checked before the certificates of a cache are consulted: most candidate elements fail on
// one of the first atoms.
inline constexpr int kCheckedBeforeCertificates = 8;
// A failure is remembered only when the test got this far: one on the first atoms costs about as
// little to find again, and symmetric molecules, whose wrong elements fail there, keep no table.
inline constexpr int kFailuresRecordedFrom = 8;

}  // namespace checking

// The test remembers its answer. A pass leaves its least slack as a certificate, and a test whose
// map lies within a certificate's reach passes without the remaining atoms; a failure past the
// first atoms leaves the atom it failed at and the least tolerance at which that atom's image finds
// a partner, so the test later answers at once below it and resumes from that atom above it.
template <class Image>
int PartnerChecker::everyImageHasPartner(int n, const int* types, const double* xyz, const ElementKey& element,
                                         const Mat3& map, double tol, Image image) {
  using namespace checking;
  PartnerCache& cache = partners_;
  const PartnerIndex& index = cache.indexFor(n, types, xyz, tol, versionOf(n, types, xyz));
  // The answer does not depend on the order in which the atoms are checked, only the work.
  const int* order = cache.checkOrder();
  // The first atom, nearest the origin, fails most wrong elements, and such a failure is not
  // remembered: it is looked at before the remembered answers (which could only say the same).
  int firstPartner = -1;
  Vec3 first{};
  if (n > 0) {
    const int b = order != nullptr ? order[0] : 0;
    first = image(xyz + 3 * b);
    firstPartner = index.anyPartner(first.data(), types[b]);
    if (firstPartner < 0) return kTestFalse;
  }
  const PartnerCache::Recalled known = cache.recall(element);
  if (known.answer) return *known.answer;
  // Only a test run from the first atom has seen every slack.
  const bool certifies = known.from == 0;
  const int consult = std::max(known.from, kCheckedBeforeCertificates);
  double slack = std::numeric_limits<double>::infinity();
  // Failing at the atom in place k, the image x has no partner under this tolerance or any below
  // it; the test still has to run from place `from` above that bound.
  const auto fail = [&](int k, int from, const Vec3& x) {
    if (k >= kFailuresRecordedFrom) {
      const double above = std::nextafter(index.tolerance(), std::numeric_limits<double>::infinity());
      cache.rememberFailure(element, from,
                            std::max(index.leastTolerance(x.data(), types[order != nullptr ? order[k] : k]), above));
      cache.noteFailureAt(k);
    }
    return kTestFalse;
  };
  for (int k = known.from; k < n; ++k) {
    if (k == consult) {
      if (cache.certified(map)) break;
      // One atom often fails many elements: the places where recent tests failed go first.
      for (const int place : cache.recentFailures()) {
        if (place <= k || place >= n) continue;
        const int b = order != nullptr ? order[place] : place;
        const Vec3 x = image(xyz + 3 * b);
        if (index.anyPartner(x.data(), types[b]) < 0) return fail(place, known.from, x);
      }
    }
    const int b = order != nullptr ? order[k] : k;
    const Vec3 x = k == 0 ? first : image(xyz + 3 * b);
    const int partner = k == 0 ? firstPartner : index.anyPartner(x.data(), types[b]);
    if (partner < 0) return fail(k, k, x);
    if (certifies) {
      slack = std::min(slack, index.slack(x.data(), partner));
      if (k == n - 1) cache.certify(map, slack);
    }
  }
  cache.rememberPass(element);
  return kTestTrue;
}

}  // namespace corvin
