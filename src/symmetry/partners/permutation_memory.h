// The atom permutations the operation builder found in earlier searches of the same molecule, as
// the approximate-symmetry ladder repeats them at growing tolerances. An earlier partner still
// agrees at a larger tolerance (the window only widens), and it is the lowest agreeing atom as long
// as no other atom of its type can be in the window: when the image lies closer to it than the
// least distance between two atoms of a type, less the window's reach. So most partners of a later
// search are proven without a query, and every answer stays that of the query.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "symmetry/primitives/agreement.h"

namespace corvin {

class PermutationMemory {
 public:
  // What is known about one set of atoms.
  class Set {
   public:
    // The partners an operation found: atom + 1 for each atom (0 for none), and the largest
    // coordinate distance of an image from its partner (infinity when an atom had none).
    struct Column {
      std::vector<int> partners;
      double farthest;
    };
    // The column that operation m (as registerOperation reads it) found at a tolerance not above
    // tol, or null.
    const Column* recall(const double* m, double tol) const;
    // Keeps the column atmperm[k + stride i] found for m at tol.
    void remember(const double* m, double tol, const int* column, int stride, double farthest);
    // The test of provenPartner for the images of operation m (as registerOperation reads it)
    // under tol: an image that agrees with an atom closer than the returned distance in every
    // coordinate has no other agreeing atom of that type. Not positive when nothing can be proven.
    double proofDistance(const double* m, double tol) const;
    // Whether atom `atom` is provably the lowest atom agreeing with image p under tol: it agrees,
    // and lies within proof (from proofDistance) of p.
    bool provenPartner(const double* p, int atom, double tol, double proof) const {
      if (atom < 0 || static_cast<std::size_t>(atom) >= types_.size()) return false;
      const double* y = xyz_.data() + 3 * static_cast<std::size_t>(atom);
      for (int c = 0; c < 3; ++c) {
        const double d = std::fabs(p[c] - y[c]);
        if (!(d < proof && d <= agreementWindow(p[c], y[c], tol))) return false;
      }
      return true;
    }

   private:
    friend class PermutationMemory;
    using Key = std::array<std::uint64_t, 9>;
    struct KeyHash {
      std::size_t operator()(const Key& k) const;
    };
    struct Entry {
      double tol;
      Column column;
    };
    static Key keyOf(const double* m);
    void measureSeparation();

    std::vector<double> xyz_;
    std::vector<int> types_;
    double largest_ = 0.0;  // largest coordinate magnitude
    double separation_ = 0.0;  // lower bound of the distance (largest coordinate difference) of two atoms of a type
    std::unordered_map<Key, Entry, KeyHash> entries_;
  };

  // The set for these atoms, made when they are new (null without memory or for n < 1).
  Set* setFor(int n, const int* types, const double* xyz);

 private:
  std::vector<Set> sets_;  // the most recently used last
};

}  // namespace corvin
