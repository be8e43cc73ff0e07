#include "symmetry/partners/partner_checker.h"

#include <cmath>
#include <limits>

#include "symmetry/operations/operation_table.h"

namespace corvin {
namespace {

thread_local PartnerChecker* currentChecker = nullptr;

}  // namespace

SearchScope::SearchScope() : checker_(currentChecker) {
  if (checker_ != nullptr) return;
  own_.emplace();
  checker_ = &*own_;
  currentChecker = checker_;
}

SearchScope::~SearchScope() {
  if (own_) currentChecker = nullptr;
}

PartnerChecker* SearchScope::current() { return currentChecker; }

PartnerChecker::Registrar::Registrar(PartnerChecker& checker, int n, const int* types, const double* xyz,
                                     double tol)
    : checker_(checker), n_(n), types_(types), xyz_(xyz), tol_(tol) {}

void PartnerChecker::Registrar::lowestPartners(const double* m, int* column, int stride) const {
  const int n = n_;
  const int* types = types_;
  const double* xyz = xyz_;
  const double tol = tol_;
  // The index only when a partner has to be looked for.
  const PartnerIndex* index = nullptr;
  const auto partners = [&]() -> const PartnerIndex& {
    if (index == nullptr) index = &checker_.partners_.indexFor(n, types, xyz, tol, checker_.versionOf(n, types, xyz));
    return *index;
  };
  if (!remembered_) remembered_ = checker_.keepPermutations_ ? checker_.permutations_.setFor(n, types, xyz) : nullptr;
  PermutationMemory::Set* remembered = *remembered_;
  const PermutationMemory::Set::Column* earlier = remembered != nullptr ? remembered->recall(m, tol) : nullptr;
  const double proof = earlier != nullptr ? remembered->proofDistance(m, tol) : 0.0;
  if (!(proof > 0.0)) earlier = nullptr;
  if (earlier != nullptr && earlier->farthest < proof) {
    // Every image lies on its earlier partner closer than the proof distance: the same bits of the
    // same images, so the whole column stands.
    for (int i = 0; i < n; ++i) column[stride * i] = earlier->partners[static_cast<std::size_t>(i)];
    remembered->remember(m, tol, earlier->partners.data(), 1, earlier->farthest);
    return;
  }
  // An earlier search's partner where it is provably still the lowest agreeing atom, the others
  // from the index.
  for (int i = 0; i < n; ++i) {
    double to[3];
    applyTransposed(m, xyz + 3 * i, to);
    const int before = earlier != nullptr ? earlier->partners[static_cast<std::size_t>(i)] - 1 : -1;
    const bool proven = before >= 0 && types[before] == types[i] && remembered->provenPartner(to, before, tol, proof);
    column[stride * i] = (proven ? before : partners().firstPartner(to, types[i])) + 1;
  }
  if (remembered == nullptr) return;
  double farthest = 0.0;
  for (int i = 0; i < n && farthest < std::numeric_limits<double>::infinity(); ++i) {
    const int partner = column[stride * i] - 1;
    if (partner < 0) {
      farthest = std::numeric_limits<double>::infinity();
      continue;
    }
    double to[3];
    applyTransposed(m, xyz + 3 * i, to);
    const double* y = xyz + 3 * partner;
    for (int j = 0; j < 3; ++j) {
      const double d = std::fabs(to[j] - y[j]);
      if (!(d <= farthest)) farthest = std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
    }
  }
  remembered->remember(m, tol, column, stride, farthest);
}

}  // namespace corvin
