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

bool PartnerChecker::Registrar::lowestPartners(const double* m, int* column, int stride, int* marks) const {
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
    return marks != nullptr && sendsTwoAtomsToOne(n, column, stride, marks);
  }
  // An earlier search's partner where it is provably still the lowest agreeing atom, the others
  // from the index.
  const auto provenBefore = [&](int i, const double* to) {
    const int before = earlier != nullptr ? earlier->partners[static_cast<std::size_t>(i)] - 1 : -1;
    return before >= 0 && types[before] == types[i] && remembered->provenPartner(to, before, tol, proof) ? before : -1;
  };
  if (marks != nullptr) std::fill(marks, marks + n, 0);
  bool complete = true, shared = false;
  for (int i = 0; i < n; ++i) {
    double to[3];
    applyTransposed(m, xyz + 3 * i, to);
    const int before = provenBefore(i, to);
    const int partner = before >= 0 ? before : partners().firstPartner(to, types[i]);
    column[stride * i] = partner + 1;
    if (marks == nullptr) continue;
    if (partner < 0) {
      complete = false;
      continue;
    }
    if (marks[partner] == 0) {
      marks[partner] = 1;
      continue;
    }
    shared = true;
    if (!complete) continue;
    // Two atoms share a partner: if every later atom has some partner, the column is complete and
    // the list stops, which needs none of the lowest ones.
    bool everyLaterHasOne = true;
    for (int j = i + 1; j < n && everyLaterHasOne; ++j) {
      double later[3];
      applyTransposed(m, xyz + 3 * j, later);
      everyLaterHasOne = provenBefore(j, later) >= 0 || partners().anyPartner(later, types[j]) >= 0;
    }
    if (everyLaterHasOne) return true;
    complete = false;  // some later atom has none
  }
  if (remembered != nullptr) rememberColumn(m, column, stride);
  return marks != nullptr && complete && shared;
}

void PartnerChecker::Registrar::rememberColumn(const double* m, const int* column, int stride) const {
  const int n = n_;
  const double* xyz = xyz_;
  PermutationMemory::Set* remembered = *remembered_;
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
  remembered->remember(m, tol_, column, stride, farthest);
}

bool PartnerChecker::Registrar::sendsTwoAtomsToOne(int n, const int* column, int stride, int* marks) {
  std::fill(marks, marks + n, 0);
  bool shared = false;
  for (int i = 0; i < n; ++i) {
    const int image = column[stride * i];
    if (image < 1 || image > n) return false;
    shared = shared || marks[image - 1] != 0;
    marks[image - 1] = 1;
  }
  return shared;
}

}  // namespace corvin
