// Partners proven from an earlier search's permutation must be the very atoms the query names.
#include "symmetry/partners/permutation_memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/symtol.h"
#include "symmetry/primitives/agreement.h"
#include "symmetry/operations/operation_table.h"
#include "symmetry/operations/operations.h"
#include "symmetry/partners/partner_checker.h"
#include "symmetry/partners/partner_search.h"

namespace corvin {
namespace {

// A rock-salt block with noise, and, when asked, some atoms doubled close beside others: the ladder
// of tolerances sweeps from windows far inside the spacing to windows that take in neighbours.
struct Block {
  std::vector<double> xyz;
  std::vector<int> types;
  int size() const { return static_cast<int>(types.size()); }
};

Block block(std::mt19937& rng, double noise, bool doubled) {
  Block b;
  std::normal_distribution<double> jitter(0.0, noise);
  for (int i = 0; i < 125; ++i) {
    const int x = i % 5 - 2, y = i / 5 % 5 - 2, z = i / 25 - 2;
    b.xyz.insert(b.xyz.end(), {2.8 * x + jitter(rng), 2.8 * y + jitter(rng), 2.8 * z + jitter(rng)});
    b.types.push_back((x + y + z) % 2 == 0 ? 11 : 17);
    if (doubled && i % 17 == 3) {
      const std::size_t at = b.xyz.size() - 3;
      b.xyz.insert(b.xyz.end(), {b.xyz[at] + 0.05, b.xyz[at + 1], b.xyz[at + 2] - 0.02});
      b.types.push_back(b.types.back());
    }
  }
  return b;
}

// Column-major rotations of the block onto itself (a quarter turn, a half turn about a face
// diagonal, a three-fold turn) and one that is slightly off.
std::vector<std::array<double, 9>> operations() {
  const double s = 0.7071067811865476;
  std::vector<std::array<double, 9>> ops = {
      {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 1, 0, 1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, 1, 1, 0, 0},
      {-1, 0, 0, 0, -1, 0, 0, 0, -1}, {s, s, 0, -s, s, 0, 0, 0, 1}};
  const double t = 0.002;
  ops.push_back({std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0, 0, 0, 1});
  return ops;
}

TEST(PermutationMemory, ProvenPartnersAreThoseOfTheQuery) {
  std::mt19937 rng(3);
  for (const double noise : {0.0, 1e-4, 0.02}) {
    for (const bool doubled : {false, true}) {
      const Block b = block(rng, noise, doubled);
      const int n = b.size();
      // One search kept over the ladder of tolerances, as symsearch_ keeps it.
      SearchScope search;
      search.checker().keepPermutations();
      PermutationMemory::Set* set = search.checker().keptPermutations().setFor(n, b.types.data(), b.xyz.data());
      ASSERT_NE(set, nullptr);
      int proven = 0;
      for (double tol = 1e-4; tol < 1.0; tol *= 1.35) {
        test::ScopedSymtol scoped(tol);
        for (const auto& m : operations()) {
          std::vector<int> remembered(static_cast<std::size_t>(kMaxOps * n));
          std::vector<double> symops(9 * kMaxOps);
          int nop = 0;
          const auto* earlier = set->recall(m.data(), tol);
          registerOperation(&nop, m.data(), &n, b.types.data(), b.xyz.data(), remembered.data(), symops.data());
          for (int i = 0; i < n; ++i) {
            double to[3];
            applyTransposed(m.data(), b.xyz.data() + 3 * i, to);
            const int plain = firstPartnerByScan(n, b.types.data(), b.xyz.data(), to, b.types[static_cast<std::size_t>(i)], tol) + 1;
            const std::size_t at = static_cast<std::size_t>(kMaxOps * i);
            ASSERT_EQ(remembered[at], plain) << "noise " << noise << " doubled " << doubled << " tol " << tol
                                             << " atom " << i;
            if (earlier != nullptr && plain > 0) ++proven;
          }
        }
      }
      EXPECT_GT(proven, 0) << noise << " " << doubled;
    }
  }
}

// The proof distance leaves room for the whole window: two atoms of one type closer than two reaches
// (and one of another type that spreads the molecule), and an image at the far end of the lower
// atom's window, towards the other. The lower atom agrees, so the other must not be proven the lowest
// partner, however close the image lies to it.
TEST(PermutationMemory, NoProofWhereALowerAtomAgrees) {
  for (const double tol : {1e-4, 1e-3, 0.05}) {
    const double x0 = 2.0;
    const double reach = agreementRange(x0, tol).innerHi - x0;  // an agreeing image this far out
    const double separation = 1.5 * reach;
    const std::vector<double> xyz{x0, 0.0, 0.0, x0 + separation, 0.0, 0.0, 0.0, x0, x0};
    const std::vector<int> types{6, 6, 7};
    PermutationMemory memory;
    PermutationMemory::Set* set = memory.setFor(3, types.data(), xyz.data());
    ASSERT_NE(set, nullptr);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double proof = set->proofDistance(identity, tol);
    const double image[3] = {x0 + reach, 0.0, 0.0};
    ASSERT_EQ(firstPartnerByScan(3, types.data(), xyz.data(), image, 6, tol), 0) << tol;
    EXPECT_FALSE(set->provenPartner(image, 1, tol, proof)) << tol;
    // An image on the upper atom is proven: the proof is of use.
    EXPECT_TRUE(set->provenPartner(xyz.data() + 3, 1, tol, proof)) << tol;
  }
}

// Other atoms, or a changed copy in the same array, get a set of their own.
TEST(PermutationMemory, SetsFollowTheAtoms) {
  std::mt19937 rng(4);
  Block b = block(rng, 1e-3, false);
  const int n = b.size();
  PermutationMemory memory;
  PermutationMemory::Set* first = memory.setFor(n, b.types.data(), b.xyz.data());
  const std::array<double, 9> quarter{0, 1, 0, -1, 0, 0, 0, 0, 1};
  std::vector<int> column(static_cast<std::size_t>(n), 1);
  first->remember(quarter.data(), 1e-3, column.data(), 1, 0.0);
  EXPECT_NE(memory.setFor(n, b.types.data(), b.xyz.data())->recall(quarter.data(), 1e-3), nullptr);
  EXPECT_EQ(memory.setFor(n, b.types.data(), b.xyz.data())->recall(quarter.data(), 1e-4), nullptr);  // smaller tol
  b.xyz[7] += 1e-9;
  EXPECT_EQ(memory.setFor(n, b.types.data(), b.xyz.data())->recall(quarter.data(), 1e-3), nullptr);
  b.xyz[7] -= 1e-9;
  b.types[3] = 8;
  EXPECT_EQ(memory.setFor(n, b.types.data(), b.xyz.data())->recall(quarter.data(), 1e-3), nullptr);
}

}  // namespace
}  // namespace corvin
