// Registration of one operation with its atom images, the duplicate test, and the size of each
// group's list.
#include "symmetry/operations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "export.h"
#include "symmetry/conventions.h"
#include "symmetry/partner_search.h"
#include "vec3.h"

namespace corvin {

void registerOperation(int* nop, const double* M, const int* natoms, const int* types, const double* xyz,
                       int* atmperm, double* symops, PartnerCache* cache, PermutationMemory::Set* remembered) {
  if (*nop < 0 || *nop >= kMaxOps) return;
  const int k = *nop;  // 0-based place of the new operation
  *nop = k + 1;
  Mat3 m{};
  std::copy(M, M + 9, m.begin());  // M may be a place of symops itself

  const int n = *natoms;
  // The index only when a partner has to be looked for.
  std::optional<PartnerIndex> local;
  const PartnerIndex* index = nullptr;
  const auto partners = [&]() -> const PartnerIndex& {
    if (index == nullptr) index = cache != nullptr ? &cache->indexFor(n, types, xyz) : &local.emplace(n, types, xyz);
    return *index;
  };
  const double tol = symtol;
  const PermutationMemory::Set::Column* earlier = remembered != nullptr ? remembered->recall(m.data(), tol) : nullptr;
  const double proof = earlier != nullptr ? remembered->proofDistance(m.data(), tol) : 0.0;
  if (!(proof > 0.0)) earlier = nullptr;
  if (earlier != nullptr && earlier->farthest < proof) {
    // Every image lies on its earlier partner closer than the proof distance: the same bits of the
    // same images, so the whole column stands.
    for (int i = 0; i < n; ++i) atmperm[k + kMaxOps * i] = earlier->partners[static_cast<std::size_t>(i)];
    remembered->remember(m.data(), tol, earlier->partners.data(), 1, earlier->farthest);
  } else {
    // An earlier search's partner where it is provably still the lowest agreeing atom, the others
    // from the index.
    for (int i = 0; i < n; ++i) {
      double to[3];
      applyTransposed(m.data(), xyz + 3 * i, to);
      const int before = earlier != nullptr ? earlier->partners[static_cast<std::size_t>(i)] - 1 : -1;
      const bool proven = before >= 0 && types[before] == types[i] && remembered->provenPartner(to, before, tol, proof);
      atmperm[k + kMaxOps * i] = (proven ? before : partners().firstPartner(to, types[i])) + 1;
    }
    if (remembered != nullptr) {
      double farthest = 0.0;
      for (int i = 0; i < n && farthest < std::numeric_limits<double>::infinity(); ++i) {
        const int partner = atmperm[k + kMaxOps * i] - 1;
        if (partner < 0) {
          farthest = std::numeric_limits<double>::infinity();
          continue;
        }
        double to[3];
        applyTransposed(m.data(), xyz + 3 * i, to);
        const double* y = xyz + 3 * partner;
        for (int j = 0; j < 3; ++j) {
          const double d = std::fabs(to[j] - y[j]);
          if (!(d <= farthest)) farthest = std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
        }
      }
      remembered->remember(m.data(), tol, atmperm + k, kMaxOps, farthest);
    }
  }
  std::copy(m.begin(), m.end(), symops + 9 * k);
}

}  // namespace corvin

CORVIN_EXPORT void chkatm_(int* nop, const double* M, const int* natoms, const int* types, const double* xyz,
                           int* atmperm, double* symops) {
  corvin::registerOperation(nop, M, natoms, types, xyz, atmperm, symops, nullptr);
}

namespace corvin {

int newop_(const int* nop, const int* natoms, const int* atmperm) {
  const int k = *nop;
  if (k <= 1) return -1;
  if (k > kMaxOps) return 0;
  const int n = *natoms;
  for (int earlier = 1; earlier < k; ++earlier) {
    if (n <= 0) return 0;
    bool same = true;
    for (int i = 0; i < n && same; ++i)
      same = atmperm[(earlier - 1) + kMaxOps * i] == atmperm[(k - 1) + kMaxOps * i];
    if (same) return 0;
  }
  return -1;
}

int groupOrder(const char* grp, int n) {
  const auto is = [grp](const char* code) { return sameGroup(grp, code); };
  if (is(group::C1) || is(group::KH)) return 1;
  if (is(group::CS) || is(group::CI)) return 2;
  if (is(group::CN)) return n;
  if (is(group::CNV) || is(group::CNH) || is(group::S2N) || is(group::DN)) return 2 * n;
  if (is(group::DNH) || is(group::DND)) return 4 * n;
  if (is(group::TD) || is(group::TH) || is(group::O)) return 24;
  if (is(group::OH)) return 48;
  return 0;
}

bool operationListFits(const char* grp, int n) { return operationListBound(grp, n) <= kMaxOps; }

}  // namespace corvin
