// Distance rules: a cached pairwise violation table refreshed only for the positions whose
// candidate changed, then greedy removal of the most conflicting positions.
#include "align/distance_rules.h"

#include <cstddef>

#include "output/bytes.h"
#include "pharm/cfd_codes.h"

namespace corvin {
namespace {

// Indices and counts here are signed 32-bit while the tables want size_t; the value must not be
// negative, as it would wrap to a huge index.
std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// The slot standing at position j of set s, or NULL for an empty.
const CfdGroup* slotAt(const Pharm& p, std::int32_t s, std::int32_t j) {
  // digits[j] selects an entry in the candidate list of set s, and that entry is a slot number, so
  // a position is resolved in two steps.
  const std::int32_t slot = p.candidates[at(s)][at(p.digits[at(j)])];
  const CfdGroup& g = p.slots[at(slot)];
  return g.code == kUnusedFlagCode ? nullptr : &g;
}

bool violates(const Pharm& p, const CfdGroup* a, const CfdGroup* b, std::int32_t j, std::int32_t k) {
  if (a == nullptr || b == nullptr) return false;
  double d2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double d = a->xyz[at(c)] - b->xyz[at(c)];
    d2 += d * d;
  }
  // The squares of the window sit below the diagonal.
  const std::size_t n = at(p.nCenters);
  // The larger index is the row, so the order of j and k does not matter: with n = 4, pairs (1, 3)
  // and (3, 1) both read cell 13.
  const std::size_t cell = (j > k ? at(j) * n + at(k) : at(k) * n + at(j));
  return d2 < p.distMin[cell] || d2 > p.distMax[cell];
}

}  // namespace

int checkDistanceRules(Pharm& p, std::int32_t* mustViolations) {
  const std::int32_t n = p.nCenters;
  const std::size_t nn = at(n);

  for (std::int32_t s = 0; s < p.nSets; ++s) {
    for (std::int32_t j = p.setFirst[at(s)]; j <= p.setLast[at(s)]; ++j) {
      // An unmarked position keeps its cached results, so its digit must not have changed since
      // they were computed.
      if (p.ruleFlags[at(j)] == 0) continue;
      const CfdGroup* gj = slotAt(p, s, j);
      for (std::int32_t t = 0; t < p.nSets; ++t) {
        for (std::int32_t k = p.setFirst[at(t)]; k <= p.setLast[at(t)]; ++k) {
          if (k == j) continue;
          const char v = violates(p, gj, slotAt(p, t, k), j, k) ? 1 : 0;
          p.violations[at(j) * nn + at(k)] = v;
          p.violations[at(k) * nn + at(j)] = v;
        }
      }
    }
  }
  // The removal below erases entries, so it works on this copy and the cache survives for the next
  // call.
  copyBytes(p.violations.data(), p.violationsSaved.data(), n * n);

  if (mustViolations != nullptr) {
    std::int32_t count = 0;
    for (std::size_t j = 0; j < nn; ++j)
      for (std::size_t k = j + 1; k < nn; ++k)
        if (p.violationsSaved[j * nn + k] != 0 && p.mustPair[j * nn + k] != 0) ++count;
    *mustViolations = count;
  }

  int dropped = 0;
  // With violations 0-1, 0-2 and 3-4 the counts are 2, 1, 1, 1, 1: position 0 goes first, then 3
  // on the tie, and 2 is returned. Counts are rebuilt after a removal because it also relieves the
  // partners.
  for (;;) {
    for (std::size_t j = 0; j < nn; ++j) p.violationCount[j] = 0;
    for (std::size_t j = 0; j < nn; ++j)
      for (std::size_t k = j + 1; k < nn; ++k)
        if (p.violationsSaved[j * nn + k] != 0) {
          ++p.violationCount[j];
          ++p.violationCount[k];
        }
    std::size_t worst = 0;
    for (std::size_t j = 1; j < nn; ++j)
      if (p.violationCount[j] > p.violationCount[worst]) worst = j;
    if (nn == 0 || p.violationCount[worst] == 0) break;
    for (std::size_t k = 0; k < nn; ++k) {
      p.violationsSaved[worst * nn + k] = 0;
      p.violationsSaved[k * nn + worst] = 0;
    }
    ++dropped;
  }
  return dropped;
}

}  // namespace corvin
