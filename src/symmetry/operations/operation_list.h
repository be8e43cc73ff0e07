// The list the generators append to: one molecule, one symops/atmperm pair, one running count. The
// partners come from the checker of the search running on this thread (or the list's own outside
// any search); the atoms must not change while the list lives.
#pragma once

#include <algorithm>

#include "symmetry/primitives/conventions.h"
#include "symmetry/operations/operation_matrices.h"
#include "symmetry/operations/operations.h"
#include "symmetry/partners/partner_checker.h"

namespace corvin {

class OperationList {
 public:
  // Partners under the current symtol.
  OperationList(int* nop, const int* natoms, const int* types, const double* xyz, int* atmperm,
                double* symops, BrokenColumnStop* stop = nullptr)
      : nop_(nop), natoms_(natoms), atmperm_(atmperm), symops_(symops), stop_(stop),
        partners_(search_.checker(), *natoms, types, xyz, symtol) {}

  // Registers m as chkatm_ does: the next place (none once the list holds 48) with the lowest
  // partner of each atom's image. Once stopped (BrokenColumnStop), adds nothing and drops nothing.
  void add(const Mat3& m) const {
    if (stopped()) return;
    if (*nop_ >= 0 && *nop_ < kMaxOps) {
      const int k = (*nop_)++;  // 0-based place of the new operation
      // Only a list that may stop lets its column end early, and never at the first operation.
      int* marks = stop_ != nullptr && k > 0 ? stop_->marks : nullptr;
      const bool broken = partners_.lowestPartners(m.data(), atmperm_ + k, kMaxOps, marks);
      std::copy(m.begin(), m.end(), symops_ + 9 * k);
      if (broken) stop_->stopped = true;
      return;
    }
    if (stop_ != nullptr && *nop_ > 1 && lastSendsTwoAtomsToOne()) stop_->stopped = true;
  }

  // Registers m and drops it again when it carries the atoms exactly like an earlier operation.
  void addUnique(const Mat3& m) const {
    const int before = *nop_;
    add(m);
    if (*nop_ > before && newop_(nop_, natoms_, atmperm_) == 0) dropLast();
  }

  void dropLast() const {
    if (!stopped()) --*nop_;
  }

  // True when the last operation gives every atom a partner (no 0 in its column).
  bool lastIsComplete() const {
    const int k = *nop_ - 1;
    for (int i = 0; i < *natoms_; ++i)
      if (atmperm_[k + kMaxOps * i] == 0) return false;
    return true;
  }

  int count() const { return *nop_; }

 private:
  bool stopped() const { return stop_ != nullptr && stop_->stopped; }

  // Every atom has a partner under the last operation, and two atoms share one.
  bool lastSendsTwoAtomsToOne() const {
    return PartnerChecker::Registrar::sendsTwoAtomsToOne(*natoms_, atmperm_ + (*nop_ - 1), kMaxOps, stop_->marks);
  }

  int* nop_;
  const int* natoms_;
  int* atmperm_;
  double* symops_;
  BrokenColumnStop* stop_;
  SearchScope search_;
  PartnerChecker::Registrar partners_;
};

}  // namespace corvin
